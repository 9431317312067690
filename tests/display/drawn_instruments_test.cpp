// The wind dial, the compass and the history graph as pictures: needles where their angles say,
// day and night, at the window's size and at full screen; gaps left open in the graph; and the
// face with these instruments keeping its history between runs.
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <limits>
#include <vector>

#include "display/compass_dial.h"
#include "display/dial_geometry.h"
#include "display/drawn_instruments.h"
#include "display/history_graph.h"
#include "display/history_keeping.h"
#include "display/night_mode.h"
#include "display/wind_dial.h"
#include "fake_source.h"
#include "monitor/data_monitor.h"
#include "monitor/monitoring.h"

using namespace pelorix;
using history::Seconds;

namespace {

QImage picture(QWidget& widget, QSize size) {
  widget.resize(size);
  return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRgb pixel(const QImage& image, QPointF at) {
  return image.pixel(at.toPoint());
}

int distance(QRgb a, QColor b) {
  return std::abs(qRed(a) - b.red()) + std::abs(qGreen(a) - b.green()) +
         std::abs(qBlue(a) - b.blue());
}

// Whether a pixel is the dial's ink, or more ink than face where an edge is smoothed.
bool is_ink(QRgb rgb) {
  return distance(rgb, dial_colours().ink) < distance(rgb, dial_colours().face);
}
bool is_face(QRgb rgb) {
  return QColor(rgb) == dial_colours().face;
}

QString where(QPointF at) {
  return QStringLiteral("(%1, %2)").arg(at.x()).arg(at.y());
}

// The brightest green and blue anywhere in the picture.
int brightest_green_or_blue(const QImage& image) {
  int most = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      most = std::max({most, qGreen(p), qBlue(p)});
    }
  }
  return most;
}

constexpr Seconds t0 = 1'800'000'000;

}  // namespace

class DrawnInstrumentsTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { set_night_mode(false); }

  void apparent_needle_points_where_the_wind_comes_from_data();
  void apparent_needle_points_where_the_wind_comes_from();
  void true_needle_is_hollow_and_apparent_solid();
  void wind_dial_without_true_wind_draws_no_true_needle_or_speed();
  void compass_rose_turns_with_the_heading_data();
  void compass_rose_turns_with_the_heading();
  void compass_marks_the_course_over_ground();
  void compass_ring_counts_from_the_cards_north();
  void night_pictures_hold_no_green_or_blue_data();
  void night_pictures_hold_no_green_or_blue();
  void graph_leaves_a_gap_open_and_never_draws_it_at_zero();
  void graph_joins_angles_the_short_way_round_and_wraps_at_its_edges();
  void graph_line_along_its_maximum_leaves_the_number_readable();
  void graph_windows_by_quantity_and_a_click_steps_to_the_next();
  void graph_time_axis_writes_only_labels_that_stand_clear();
  void graph_header_shows_the_latest_value_clear_of_its_caption();
  void graph_repaints_only_what_a_reading_changes();
  void graph_kept_up_second_by_second_draws_what_a_fresh_one_draws();
  void a_dial_needs_an_angle();
  void dials_on_the_face_draw_what_the_boat_sends();
  void graph_units_follow_the_users_choice();
  void graph_labels_read_bearings_as_a_compass_does();
  void face_with_a_graph_keeps_its_history_between_runs();
  void a_damaged_history_file_is_told_in_the_data_monitor();
  void the_default_face_keeps_no_history_file();
};

void DrawnInstrumentsTest::apparent_needle_points_where_the_wind_comes_from_data() {
  QTest::addColumn<double>("degrees");
  QTest::addColumn<QSize>("size");
  QTest::addColumn<bool>("night");
  QTest::newRow("45 to starboard, a slot of the window") << 45.0 << QSize(217, 85) << false;
  QTest::newRow("100 to port, a slot of the window") << -100.0 << QSize(217, 85) << false;
  QTest::newRow("dead astern, full screen") << 180.0 << QSize(1080, 1080) << false;
  QTest::newRow("close-hauled to port, at night") << -35.0 << QSize(300, 300) << true;
  QTest::newRow("on the bow, at night, full screen") << 5.0 << QSize(1920, 1080) << true;
}

void DrawnInstrumentsTest::apparent_needle_points_where_the_wind_comes_from() {
  QFETCH(double, degrees);
  QFETCH(QSize, size);
  QFETCH(bool, night);
  set_night_mode(night);
  WindDial dial;
  dial.set_wind({degrees, std::nullopt, QStringLiteral("14.2 Kn"), QString()});
  const QImage image = picture(dial, size);
  const DialFrame frame = DialFrame::fitting(QRectF(QPointF(0, 0), QSizeF(size)));
  for (double fraction : {0.6, 0.8}) {
    const QPointF on = frame.at(degrees, fraction);
    QVERIFY2(is_ink(pixel(image, on)), qPrintable(where(on)));
  }
  // Mirrored to the other side, or turned a right angle: no needle there.
  for (double other : {-degrees + (degrees == 180 ? 90 : 0), degrees + 90}) {
    const QPointF off = frame.at(other, 0.6);
    QVERIFY2(is_face(pixel(image, off)), qPrintable(where(off)));
  }
}

void DrawnInstrumentsTest::true_needle_is_hollow_and_apparent_solid() {
  for (const bool night : {false, true}) {
    set_night_mode(night);
    WindDial dial;
    dial.set_wind({30.0, 125.0, QStringLiteral("14.2 Kn"), QStringLiteral("18.0 Kn")});
    const QImage image = picture(dial, QSize(400, 400));
    const DialFrame frame = DialFrame::fitting(QRectF(0, 0, 400, 400));
    QVERIFY(is_ink(pixel(image, frame.at(30, 0.62))));    // solid along its length
    QVERIFY(is_face(pixel(image, frame.at(125, 0.62))));  // hollow inside its outline
    QVERIFY(is_ink(pixel(image, frame.at(125, 0.95))));   // its tip
  }
}

