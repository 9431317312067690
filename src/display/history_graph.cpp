// The plot is one column a pixel: each column's minimum to maximum as a band, its mean as the
// line, so that a gust or a shoal between two pixels still shows.
#include "display/history_graph.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "display/dial_geometry.h"
#include "display/instrument_face.h"
#include "display/night_mode.h"

namespace pelorix {

namespace {

using history::Seconds;
using quantity::Dimension;

// Every angle is shown in degrees.
constexpr double turn = 360;

struct DefaultsRow {
  std::string_view path_prefix;
  GraphDefaults defaults;
};

// The first row whose prefix starts the path applies.
constexpr DefaultsRow defaults_rows[] = {
    {"environment.depth.", {15 * 60, true}},
    {"environment.wind.", {30 * 60, false}},
    {"navigation.speed", {30 * 60, false}},
    {"environment.outside.pressure", {24 * 3600, false}},
    {"", {30 * 60, false}},
};

struct AxisStep {
  Seconds window_up_to;
  Seconds step;  // between ticks
};
constexpr AxisStep axis_steps[] = {
    {5 * 60, 60},     {15 * 60, 5 * 60},    {30 * 60, 10 * 60},    {3600, 15 * 60},
    {3 * 3600, 3600}, {6 * 3600, 2 * 3600}, {12 * 3600, 3 * 3600}, {24 * 3600, 6 * 3600},
};

// "-10 min", "-2 h"; "now" at the right edge.
QString back_label(Seconds back) {
  if (back == 0) return QStringLiteral("now");
  if (back % 3600 == 0) return QStringLiteral("-%1 h").arg(back / 3600);
  return QStringLiteral("-%1 min").arg(back / 60);
}

QString window_label(Seconds window) {
  return window >= 3600 ? QStringLiteral("%1 h").arg(window / 3600)
                        : QStringLiteral("%1 min").arg(window / 60);
}

QFont graph_font(double pixels, bool bold) {
  QFont font(QString::fromLatin1(face_font_family));
  font.setPixelSize(std::max(7, static_cast<int>(pixels)));
  font.setBold(bold);
  return font;
}

// The unit of a dimension the user does not choose.
struct FixedUnit {
  Dimension dimension;
  quantity::Unit unit;
};
constexpr FixedUnit fixed_units[] = {
    {Dimension::angle, quantity::Unit::degrees},
    {Dimension::pressure, quantity::Unit::hectopascals},
    {Dimension::ratio, quantity::Unit::percent},
    {Dimension::angular_rate, quantity::Unit::degrees_per_minute},
};

// Depths in the user's depth unit (metres when shown as sent); other lengths (the log, the
// distance to a waypoint) in nautical miles.
quantity::Unit shown_unit(const quantity::Row& row, const nmea::UnitChoice& units) {
  using quantity::Unit;
  switch (row.dimension) {
    case Dimension::length: {
      if (!row.signalk_path.starts_with("environment.depth.")) return Unit::nautical_miles;
      const Unit u = nmea::depth_unit(units.depth);
      return u == Unit::none ? Unit::metres : u;
    }
    case Dimension::speed:
      return nmea::speed_unit(units.speed);
    case Dimension::temperature:
      return units.temperature == nmea::TemperatureUnit::fahrenheit ? Unit::fahrenheit
                                                                    : Unit::celsius;
    default:
      for (const FixedUnit& fixed : fixed_units) {
        if (fixed.dimension == row.dimension) return fixed.unit;
      }
      return Unit::none;
  }
}

// The columns where the graph draws them: each turning angle's mean the one of its values a turn
// apart nearest the mean before it, so that 359° then 1° is drawn as 359° then 361°, the short
// way round. Also across a gap: the line breaks there, but takes up where it left off.
void place_columns(std::span<const history::Column> columns, const GraphUnit& unit,
                   std::vector<PlacedColumn>& out) {
  out.assign(columns.size(), PlacedColumn{});
  auto shown = [&](float si) { return si * unit.per_si + unit.offset; };
  double previous = std::numeric_limits<double>::quiet_NaN();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const history::Column& col = columns[i];
    if (col.empty()) continue;
    const double mean = shown(col.mean);
    const bool joined = unit.turns && !std::isnan(previous);
    const double shift = joined ? turn * std::round((previous - mean) / turn) : 0;
    out[i] = {shown(col.min) + shift, mean + shift, shown(col.max) + shift, false};
    previous = mean + shift;
  }
}

// The values the plot runs over, bottom to top.
struct Scale {
  double bottom = 0;
  double top = 0;
  // A turning angle spread over more than a turn: its plot is one turn, and a value past one edge
  // is drawn a turn back, in from the other.
  bool wraps = false;