void DrawnInstrumentsTest::wind_dial_without_true_wind_draws_no_true_needle_or_speed() {
  WindDial with, without;
  with.set_wind({30.0, 125.0, QStringLiteral("14.2 Kn"), QStringLiteral("18.0 Kn")});
  without.set_wind({30.0, std::nullopt, QStringLiteral("14.2 Kn"), QString()});
  const QImage a = picture(with, QSize(400, 400)), b = picture(without, QSize(400, 400));
  const DialFrame frame = DialFrame::fitting(QRectF(0, 0, 400, 400));
  QVERIFY(is_ink(pixel(a, frame.at(125, 0.95))));
  QVERIFY(is_face(pixel(b, frame.at(125, 0.95))));
  // The TWS figure's row is empty without it.
  const QRect tws_row =
      QRectF(frame.centre + QPointF(-80, 0.22 * frame.radius), QSizeF(160, 30)).toRect();
  auto ink_in = [](const QImage& image, QRect area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) n += !is_face(image.pixel(x, y));
    return n;
  };
  QVERIFY(ink_in(a, tws_row) > 0);
  QCOMPARE(ink_in(b, tws_row), 0);
}

void DrawnInstrumentsTest::compass_rose_turns_with_the_heading_data() {
  QTest::addColumn<double>("heading");
  QTest::addColumn<QSize>("size");
  QTest::addColumn<bool>("night");
  QTest::addColumn<double>(
      "away");  // where from north to look for nothing: not under the lubber line
  QTest::newRow("heading east: north to the left") << 90.0 << QSize(300, 300) << false << 180.0;
  QTest::newRow("heading south: north at the bottom") << 180.0 << QSize(217, 120) << false << 90.0;
  QTest::newRow("heading 300, full screen, night") << 300.0 << QSize(1080, 1080) << true << 180.0;
}

// North's solid triangle stands at the screen angle -heading; away from it, nothing.
void DrawnInstrumentsTest::compass_rose_turns_with_the_heading() {
  QFETCH(double, heading);
  QFETCH(QSize, size);
  QFETCH(bool, night);
  QFETCH(double, away);
  set_night_mode(night);
  CompassDial compass;
  compass.set_course({heading, std::nullopt, QStringLiteral("090.0°"), QStringLiteral("HDG"),
                      QStringLiteral("T")});
  const QImage image = picture(compass, size);
  const DialFrame frame = DialFrame::fitting(QRectF(QPointF(0, 0), QSizeF(size)));
  const QPointF north = frame.at(-heading + 2.5, 0.94);
  QVERIFY2(is_ink(pixel(image, north)), qPrintable(where(north)));
  const QPointF elsewhere = frame.at(-heading + away + 2.5, 0.94);
  QVERIFY2(is_face(pixel(image, elsewhere)), qPrintable(where(elsewhere)));
}

void DrawnInstrumentsTest::compass_marks_the_course_over_ground() {
  CompassDial compass;
  compass.set_course(
      {10.0, 55.0, QStringLiteral("010.0°"), QStringLiteral("HDG"), QStringLiteral("T")});
  const QImage image = picture(compass, QSize(400, 400));
  const DialFrame frame = DialFrame::fitting(QRectF(0, 0, 400, 400));
  QVERIFY(is_ink(pixel(image, frame.at(45, 0.74))));    // COG 55 with the rose turned by 10
  QVERIFY(is_face(pixel(image, frame.at(45, 0.6))));    // the hollow ring's middle
  QVERIFY(is_face(pixel(image, frame.at(125, 0.74))));  // nowhere else
  // The card's north is written under the figure.
  int letter_ink = 0;
  for (double y = 0.21; y < 0.31; y += 0.01) {
    for (double x = -0.08; x < 0.08; x += 0.01) {
      letter_ink += is_ink(pixel(image, frame.centre + QPointF(x, y) * frame.radius));
    }
  }
  QVERIFY(letter_ink > 10);
}

// The ring stands where the course over ground lies on the card: a magnetic heading's card takes
// the magnetic course, or the true one less the variation; a true card the other way round; the
// compass's own card the magnetic course less the deviation. Angles in degrees, NaN for none.
void DrawnInstrumentsTest::compass_ring_counts_from_the_cards_north() {
  using quantity::Key;
  constexpr double none = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* legend;
    Key card;
    double cog_true, cog_magnetic, variation, deviation;
    double ring_off_the_lubber_line;  // degrees to starboard; NaN: no ring
    const char* north;
  } cases[] = {
      {"magnetic card, true course less an easterly variation", Key::heading_magnetic, 316, none,
       15, none, -1, "M"},
      {"magnetic card, the magnetic course as sent", Key::heading_magnetic, 316, 303, 15, none, 1,
       "M"},
      {"magnetic card, a westerly variation", Key::heading_magnetic, 280, none, -12, none, -10,
       "M"},
      {"magnetic card, a true course east of north less the variation: west of it",
       Key::heading_magnetic, 5, none, 15, none, 48, "M"},
      {"magnetic card, a true course without variation: no ring", Key::heading_magnetic, 316, none,
       none, none, none, "M"},
      {"true card, the true course as sent", Key::heading_true, 316, 303, 15, none, 14, "T"},
      {"true card, the magnetic course and the variation", Key::heading_true, none, 301, 15, none,
       14, "T"},
      {"true card, a magnetic course without variation: no ring", Key::heading_true, none, 301,
       none, none, none, "T"},
      {"compass card, the magnetic course less the deviation", Key::heading_compass, none, 301,
       none, 2, -3, "C"},
      {"compass card without a deviation: the magnetic course", Key::heading_compass, 316, none, 15,
       none, -1, "C"},
      {"a true wind's direction is true", Key::wind_direction_true, 316, none, none, none, 14, "T"},
      {"the magnetic course's own card: no ring", Key::course_over_ground_magnetic, 316, 301, 15,
       none, none, "M"},
      {"the true course's own card: no ring", Key::course_over_ground, 316, 301, 15, none, none,
       "T"},
  };
  // Every card reads 302, but a course's own card, which reads its course.
  for (const auto& c : cases) {
    model::BoatState state;
    const auto put = [&](Key key, double degrees) {
      if (!std::isnan(degrees)) state.put_derived(key, degrees * quantity::pi / 180, 10);
    };
    put(c.card, 302);
    put(Key::course_over_ground, c.cog_true);
    put(Key::course_over_ground_magnetic, c.cog_magnetic);
    put(Key::magnetic_variation, c.variation);
    put(Key::magnetic_deviation, c.deviation);
    QWidget frame;
    DialInstrument dial({InstrumentKind::dial, c.card, {}}, frame, {5, 0, QRect(0, 0, 200, 200)});
    dial.follow({state, nullptr, {}, ".", t0});
    const CompassDial::Course& course = dial.compass()->course();
    QVERIFY2(course.heading_degrees, c.legend);
    const bool ring = !std::isnan(c.ring_off_the_lubber_line);
    QVERIFY2(course.cog_degrees.has_value() == ring, c.legend);
    if (ring) {
      QVERIFY2(*course.cog_degrees >= 0 && *course.cog_degrees < 360, c.legend);
      const double off = std::remainder(*course.cog_degrees - *course.heading_degrees, 360.0);
      QVERIFY2(std::abs(off - c.ring_off_the_lubber_line) < 1e-9,
               qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.legend)).arg(off)));
    }
    QCOMPARE(course.north, QLatin1String(c.north));
  }
}