  // What to add to `v` to bring it inside the plot: whole turns, none for a plot that does not
  // wrap.
  double into_plot(double v) const { return wraps ? -turn * std::floor((v - bottom) / turn) : 0; }
};

// A little room above and below, and some height for a steady value; not below zero for values
// that never are.
Scale plain_scale(double lo, double hi) {
  const double pad = std::max((hi - lo) * 0.08, std::max(0.05 * std::abs(hi), 0.1));
  return {std::max(lo - pad, lo >= 0 ? 0.0 : lo - pad), hi + pad};
}

// The direction the columns' means point to on the whole, in degrees; `otherwise` for means
// spread evenly round.
double mean_direction(std::span<const PlacedColumn> placed, double otherwise) {
  constexpr double radians = quantity::pi / 180;
  double east = 0, north = 0;
  int n = 0;
  for (const PlacedColumn& c : placed) {
    if (c.empty) continue;
    east += std::sin(c.mean * radians);
    north += std::cos(c.mean * radians);
    ++n;
  }
  return std::hypot(east, north) <= 1e-6 * n ? otherwise : std::atan2(east, north) / radians;
}

// A turning angle: room above and below, 10° at least so that a steady course's wobble stays
// small, and a turn at most, since a direction must not stand at two heights. Values that span
// more than a turn wrap within the turn around their mean direction, rounded to a compass point
// so that the edges stand for one of 0°, 90°, 180° and 270°.
Scale turning_scale(double lo, double hi, std::span<const PlacedColumn> placed,
                    const GraphUnit& unit) {
  const double pad = std::max((hi - lo) * 0.08, 5.0);
  if (hi - lo + 2 * pad < turn) return {lo - pad, hi + pad};
  if (hi - lo <= turn) return {(lo + hi - turn) / 2, (lo + hi + turn) / 2};
  const double centre = 90 * std::round(mean_direction(placed, unit.bearing ? 180 : 0) / 90);
  return {centre - turn / 2, centre + turn / 2, true};
}

// Where values and columns stand in the plot.
struct PlotGeometry {
  QRect plot;
  Scale scale;
  bool downward;
  int count;

  double y_of(double v) const {
    const double t = (v - scale.bottom) / (scale.top - scale.bottom);
    return downward ? plot.top() + t * plot.height() : plot.bottom() - t * plot.height();
  }
  double x_of(int i) const { return plot.left() + (i + 0.5) * plot.width() / count; }
};

// The line on to `to`, a column further: where it leaves a plot that wraps at one edge, it comes
// back in at the other, in two pieces. Returns what the line added to `to` to stay inside: no
// turn, or one either way.
double join(QPainterPath& line, const PlotGeometry& g, double x, double to) {
  const Scale& s = g.scale;
  const double edge = std::clamp(to, s.bottom, s.top);
  if (!s.wraps || edge == to) {
    line.lineTo(x, g.y_of(to));
    return 0;
  }
  const QPointF from = line.currentPosition();
  const double at_edge = (g.y_of(edge) - from.y()) / (g.y_of(to) - from.y());
  const double x_edge = from.x() + at_edge * (x - from.x());
  const double back = to > s.top ? -turn : turn;
  line.lineTo(x_edge, g.y_of(edge));
  line.moveTo(x_edge, g.y_of(edge + back));
  line.lineTo(x, g.y_of(to + back));
  return back;
}

}  // namespace

GraphDefaults graph_defaults(std::string_view signalk_path) {
  for (const DefaultsRow& row : defaults_rows) {
    if (signalk_path.starts_with(row.path_prefix)) return row.defaults;
  }
  return defaults_rows[std::size(defaults_rows) - 1].defaults;
}

GraphUnit graph_unit(history::Key key, const nmea::UnitChoice& units) {
  const quantity::Unit unit = shown_unit(quantity::row(key), units);
  if (unit == quantity::Unit::none) return {};
  const quantity::UnitRow& row = quantity::unit_row(unit);
  // The monitor writes a temperature's unit by its letter; a graph names it as the menu does.
  const std::string_view written = row.monitor_suffix.empty() ? row.menu_name : row.monitor_suffix;
  const QString suffix = QString::fromUtf8(written.data(), static_cast<qsizetype>(written.size()));
  GraphUnit graph{1 / row.factor(), -row.offset / row.factor(), suffix.trimmed()};
  const quantity::Range range = quantity::row(key).range;
  graph.turns = unit == quantity::Unit::degrees && range.highest - range.lowest >= turn;
  graph.bearing = graph.turns && range.lowest >= 0;
  return graph;
}

double GraphUnit::label(double shown) const {
  if (!turns) return shown;
  if (!bearing) {
    const double a = std::remainder(shown, turn);  // [-180, 180]
    return a <= -turn / 2 ? a + turn : a + 0.0;    // 180 rather than -180, never "-0"
  }
  const double turned = std::fmod(shown, turn);
  return turned < 0 ? turned + turn : turned + 0.0;  // never "-0"
}

QString header_caption(const QString& caption, const QString& window, const QFontMetrics& metrics,
                       int room) {
  const QString both = caption + QStringLiteral(" · ") + window;
  if (metrics.horizontalAdvance(both) <= room) return both;
  if (metrics.horizontalAdvance(caption) <= room) return caption;
  return metrics.elidedText(caption, Qt::ElideRight, std::max(room, 0));
}

QString GraphUnit::text(double shown) const {
  const QString number = QString::number(shown, 'f', decimals);
  if (suffix.isEmpty()) return number;
  return suffix == QStringLiteral("\u00B0") ? number + suffix : number + QLatin1Char(' ') + suffix;
}

HistoryGraph::HistoryGraph(history::Key key, QWidget* parent)
    : QWidget(parent),
      key_(key),
      defaults_(graph_defaults(quantity::row(key).signalk_path)),
      window_(defaults_.window) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setToolTip(QStringLiteral("Click for the next time window"));
}

void HistoryGraph::set_window(Seconds window) {
  window_ = window;
  painted_column_ = -1;
  update();
}

void HistoryGraph::set_dimmed(bool dimmed) {
  dimmed_ = dimmed;
  update();
}

void HistoryGraph::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const auto next = std::upper_bound(graph_windows.begin(), graph_windows.end(), window_);
  set_window(next == graph_windows.end() ? graph_windows.front() : *next);
  event->accept();
}

// The size of the graph's small text in pixels, from its size: the figures grow with the graph.
int HistoryGraph::text_pixels() const {
  return std::clamp(static_cast<int>(std::min(height() / 12.0, width() / 22.0)), 8, 28);
}

// Below the header, above the time axis, with room on the right for the current value's dot.
QRect HistoryGraph::plot_rect() const {
  const int text = text_pixels();
  const int dot = text / 3 + 2;
  return QRect(QPoint(4, text * 2 + 2), QPoint(width() - 5 - dot, height() - text * 3 / 2 - 4));
}

Seconds HistoryGraph::seconds_per_column() const {
  const int columns = std::max(1, plot_rect().width());
  return std::max<Seconds>(1, (window_ + columns - 1) / columns);
}

void HistoryGraph::follow(const history::History* history, Seconds now,
                          const nmea::UnitChoice& units) {
  history_ = history;
  now_ = now;
  const float current = latest_fresh();
  const Seconds column = now / seconds_per_column();
  const bool same_current =
      current == painted_current_ || (std::isnan(current) && std::isnan(painted_current_));
  if (column == painted_column_ && same_current && units == units_) return;
  units_ = units;
  update();
}

namespace {

// Minimum and maximum: dashed lines with their values, inside the plot: below the line at its top,
// above it at its bottom. A plot that wraps has neither, its values having gone all the way round:
// its edges are marked with the direction they stand for. The lines go under the values; the
// values' texts go over them on the face's own colour, so that a line running along an extreme
// never hides the number a sailor reads there.
// The values' line, thicker with the graph's text.
double line_width(int text_pixels) {
  return std::max(1.5, text_pixels / 7.0);
}

// The rows a column's values were drawn over: its band, its line's point and the line coming in
// from the column before. None for a gap.
struct DrawnRows {
  double top = std::numeric_limits<double>::infinity();
  double bottom = -std::numeric_limits<double>::infinity();

  bool empty() const { return top > bottom; }
  void cover(double y) {
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
};

struct Extremes {
  const PlotGeometry& g;
  const GraphUnit& unit;
  std::array<double, 2> values;  // the top mark, then the bottom one
  int text;

  Extremes(const PlotGeometry& geometry, double lo, double hi, const GraphUnit& graph_unit,
           int text_pixels)
      : g(geometry),
        unit(graph_unit),
        values{geometry.scale.wraps ? geometry.scale.top : hi,
               geometry.scale.wraps ? geometry.scale.bottom : lo},
        text(text_pixels) {}

  void draw_lines(QPainter& p) const {
    p.setPen(QPen(dial_colours().faint, 1, Qt::DashLine));
    for (const double value : values) {
      const double y = g.y_of(value);
      p.drawLine(QPointF(g.plot.left(), y), QPointF(g.plot.right(), y));
    }
  }