void DrawnInstrumentsTest::night_pictures_hold_no_green_or_blue_data() {
  QTest::addColumn<QString>("instrument");
  QTest::newRow("wind dial") << QStringLiteral("wind");
  QTest::newRow("compass") << QStringLiteral("compass");
  QTest::newRow("graph") << QStringLiteral("graph");
}

void DrawnInstrumentsTest::night_pictures_hold_no_green_or_blue() {
  QFETCH(QString, instrument);
  history::History history;
  for (Seconds s = 0; s < 900; ++s)
    history.add(quantity::Key::depth, 5 + std::sin(s / 60.0), t0 + s);
  std::unique_ptr<QWidget> widget;
  if (instrument == QLatin1String("wind")) {
    auto* dial = new WindDial;
    dial->set_wind({-40.0, 60.0, QStringLiteral("14.2 Kn"), QStringLiteral("18.0 Kn")});
    widget.reset(dial);
  } else if (instrument == QLatin1String("compass")) {
    auto* compass = new CompassDial;
    compass->set_course(
        {231.0, 240.0, QStringLiteral("231.0°"), QStringLiteral("HDG"), QStringLiteral("T")});
    widget.reset(compass);
  } else {
    auto* graph = new HistoryGraph(quantity::Key::depth);
    graph->follow(&history, t0 + 899, {});
    widget.reset(graph);
  }
  const int day = brightest_green_or_blue(picture(*widget, QSize(400, 300)));
  QVERIFY(day > 0x30);  // by day it has colours (the check below can fail)
  set_night_mode(true);
  QVERIFY2(brightest_green_or_blue(picture(*widget, QSize(400, 300))) <= 0x30,
           "a night picture with green or blue above 0x30");
}

// Depth for a minute, nothing for four, then depth again, on a 15-minute graph: the columns of
// the silence hold no ink at all, neither a line nor a mark at 0.
void DrawnInstrumentsTest::graph_leaves_a_gap_open_and_never_draws_it_at_zero() {
  history::History history;
  const Seconds now = t0 + 900;
  for (Seconds s = 0; s < 60; ++s) history.add(quantity::Key::depth, 12, now - 600 + s);
  for (Seconds s = 0; s < 120; ++s) history.add(quantity::Key::depth, 14, now - 120 + s + 1);
  HistoryGraph graph(quantity::Key::depth);
  graph.follow(&history, now, {});
  const QImage image = picture(graph, QSize(900, 300));  // a column a second, near enough
  const int plot_left = 4, plot_width = 882;  // the plot at this size, beside its header and axis
  auto x_of = [&](Seconds back) {
    return plot_left + static_cast<int>(plot_width * (1 - double(back) / 900));
  };
  auto ink_in_column = [&](int x) {
    int n = 0;
    for (int y = 52; y < image.height() - 40; ++y)
      n += QColor(image.pixel(x, y)) == dial_colours().ink;
    return n;
  };
  // The silence runs from 540 s ago less the lifetime to 120 s ago.
  for (Seconds back = 520; back > 130; back -= 10) {
    QVERIFY2(ink_in_column(x_of(back)) == 0, qPrintable(QStringLiteral("%1 s ago").arg(back)));
  }
  QVERIFY(ink_in_column(x_of(570)) > 0);
  QVERIFY(ink_in_column(x_of(60)) > 0);
}

// A boat sailing steadily at its fastest draws its line along the maximum's dashed line, right
// where "max" and its number stand. The number moves to the right end where that is clear of the
// values, and leaves the line in view; where the values pass under both ends, it stays at the left
// on the face's own colour, readable over the line.
void DrawnInstrumentsTest::graph_line_along_its_maximum_leaves_the_number_readable() {
  struct Case {
    const char* legend;
    Seconds fast_until;  // seconds from the start of the graph's 30 minutes at the top speed
    Seconds fast_again;  // and again from here to now
    bool label_on_the_left;
  };
  const Case cases[] = {
      {"fast for the first ten minutes", 600, 1800, false},
      {"fast at the start and at the end", 600, 1400, true},
  };
  // Exact colours: the label's smoothed edges come near the ink's darkness.
  const auto is_faint = [](QRgb rgb) { return QColor(rgb) == dial_colours().faint; };
  const auto is_line = [](QRgb rgb) { return QColor(rgb) == dial_colours().ink; };
  for (const Case& c : cases) {
    history::History history;
    const Seconds now = t0 + 1800;
    // Between 9.72 and 10.0 kn (the line a few pixels under the maximum), else 2 kn.
    for (Seconds s = 0; s < 1800; ++s) {
      const bool fast = s < c.fast_until || s >= c.fast_again;
      const double knots = !fast ? 2.0 : (s % 2 == 0 ? 10.0 : 9.72);
      history.add(quantity::Key::speed_over_ground, knots * 1852.0 / 3600.0, now - 1799 + s);
    }
    HistoryGraph graph(quantity::Key::speed_over_ground);
    graph.follow(&history, now, {});
    const QImage image = picture(graph, QSize(900, 300));
    // The maximum's dashed line: the first row below the header that is mostly faint where the
    // values are far below it.
    int dashes = -1;
    for (int y = 30; y < image.height() / 2 && dashes < 0; ++y) {
      int faint = 0;
      for (int x = 350; x < 650; ++x) faint += is_faint(image.pixel(x, y));
      if (faint > 100) dashes = y;
    }
    QVERIFY2(dashes > 0, c.legend);
    // Ink and text in the rows under the dashed line, at the left end and the right end.
    const auto count = [&](int from_x, int to_x, auto is) {
      int n = 0;
      for (int y = dashes + 2; y <= dashes + 14; ++y) {
        for (int x = from_x; x < to_x; ++x) n += is(image.pixel(x, y));
      }
      return n;
    };
    const int left_ink = count(7, 60, is_line), left_text = count(7, 60, is_faint);
    const int right_text = count(780, 880, is_faint);
    if (c.label_on_the_left) {
      QVERIFY2(left_text > 20, qPrintable(QStringLiteral("%1: %2").arg(c.legend).arg(left_text)));
      QVERIFY2(left_ink == 0, qPrintable(QStringLiteral("%1: %2").arg(c.legend).arg(left_ink)));
    } else {
      QVERIFY2(right_text > 20, c.legend);
      QVERIFY2(left_ink > 0, c.legend);  // the line, in view where the number used to stand
    }
  }
}

namespace {

// A stretch of a quantity's values on a 15-minute graph: from each point to the next in a straight
// line, a reading a second, in the unit the graph shows; silence from a point without a value.
struct TrackPoint {
  Seconds back;  // from now
  double value;
};

// Where the line stands in the column of a moment: its middle between `from` and `to`, as
// fractions of the plot's height from its bottom; no line at all where both are negative.
struct LineAt {
  Seconds back;
  double from;
  double to;
};

constexpr double silence = std::numeric_limits<double>::quiet_NaN();
constexpr LineAt no_line(Seconds back) {
  return {back, -1, -1};
}

// An angle as a source sends it: a course 0 to 360, a wind angle -180 to 180; others as given.
double as_sent(quantity::Key key, double degrees) {
  const quantity::Range range = quantity::row(key).range;
  if (range.highest - range.lowest < 360) return degrees;
  const double a = std::remainder(degrees, 360.0);
  return range.lowest >= 0 && a < 0 ? a + 360 : a;
}

history::History track_history(quantity::Key key, const std::vector<TrackPoint>& track,
                               Seconds now) {
  const GraphUnit unit = graph_unit(key, {});
  const bool angle = quantity::row(key).dimension == quantity::Dimension::angle;
  history::History history;
  for (std::size_t i = 0; i + 1 < track.size(); ++i) {
    const TrackPoint a = track[i], b = track[i + 1];
    if (std::isnan(a.value)) continue;
    for (Seconds back = a.back; back > b.back; --back) {
      const double shown =
          a.value + (b.value - a.value) * double(a.back - back) / (a.back - b.back);
      const double value = angle ? as_sent(key, shown) : shown;
      history.add(key, (value - unit.offset) / unit.per_si, now - back);
    }
  }
  return history;
}

// The plot of a 900 x 300 graph: its rows, and its columns a little under a second each.
constexpr int plot_top = 52, plot_bottom = 259, plot_left = 4, plot_width = 882;

int column_of(Seconds back) {
  return plot_left + static_cast<int>(plot_width * (1 - double(back) / 900));
}

// The rows of a column where the line is: the ink itself, not its smoothed edge nor the band.
std::vector<int> line_rows(const QImage& image, int x) {
  std::vector<int> rows;
  for (int y = plot_top - 2; y <= plot_bottom + 1; ++y) {
    if (QColor(image.pixel(x, y)) == dial_colours().ink) rows.push_back(y);
  }
  return rows;
}

int longest_run(const std::vector<int>& rows) {
  int longest = 0, run = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    run = i > 0 && rows[i] == rows[i - 1] + 1 ? run + 1 : 1;
    longest = std::max(longest, run);
  }
  return longest;
}

}  // namespace