  // Each label stands at the left of the plot, or at the right where the values leave the left
  // one no room; where they cross both, at the left over them. Marks too close for a label each
  // (a short plot, a steady value) share one under the top mark: "min 6.4 max 8.9".
  void draw_labels(QPainter& p, const std::vector<DrawnRows>& drawn) const {
    p.setFont(graph_font(text * 0.9, true));
    const std::size_t top = g.downward ? 1 : 0;  // the mark drawn at the top of the plot
    const double apart = std::abs(g.y_of(values[0]) - g.y_of(values[1]));
    if (!g.scale.wraps && apart < 2.0 * (text + 1)) {
      const QString both =
          QStringLiteral("min %1 max %2").arg(number(values[1]), number(values[0]));
      draw_label(p, drawn, both, g.y_of(values[top]), false);
      return;
    }
    constexpr std::array<const char*, 2> words{"max ", "min "};
    for (std::size_t i = 0; i < values.size(); ++i) {
      const QString word = g.scale.wraps ? QString() : QLatin1String(words[i]);
      draw_label(p, drawn, word + number(values[i]), g.y_of(values[i]), i != top);
    }
  }

  QString number(double value) const {
    return QString::number(unit.label(value), 'f', unit.decimals);
  }

  // `label` at the height `y` of its mark, above or below it, on the face's colour.
  void draw_label(QPainter& p, const std::vector<DrawnRows>& drawn, const QString& label, double y,
                  bool above) const {
    const DialColours& c = dial_colours();
    const double width = QFontMetricsF(p.font()).horizontalAdvance(label) + 3;
    const QRectF left(g.plot.left() + 2, above ? y - text - 1 : y + 1, width, text);
    const QRectF right = left.translated(g.plot.width() - width - 4 - text, 0);
    const QRectF box = crossed(left, drawn) && !crossed(right, drawn) ? right : left;
    p.fillRect(box, c.face);
    p.setPen(c.faint);
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, label);
  }

  // Whether the values drawn pass through `box`, the line's width around them included.
  bool crossed(const QRectF& box, const std::vector<DrawnRows>& drawn) const {
    const double column = double(g.plot.width()) / g.count;
    const double pen = line_width(text);
    for (int i = 0; i < g.count; ++i) {
      const DrawnRows& rows = drawn[static_cast<std::size_t>(i)];
      const double x = g.x_of(i);
      if (rows.empty() || x < box.left() - column || x > box.right() + column) continue;
      if (rows.bottom + pen >= box.top() && rows.top - pen <= box.bottom()) return true;
    }
    return false;
  }
};

// A column's band from its minimum to its maximum, moved as its mean was by `shift`; what lies past
// an edge of a plot that wraps is drawn in from the other.
void draw_band(QPainter& p, const PlotGeometry& g, double x, const PlacedColumn& col,
               double shift) {
  if (!(col.max > col.min)) return;
  const Scale& s = g.scale;
  for (const double turns : {-turn, 0.0, turn}) {
    if (!s.wraps && turns != 0) continue;
    const double from = col.min + shift + turns, to = col.max + shift + turns;
    const double lo = s.wraps ? std::max(from, s.bottom) : from;
    const double hi = s.wraps ? std::min(to, s.top) : to;
    if (hi > lo) p.drawLine(QPointF(x, g.y_of(lo)), QPointF(x, g.y_of(hi)));
  }
}

}  // namespace

float HistoryGraph::latest_fresh() const {
  if (!history_) return history::no_value;
  for (Seconds s = now_; s > now_ - quantity::row(key_).lifetime; --s) {
    const float value = history_->at(key_, s);
    if (!std::isnan(value)) return value;
  }
  return history::no_value;
}

QString HistoryGraph::current_text() const {
  const GraphUnit unit = graph_unit(key_, units_);
  const float value = latest_fresh();
  return std::isnan(value) ? QStringLiteral("---")
                           : unit.text(unit.label(value * unit.per_si + unit.offset));
}

// The caption and window on the left, the current value on the right: the latest value, as the
// read-out of the quantity shows it, not the last column's mean. A caption that would run into
// the value ends in "…".
void HistoryGraph::paint_header(QPainter& p, int text, const QColor& ink) const {
  const QRect header(4, 0, width() - 9, text * 2);
  const QString now_text = current_text();
  p.setPen(ink);
  p.setFont(graph_font(text * 1.5, true));
  p.drawText(header, Qt::AlignRight | Qt::AlignVCenter, now_text);
  const int value_width = p.fontMetrics().horizontalAdvance(now_text);

  p.setPen(dial_colours().faint);
  p.setFont(graph_font(text, true));
  const quantity::Row& row = quantity::row(key_);
  const QString caption =
      QString::fromUtf8(row.caption.data(), static_cast<qsizetype>(row.caption.size()));
  const int room = header.width() - value_width - text / 2;
  p.drawText(header, Qt::AlignLeft | Qt::AlignVCenter,
             header_caption(caption, window_label(window_), p.fontMetrics(), room));
}