// A course or a wind angle crossing the end of its range is joined the short way round: a swing
// across north stays one smooth line, a step from 350 to 10 goes up 20 degrees rather than down
// 340, and where the values span more than a turn the line leaves the plot at one edge and comes
// in at the other, never drawn across it. Other quantities, a rudder angle among them, are
// drawn as they come.
void DrawnInstrumentsTest::graph_joins_angles_the_short_way_round_and_wraps_at_its_edges() {
  using quantity::Key;
  const struct {
    const char* name;
    Key key;
    std::vector<TrackPoint> track;
    std::vector<LineAt> line;
    bool smooth;  // no column holds a line a quarter of the plot high
  } cases[] = {
      {"a course swings from 340 across north to 20",
       Key::course_over_ground,
       {{900, 340}, {1, 380}},
       {{880, 0, 0.25}, {450, 0.4, 0.6}, {30, 0.75, 1}},
       true},
      {"a course steps from 350 to 10",
       Key::course_over_ground,
       {{900, 350}, {451, 350}, {450, 370}, {1, 370}},
       {{700, 0, 0.3}, {200, 0.7, 1}},
       false},
      {"a wind angle swings from 160 across astern to -160",
       Key::apparent_wind_angle,
       {{900, 160}, {1, 200}},
       {{880, 0, 0.25}, {450, 0.4, 0.6}, {30, 0.75, 1}},
       true},
      {"a wind angle steps from 170 to -170",
       Key::true_wind_angle,
       {{900, 170}, {451, 170}, {450, 190}, {1, 190}},
       {{700, 0, 0.3}, {200, 0.7, 1}},
       false},
      {"a course falls silent at 358 and comes back at 2",
       Key::course_over_ground,
       {{900, 340}, {540, 358}, {539, silence}, {300, 362}, {1, 380}},
       {{560, 0.3, 0.6}, no_line(500), no_line(420), no_line(340), {280, 0.45, 0.75}},
       true},
      {"a course of 180 turns a circle, out at the top, in at the bottom",
       Key::course_over_ground,
       {{900, 180}, {300, 180}, {1, 560}},
       {{600, 0.4, 0.6}, {175, 0.85, 1}, {140, 0, 0.15}, {20, 0.4, 0.6}},
       true},
      {"a wind angle of -40 turns a circle, out at the top, in at the bottom",
       Key::apparent_wind_angle,
       {{900, -40}, {300, -40}, {1, 340}},
       {{600, 0.3, 0.5}, {150, 0.85, 1}, {100, 0, 0.15}, {20, 0.3, 0.5}},
       true},
      {"a rudder from 80 to starboard to 80 to port goes down, not round",
       Key::rudder_angle,
       {{900, 80}, {451, 80}, {450, -80}, {1, -80}},
       {{700, 0.7, 1}, {200, 0, 0.3}},
       false},
      {"a speed from 7.5 to 0.5 kn goes down",
       Key::speed_over_ground,
       {{900, 7.5}, {451, 7.5}, {450, 0.5}, {1, 0.5}},
       {{700, 0.7, 1}, {200, 0, 0.3}},
       false},
  };
  const Seconds now = t0 + 900;
  for (const auto& c : cases) {
    const history::History history = track_history(c.key, c.track, now);
    for (const bool night : {false, true}) {
      set_night_mode(night);
      const QString name =
          QStringLiteral("%1%2").arg(QLatin1String(c.name), night ? QStringLiteral(", night") : "");
      HistoryGraph graph(c.key);
      graph.set_window(900);
      graph.follow(&history, now, {});
      const QImage image = picture(graph, QSize(900, 300));
      for (const LineAt& at : c.line) {
        const std::vector<int> rows = line_rows(image, column_of(at.back));
        const QString here = QStringLiteral("%1: %2 s ago").arg(name).arg(at.back);
        if (at.to < 0) {
          QVERIFY2(rows.empty(), qPrintable(here));
          continue;
        }
        QVERIFY2(!rows.empty(), qPrintable(here));
        const double middle = (rows.front() + rows.back()) / 2.0;
        const double height = (plot_bottom - middle) / (plot_bottom - plot_top + 1);
        QVERIFY2(height >= at.from && height <= at.to,
                 qPrintable(QStringLiteral("%1: line at %2 of the height").arg(here).arg(height)));
      }
      if (!c.smooth) continue;
      for (int x = plot_left + 2; x < column_of(12); ++x) {
        QVERIFY2(longest_run(line_rows(image, x)) < (plot_bottom - plot_top) / 4,
                 qPrintable(QStringLiteral("%1: a line across the plot at x %2").arg(name).arg(x)));
      }
    }
  }
}

// A course's band across north runs from -10° to 10°; its labels read 350 and 10, as a compass.
// A wind angle's -10 is 10° to port and stays so; a depth is never turned.
void DrawnInstrumentsTest::graph_labels_read_bearings_as_a_compass_does() {
  using quantity::Key;
  const struct {
    Key key;
    double shown;
    double label;
  } cases[] = {
      {Key::course_over_ground, -10, 350},
      {Key::course_over_ground, 10, 10},
      {Key::heading_true, 365, 5},
      {Key::heading_magnetic, -360, 0},
      {Key::apparent_wind_angle, -10, -10},
      {Key::depth, -0.5, -0.5},
      // A wind angle joined the short way across astern: 190 is 170 to port.
      {Key::apparent_wind_angle, 190, -170},
      {Key::true_wind_angle, -180, 180},
      {Key::true_wind_angle, 540, 180},
      {Key::rudder_angle, 100, 100},
      {Key::latitude, -100, -100},
  };
  for (const auto& c : cases) {
    QCOMPARE(graph_unit(c.key, {}).label(c.shown), c.label);
  }
}

void DrawnInstrumentsTest::graph_windows_by_quantity_and_a_click_steps_to_the_next() {
  QCOMPARE(graph_defaults("environment.depth.belowTransducer").window, Seconds(15 * 60));
  QVERIFY(graph_defaults("environment.depth.belowTransducer").downward);
  QCOMPARE(graph_defaults("environment.wind.speedApparent").window, Seconds(30 * 60));
  QCOMPARE(graph_defaults("navigation.speedOverGround").window, Seconds(30 * 60));
  QCOMPARE(graph_defaults("navigation.speedThroughWater").window, Seconds(30 * 60));
  QCOMPARE(graph_defaults("environment.outside.pressure").window, Seconds(24 * 3600));
  HistoryGraph graph(quantity::Key::depth);
  graph.resize(300, 200);
  QCOMPARE(graph.window(), Seconds(15 * 60));
  QTest::mouseClick(&graph, Qt::LeftButton);
  QCOMPARE(graph.window(), Seconds(30 * 60));
  graph.set_window(24 * 3600);
  QTest::mouseClick(&graph, Qt::LeftButton);
  QCOMPARE(graph.window(), Seconds(5 * 60));  // round to the shortest
}

// On a page of four or six in the small window a 15-minute graph's axis is some 90 pixels wide, and
// its labels ran together ("-15 min-10 min"). Each label now stands clear of its neighbours or is
// left out; "now" and the window's start come first. Labels here are 7 pixels a character.
void DrawnInstrumentsTest::graph_time_axis_writes_only_labels_that_stand_clear() {
  struct Case {
    const char* legend;
    Seconds window, step;
    int plot_width;
    std::vector<Seconds> written;  // in the order they are chosen
  };
  const Case cases[] = {
      {"full screen: every step", 900, 300, 900, {0, 900, 300, 600}},
      {"a wider slot: the ends and what fits between", 900, 300, 140, {0, 900, 300}},
      {"a page of four or six in the small window: the ends alone", 900, 300, 92, {0, 900}},
      {"narrower than two labels: now alone", 900, 300, 40, {0}},
      {"a day in hours", 24 * 3600, 6 * 3600, 300, {0, 86400, 21600, 43200, 64800}},
  };
  for (const Case& c : cases) {
    const auto x_of = [&](Seconds back) {
      return c.plot_width - static_cast<int>(std::lround(double(back) * c.plot_width / c.window));
    };
    const auto width_of = [](Seconds back) {
      const int chars = back == 0          ? 3
                        : back % 3600 == 0 ? 3 + int(std::to_string(back / 3600).size())
                                           : 5 + int(std::to_string(back / 60).size());
      return 7 * chars;
    };
    const std::vector<AxisLabel> labels = time_axis_labels(c.window, c.step, x_of, width_of, 4);
    std::vector<Seconds> written;
    for (const AxisLabel& l : labels) written.push_back(l.back);
    QVERIFY2(written == c.written, c.legend);
    for (const AxisLabel& a : labels) {
      // "now" ends at the plot's right end, the window's start begins at its left end.
      if (a.back == 0) QVERIFY2(a.right == c.plot_width, c.legend);
      if (a.back == c.window) QVERIFY2(a.left == 0, c.legend);
      for (const AxisLabel& b : labels) {
        if (&a != &b) QVERIFY2(a.right + 4 <= b.left || b.right + 4 <= a.left, c.legend);
      }
    }
  }
}

void DrawnInstrumentsTest::a_dial_needs_an_angle() {
  using quantity::Key;
  QVERIFY(drawable({InstrumentKind::dial, Key::apparent_wind_angle, {}}));
  QVERIFY(drawable({InstrumentKind::dial, Key::true_wind_angle, {}}));
  QVERIFY(drawable({InstrumentKind::dial, Key::course_over_ground, {}}));
  QVERIFY(drawable({InstrumentKind::dial, Key::heading_magnetic, {}}));
  QVERIFY(drawable({InstrumentKind::dial, Key::wind_direction_true, {}}));  // a bearing
  QVERIFY(!drawable({InstrumentKind::dial, Key::depth, {}}));
  QVERIFY(!drawable({InstrumentKind::dial, Key::roll, {}}));  // an angle, not a bearing
  QVERIFY(!drawable({InstrumentKind::dial, Key::latitude, {}}));
  QVERIFY(drawable({InstrumentKind::graph, Key::depth, {}}));
  QVERIFY(drawable({InstrumentKind::graph, Key::air_pressure, {}}));
  QVERIFY(!drawable({InstrumentKind::graph, Key::date_time, {}}));
  QVERIFY(!drawable({InstrumentKind::graph, Key::waypoint_id, {}}));
  QVERIFY(!drawable({InstrumentKind::graph, Key::waypoint_arrived, {}}));
}

void DrawnInstrumentsTest::dials_on_the_face_draw_what_the_boat_sends() {
  using quantity::Key;
  Layout layout = default_layout();
  layout[1].instruments[0] = {InstrumentKind::dial, Key::apparent_wind_angle, {}};
  layout[2].instruments[0] = {InstrumentKind::dial, Key::heading_true, {}};
  layout[3].instruments[0] = {InstrumentKind::dial, Key::heading_magnetic, {}};
  SettingsStore settings;
  test::PortsFolder folder;
  Form1 form(settings, layout, folder.mapping());
  test::FakeSource* fake = nullptr;
  test::use_fake_sources(form, fake);
  form.start();
  auto* wind = form.findChild<WindDial*>(QStringLiteral("Dial1_2"));
  auto* compass = form.findChild<CompassDial*>(QStringLiteral("Dial1_3"));
  auto* magnetic = form.findChild<CompassDial*>(QStringLiteral("Dial1_4"));
  QVERIFY(wind && compass && magnetic);
  fake->send("$IIVWR,38.0,L,14.2,N,7.3,M,26.3,K\r\n");
  QCOMPARE(wind->wind().apparent_degrees.value_or(0), -38.0);
  QVERIFY(!wind->wind().true_degrees);  // no true wind yet: no kite, no TWS
  QVERIFY(wind->wind().true_speed.isEmpty());
  QCOMPARE(wind->wind().apparent_speed, QStringLiteral("14.2 Kn"));
  fake->send("$IIMWV,312.0,T,18.5,N,A\r\n");
  QVERIFY(wind->wind().true_degrees);
  QVERIFY(std::abs(*wind->wind().true_degrees - -48.0) < 1e-9);
  QVERIFY(!wind->wind().true_speed.isEmpty());
  fake->send("$IIHDT,231.5,T\r\n$GPRMC,101500,A,5404.870,N,01107.391,E,6.4,240.0,131226,2.1,E\r\n");
  QVERIFY(std::abs(compass->course().heading_degrees.value_or(0) - 231.5) < 1e-9);
  QVERIFY(std::abs(compass->course().cog_degrees.value_or(0) - 240.0) < 1e-9);
  QCOMPARE(compass->course().caption, QStringLiteral("HDG"));
  // On the magnetic card the course is the true one less the variation: a boat tracking 1° left
  // of its heading, not 14° right of it.
  fake->send(
      "$IIHDM,302.0,M\r\n$GPRMC,101501,A,5404.870,N,01107.391,E,6.4,316.0,131226,15.0,E\r\n");
  QVERIFY(std::abs(magnetic->course().heading_degrees.value_or(0) - 302.0) < 1e-9);
  QVERIFY(std::abs(magnetic->course().cog_degrees.value_or(0) - 301.0) < 1e-9);
  QCOMPARE(magnetic->course().north, QStringLiteral("M"));
  // Silence: the readings expire and the needles go.
  for (int tick = 0; tick < 12; ++tick) form.on_Timer1_timeout();
  QVERIFY(!wind->wind().apparent_degrees);
  QVERIFY(!compass->course().heading_degrees);
}

void DrawnInstrumentsTest::graph_units_follow_the_users_choice() {
  using quantity::Key;
  nmea::UnitChoice units;
  QCOMPARE(graph_unit(Key::depth, units).suffix, QStringLiteral("m"));  // as sent: metres
  units.depth = nmea::DepthUnit::feet;
  QVERIFY(std::abs(graph_unit(Key::depth, units).per_si - 1 / 0.3048) < 1e-9);
  QCOMPARE(graph_unit(Key::speed_over_ground, units).suffix, QStringLiteral("kn"));
  QCOMPARE(graph_unit(Key::air_pressure, units).suffix, QStringLiteral("hPa"));
  QVERIFY(std::abs(graph_unit(Key::air_pressure, units).per_si - 0.01) < 1e-12);
  QCOMPARE(graph_unit(Key::log_trip, units).suffix, QStringLiteral("NM"));
  units.temperature = nmea::TemperatureUnit::fahrenheit;
  const GraphUnit f = graph_unit(Key::water_temperature, units);
  QVERIFY(std::abs(293.15 * f.per_si + f.offset - 68) < 1e-6);  // 20 °C
  // Every value is written with its unit, a degree sign glued to the number as on the read-outs.
  QCOMPARE(f.text(68), QStringLiteral("68.0 \u00B0F"));
  QCOMPARE(graph_unit(Key::water_temperature, {}).text(14.3), QStringLiteral("14.3 \u00B0C"));
  QCOMPARE(graph_unit(Key::apparent_wind_angle, {}).text(9.8), QStringLiteral("9.8\u00B0"));
  QCOMPARE(graph_unit(Key::speed_over_ground, {}).text(6.6), QStringLiteral("6.6 kn"));
}