void HistoryGraph::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const DialColours& c = dial_colours();
  const QColor ink = dimmed_ ? face_palette().dimmed_text : c.ink;
  p.fillRect(rect(), c.face);
  const QRect plot = plot_rect();
  const int text = text_pixels();
  const Seconds span = seconds_per_column();
  const int count = static_cast<int>(std::max<Seconds>(1, window_ / span));
  columns_.assign(static_cast<std::size_t>(count), history::Column{});
  const Seconds from = now_ - span * count + 1;
  if (history_) history_->columns(key_, from, span, columns_);
  painted_column_ = now_ / span;
  painted_current_ = latest_fresh();

  const GraphUnit unit = graph_unit(key_, units_);
  place_columns(columns_, unit, placed_);
  double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
  for (const PlacedColumn& col : placed_) {
    if (col.empty) continue;
    lo = std::min(lo, col.min);
    hi = std::max(hi, col.max);
  }
  const bool any = lo <= hi;
  const history::Column& last = columns_.back();

  paint_header(p, text, ink);

  // The time axis: a tick and a label each step back from now.
  p.setPen(QPen(c.faint, 1));
  p.drawLine(plot.bottomLeft(), plot.bottomRight());
  p.setFont(graph_font(text * 0.9, false));
  const Seconds step =
      std::find_if(std::begin(axis_steps), std::end(axis_steps), [&](const AxisStep& s) {
        return window_ <= s.window_up_to;
      })->step;
  const double px_per_second = double(plot.width()) / double(span * count);
  const auto x_of = [&](Seconds back) {
    return plot.right() - static_cast<int>(std::lround(back * px_per_second));
  };
  for (Seconds back = 0; back <= window_; back += step) {
    p.drawLine(x_of(back), plot.bottom(), x_of(back), plot.bottom() + 3);
  }
  const QFontMetrics metrics = p.fontMetrics();
  const auto width_of = [&](Seconds back) { return metrics.horizontalAdvance(back_label(back)); };
  for (const AxisLabel& l : time_axis_labels(window_, step, x_of, width_of, text / 2)) {
    p.drawText(QRect(l.left, plot.bottom() + 3, l.right - l.left, text + 2),
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, back_label(l.back));
  }
  if (!any) return;

  const PlotGeometry g{plot,
                       unit.turns ? turning_scale(lo, hi, placed_, unit) : plain_scale(lo, hi),
                       defaults_.downward, count};
  const Extremes extremes(g, lo, hi, unit, text);
  extremes.draw_lines(p);

  // The values: band and line, broken at each gap.
  p.setRenderHint(QPainter::Antialiasing);
  QColor band = ink;
  band.setAlpha(70);
  p.setPen(QPen(band, std::max(1.0, double(plot.width()) / count)));
  QPainterPath line;
  std::vector<DrawnRows> drawn(static_cast<std::size_t>(count));
  bool drawing = false;
  double moved = 0;  // the turns the line added to the placed means, to stay inside the plot
  for (int i = 0; i < count; ++i) {
    const PlacedColumn& col = placed_[static_cast<std::size_t>(i)];
    if (col.empty) {
      drawing = false;
      continue;
    }
    const double x = g.x_of(i);
    DrawnRows& rows = drawn[static_cast<std::size_t>(i)];
    if (drawing) {
      rows.cover(line.currentPosition().y());
      moved += join(line, g, x, col.mean + moved);
    } else {
      moved = g.scale.into_plot(col.mean);
      const QPointF at(x, g.y_of(col.mean + moved));
      line.moveTo(at);
      line.lineTo(at + QPointF(0.5, 0));  // a lone value still shows as a dot
    }
    draw_band(p, g, x, col, moved);
    for (const double v : {col.min, col.mean, col.max}) rows.cover(g.y_of(v + moved));
    drawing = true;
  }
  p.setPen(QPen(ink, line_width(text), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(line);
  // The current value: a dot at the right end.
  if (!last.empty()) {
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    const double r = std::max(2.5, text / 3.0);
    p.drawEllipse(QPointF(g.x_of(count - 1), g.y_of(placed_.back().mean + moved)), r, r);
  }
  extremes.draw_labels(p, drawn);
}

}  // namespace pelorix