// The header's number is what the read-out beside the graph shows, the latest value, not the mean
// of the last column; it goes when the read-out's value does. On a graph as narrow as a slot of
// the small window, the caption gives way to it, the window first, instead of being written under
// it.
namespace {

struct PaintCounter : QObject {
  int count = 0;
  QRegion painted;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    ++count;
    painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
  void clear() {
    count = 0;
    painted = QRegion();
  }
};

}  // namespace

void DrawnInstrumentsTest::graph_header_shows_the_latest_value_clear_of_its_caption() {
  history::History history;
  const Seconds now = t0 + 1800;
  const double knot = 1852.0 / 3600.0;
  for (Seconds s = 0; s < 60; ++s)
    history.add(quantity::Key::apparent_wind_speed, 8 * knot, now - 60 + s);
  history.add(quantity::Key::apparent_wind_speed, 10 * knot, now);
  HistoryGraph graph(quantity::Key::apparent_wind_speed);
  graph.resize(104, 90);
  graph.follow(&history, now, {});
  QCOMPARE(graph.current_text(), QStringLiteral("10.0 kn"));
  graph.follow(&history, now + 10, {});
  QCOMPARE(graph.current_text(), QStringLiteral("---"));

  // On a day's graph a column is many seconds wide: the value's expiry alone repaints the header.
  PaintCounter paints;
  graph.installEventFilter(&paints);
  graph.set_window(24 * 3600);
  graph.show();
  QVERIFY(QTest::qWaitForWindowExposed(&graph));
  const Seconds in_one_column = now - now % (24 * 3600) + 100;  // far from a column's edge
  history.add(quantity::Key::apparent_wind_speed, 9 * knot, in_one_column - 1);
  graph.follow(&history, in_one_column, {});
  QTRY_VERIFY(paints.count > 0);
  QCoreApplication::processEvents();
  paints.count = 0;
  graph.follow(&history, in_one_column + 10, {});
  QTRY_VERIFY2(paints.count > 0, "the expired value stays in the header");
  graph.hide();

  // What the caption is, in the room left of the value.
  QFont font;
  font.setPixelSize(8);
  font.setBold(true);
  const QFontMetrics metrics(font);
  const QString caption = QStringLiteral("Apparent Wind Speed");
  const QString full = caption + QStringLiteral(" · 30 min");
  const struct {
    int room;
    QString expected;  // empty: the caption cut short with "…"
  } cases[] = {
      {metrics.horizontalAdvance(full), full},
      {metrics.horizontalAdvance(full) - 1, caption},
      {metrics.horizontalAdvance(caption), caption},
      {metrics.horizontalAdvance(caption) - 1, {}},
      {30, {}},
  };
  for (const auto& c : cases) {
    const QString text = header_caption(caption, QStringLiteral("30 min"), metrics, c.room);
    QVERIFY2(metrics.horizontalAdvance(text) <= c.room, qPrintable(text));
    if (!c.expected.isEmpty()) QCOMPARE(text, c.expected);
    if (c.expected.isEmpty()) QVERIFY2(text.endsWith(QChar(0x2026)), qPrintable(text));
  }
}

// A day's graph 900 pixels wide has columns of 98 s. A reading inside the band of the column still
// filling moves its line a hundredth of a pixel: the plot stays as it was, and the header alone is
// written again where its text changed. A reading that widens the band, or a column that passes,
// draws the plot again, as a graph drawn afresh draws it.
void DrawnInstrumentsTest::graph_repaints_only_what_a_reading_changes() {
  using quantity::Key;
  constexpr Seconds span = 98;
  const Seconds last_start = t0 - t0 % span;
  const Seconds now = last_start + 90;
  history::History history;
  for (Seconds s = now - 24 * 3600 + 1; s < last_start; ++s)
    history.add(Key::depth, 10 + std::sin(s / 4000.0), s);  // 9 m to 11 m over the day
  for (Seconds s = last_start; s <= now; ++s) history.add(Key::depth, s % 2 ? 9.8 : 10.2, s);
  history.add(Key::depth, 10.2, now);
  HistoryGraph graph(Key::depth);
  graph.resize(900, 300);
  graph.set_window(24 * 3600);
  PaintCounter paints;
  graph.installEventFilter(&paints);
  graph.show();
  QVERIFY(QTest::qWaitForWindowExposed(&graph));
  graph.follow(&history, now, {});
  QTRY_VERIFY(paints.count > 0);
  QCoreApplication::processEvents();
  const QRect whole = graph.rect();
  const QRect header(4, 0, 891, 50);  // the header's rows, over the plot's width

  const struct {
    const char* legend;
    Seconds at;
    double metres;
    QRegion repainted;  // empty: nothing
  } readings[] = {
      {"the same text, the line moved by a hundredth of a pixel: nothing", now, 10.18, {}},
      {"another text, the line moved by a tenth of a pixel: the header", now, 10.1, header},
      {"within the day's range, the column's band widened: the whole graph", now + 1, 10.9, whole},
      {"a new column: the whole graph", last_start + span, 10.0, whole},
  };
  for (const auto& r : readings) {
    paints.clear();
    history.add(Key::depth, r.metres, r.at);
    graph.follow(&history, r.at, {});
    if (r.repainted.isEmpty()) {
      QCoreApplication::processEvents();
      QVERIFY2(paints.count == 0, r.legend);
      continue;
    }
    QTRY_VERIFY2(paints.count > 0, r.legend);
    QCoreApplication::processEvents();
    QVERIFY2(paints.painted == r.repainted, r.legend);
  }

  HistoryGraph fresh(Key::depth);
  fresh.resize(900, 300);
  fresh.set_window(24 * 3600);
  fresh.follow(&history, last_start + span, {});
  QCOMPARE(graph.grab().toImage(), fresh.grab().toImage());
}

// A graph that follows the seconds keeps the columns that have passed and works out the one still
// filling. Whenever a column passes, its picture is the one a graph drawn afresh at that moment
// draws: through a course that swings round north and falls silent, a depth, the window moving
// on, and values the history file gives back for the past.
void DrawnInstrumentsTest::graph_kept_up_second_by_second_draws_what_a_fresh_one_draws() {
  using quantity::Key;
  const struct {
    Key key;
    double (*value)(Seconds);  // in SI, none where NaN
  } cases[] = {
      {Key::course_over_ground,
       [](Seconds s) {
         if (s > 400 && s < 470) return std::numeric_limits<double>::quiet_NaN();
         const double degrees = 340 + 0.04 * s + 25 * std::sin(s / 37.0);
         return std::fmod(degrees, 360.0) * quantity::pi / 180;
       }},
      {Key::depth, [](Seconds s) { return 10 + 2 * std::sin(s / 50.0) + (s % 7) * 0.05; }},
  };
  const Seconds start = t0 - t0 % 3600;
  for (const auto& c : cases) {
    history::History history;
    HistoryGraph graph(c.key);
    graph.resize(300, 150);  // a 15-minute window of columns of 4 s
    graph.set_window(15 * 60);
    graph.show();
    QVERIFY(QTest::qWaitForWindowExposed(&graph));
    std::uint64_t loads = 0;
    for (Seconds s = 0; s <= 1600; ++s) {
      const double v = c.value(s);
      if (!std::isnan(v)) history.add(c.key, v, start + s);
      if (s == 1000) {  // the file gives back a minute of the silence, 10 minutes ago
        history::Block kept{c.key, history::block_start(start + 430)};
        kept.values.fill(static_cast<float>(c.value(400)));
        history.put(kept);
        ++loads;
      }
      if (s % 6 == 5) continue;  // a second without a look: a column may fill unseen
      graph.follow(&history, start + s, {}, loads);
      if (s % 100 != 0 && s != 1004) continue;
      QCoreApplication::processEvents();
      HistoryGraph fresh(c.key);
      fresh.resize(300, 150);
      fresh.set_window(15 * 60);
      fresh.follow(&history, start + s, {});
      QVERIFY2(graph.grab().toImage() == fresh.grab().toImage(),
               qPrintable(QStringLiteral("%1 at %2 s").arg(int(c.key)).arg(s)));
    }
  }
}

namespace {

Layout depth_graph_layout() {
  Layout layout = default_layout();
  layout[0].instruments[1] = {InstrumentKind::graph, quantity::Key::depth, {}};
  return layout;
}

}  // namespace

void DrawnInstrumentsTest::face_with_a_graph_keeps_its_history_between_runs() {
  QTemporaryDir state;
  qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
  const QString file = state.path() + QStringLiteral("/pelorix/history.sqlite");
  SettingsStore settings;
  std::vector<float> before;
  Seconds written_at = 0;
  {
    test::PortsFolder folder;
    Form1 form(settings, depth_graph_layout(), folder.mapping());
    test::FakeSource* fake = nullptr;
    test::use_fake_sources(form, fake);
    form.start();
    QVERIFY(form.history());
    fake->send("$SDDBT,40.4,f,12.3,M,6.7,F\r\n");
    written_at = form.history()->now();
    QCOMPARE(form.history()->history().at(quantity::Key::depth, written_at), 12.3F);
    form.close();
  }  // the window writes what it has as it ends
  QVERIFY(QFile::exists(file));
  test::PortsFolder folder;
  Form1 form(settings, depth_graph_layout(), folder.mapping());
  QTRY_COMPARE(form.history()->history().at(quantity::Key::depth, written_at), 12.3F);
  QVERIFY(form.monitoring()->history_notes().isEmpty());
  qunsetenv("XDG_STATE_HOME");
}

void DrawnInstrumentsTest::a_damaged_history_file_is_told_in_the_data_monitor() {
  QTemporaryDir state;
  qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
  QDir(state.path()).mkpath(QStringLiteral("pelorix"));
  QFile junk(state.path() + QStringLiteral("/pelorix/history.sqlite"));
  QVERIFY(junk.open(QIODevice::WriteOnly));
  junk.write(QByteArray(16384, '\x5a'));
  junk.close();
  SettingsStore settings;
  test::PortsFolder folder;
  Form1 form(settings, depth_graph_layout(), folder.mapping());
  test::FakeSource* fake = nullptr;
  test::use_fake_sources(form, fake);
  form.start();
  QTRY_VERIFY(!form.monitoring()->history_notes().isEmpty());
  // The face goes on: the depth read-out, and the graph from this run's readings.
  fake->send("$SDDBT,40.4,f,12.3,M,6.7,F\r\n");
  QCOMPARE(form.findChild<QLineEdit*>(QStringLiteral("Text1_1"))->text(),
           QStringLiteral("12.3 Mtr."));
  QCOMPARE(form.history()->history().at(quantity::Key::depth, form.history()->now()), 12.3F);
  form.monitoring()->show_monitor();
  auto* told =
      form.monitoring()->data_monitor()->findChild<QLabel*>(QStringLiteral("MonitorHistory"));
  QVERIFY(told);
  QTRY_VERIFY(told->isVisible());
  QVERIFY(told->text().startsWith(QStringLiteral("History will not be kept")));
  qunsetenv("XDG_STATE_HOME");
}

void DrawnInstrumentsTest::the_default_face_keeps_no_history_file() {
  QTemporaryDir state;
  qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
  {
    test::StartedOnFake rig;
    QVERIFY(!rig.form.history());
    rig.fake->send("$SDDBT,40.4,f,12.3,M,6.7,F\r\n");
  }
  QVERIFY(!QFile::exists(state.path() + QStringLiteral("/pelorix")));
  qunsetenv("XDG_STATE_HOME");
}

QTEST_MAIN(DrawnInstrumentsTest)
#include "drawn_instruments_test.moc"
