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
#include <functional>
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

// The minimum's and maximum's labels.
QFont label_font(int text_pixels) {
  return graph_font(text_pixels * 0.9, true);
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

// What the line adds to `to`, the next column's value, to stay inside the plot: no turn, or one
// either way where it leaves a plot that wraps.
double turns_inside(const Scale& s, double to) {
  const double edge = std::clamp(to, s.bottom, s.top);
  if (!s.wraps || edge == to) return 0;
  return to > s.top ? -turn : turn;
}

// The line on to `to`, a column further: where it leaves a plot that wraps at one edge, it comes
// back in at the other, in two pieces.
void join(QPainterPath& line, const PlotGeometry& g, double x, double to) {
  const double back = turns_inside(g.scale, to);
  if (back == 0) {
    line.lineTo(x, g.y_of(to));
    return;
  }
  const double edge = std::clamp(to, g.scale.bottom, g.scale.top);
  const QPointF from = line.currentPosition();
  const double at_edge = (g.y_of(edge) - from.y()) / (g.y_of(to) - from.y());
  const double x_edge = from.x() + at_edge * (x - from.x());
  line.lineTo(x_edge, g.y_of(edge));
  line.moveTo(x_edge, g.y_of(edge + back));
  line.lineTo(x, g.y_of(to + back));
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

std::size_t HistoryGraph::column_count(Seconds span) const {
  return static_cast<std::size_t>(std::max<Seconds>(1, window_ / span));
}

Seconds HistoryGraph::seconds_per_column() const {
  const int columns = std::max(1, plot_rect().width());
  return std::max<Seconds>(1, (window_ + columns - 1) / columns);
}

void HistoryGraph::follow(const history::History* history, Seconds now,
                          const nmea::UnitChoice& units, std::uint64_t loads) {
  history_ = history;
  loads_ = loads;
  now_ = now;
  const bool units_changed = units != units_;
  units_ = units;
  if (!isVisible()) return;  // on show, it paints what it was given last
  if (plot_moved() || units_changed) {
    ++plot_changes_;
    update();
  } else if (current_text() != painted_header_) {
    update(header_rect());
  }
}

namespace {

bool same(const history::Column& a, const history::Column& b) {
  const auto equal = [](float x, float y) { return x == y || (std::isnan(x) && std::isnan(y)); };
  return equal(a.min, b.min) && equal(a.max, b.max) && equal(a.mean, b.mean);
}

// The start of the span of `at`, a whole number of spans since 1970.
Seconds span_start(Seconds at, Seconds span) {
  return at - ((at % span) + span) % span;
}

}  // namespace

HistoryGraph::Refresh HistoryGraph::refresh_columns() {
  const Seconds span = seconds_per_column();
  const std::size_t count = column_count(span);
  const ColumnsFrom from{history_, loads_, span, span_start(now_, span)};
  columns_now_ = now_;
  const bool same_source = from.history == columns_from_.history &&
                           from.loads == columns_from_.loads && from.span == columns_from_.span &&
                           columns_.size() == count;
  const Seconds passed = same_source ? (from.last_start - columns_from_.last_start) / span : -1;
  const Refresh refresh = passed == 0 ? Refresh::last : Refresh::all;
  if (!history_) {
    columns_.assign(count, history::Column{});
    columns_from_ = from;
    return same_source && passed == 0 ? Refresh::none : Refresh::all;
  }
  // The columns already worked out that stay, moved to their new places; the one that was still
  // filling has filled since, and is worked out again with those that follow it.
  const std::size_t kept = passed >= 0 && static_cast<std::size_t>(passed) < count
                               ? count - 1 - static_cast<std::size_t>(passed)
                               : 0;
  const history::Column last_before = columns_.empty() ? history::Column{} : columns_.back();
  if (passed > 0 && kept > 0) {
    std::move(columns_.begin() + passed, columns_.begin() + passed + static_cast<Seconds>(kept),
              columns_.begin());
  }
  columns_.resize(count);
  const Seconds first_new = from.last_start - span * static_cast<Seconds>(count - 1 - kept);
  history_->columns(key_, first_new, span, std::span(columns_).subspan(kept, count - 1 - kept));
  history_->columns(key_, from.last_start, now_ - from.last_start + 1, std::span(columns_).last(1));
  columns_from_ = from;
  if (refresh == Refresh::last && same(last_before, columns_.back())) return Refresh::none;
  return refresh;
}

bool HistoryGraph::columns_up_to_now() const {
  const Seconds span = seconds_per_column();
  return columns_now_ == now_ && columns_from_.history == history_ &&
         columns_from_.loads == loads_ && columns_from_.span == span &&
         columns_.size() == column_count(span);
}

bool HistoryGraph::plot_moved() {
  switch (refresh_columns()) {
    case Refresh::none:
      return false;
    case Refresh::last:
      return plot_marks().moved_from(drawn_marks_);
    case Refresh::all:
      break;
  }
  return true;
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

// Where the values are drawn, column by column: the turns that brought each column's values
// inside a plot that wraps, and the rows they were drawn over, which a label keeps clear of.
struct Trace {
  std::vector<double> moved;
  std::vector<DrawnRows> drawn;
};

Trace trace(const PlotGeometry& g, std::span<const PlacedColumn> placed) {
  Trace t{std::vector<double>(placed.size()), std::vector<DrawnRows>(placed.size())};
  bool drawing = false;
  double moved = 0, previous_y = 0;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const PlacedColumn& col = placed[i];
    if (col.empty) {
      drawing = false;
      continue;
    }
    DrawnRows& rows = t.drawn[i];
    if (drawing) {
      rows.cover(previous_y);  // the line coming in
      moved += turns_inside(g.scale, col.mean + moved);
    } else {
      moved = g.scale.into_plot(col.mean);
    }
    for (const double v : {col.min, col.mean, col.max}) rows.cover(g.y_of(v + moved));
    t.moved[i] = moved;
    previous_y = g.y_of(col.mean + moved);
    drawing = true;
  }
  return t;
}

struct Label {
  QString text;
  QRectF box;
};
using LabelWidth = std::function<double(const QString&)>;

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
  std::vector<Label> labels(const LabelWidth& width_of, const std::vector<DrawnRows>& drawn) const {
    const std::size_t top = g.downward ? 1 : 0;  // the mark drawn at the top of the plot
    const double apart = std::abs(g.y_of(values[0]) - g.y_of(values[1]));
    if (!g.scale.wraps && apart < 2.0 * (text + 1)) {
      const QString both =
          QStringLiteral("min %1 max %2").arg(number(values[1]), number(values[0]));
      return {placed(width_of, drawn, both, g.y_of(values[top]), false)};
    }
    constexpr std::array<const char*, 2> words{"max ", "min "};
    std::vector<Label> labels;
    for (std::size_t i = 0; i < values.size(); ++i) {
      const QString word = g.scale.wraps ? QString() : QLatin1String(words[i]);
      labels.push_back(
          placed(width_of, drawn, word + number(values[i]), g.y_of(values[i]), i != top));
    }
    return labels;
  }

  // The labels over the values, on the face's colour.
  static void draw_labels(QPainter& p, const std::vector<Label>& labels) {
    const DialColours& c = dial_colours();
    for (const Label& label : labels) {
      p.fillRect(label.box, c.face);
      p.setPen(c.faint);
      p.drawText(label.box, Qt::AlignLeft | Qt::AlignVCenter, label.text);
    }
  }

  QString number(double value) const {
    return QString::number(unit.label(value), 'f', unit.decimals);
  }

  // `label` at the height `y` of its mark, above or below it.
  Label placed(const LabelWidth& width_of, const std::vector<DrawnRows>& drawn,
               const QString& label, double y, bool above) const {
    const double width = width_of(label) + 3;
    const QRectF left(g.plot.left() + 2, above ? y - text - 1 : y + 1, width, text);
    const QRectF right = left.translated(g.plot.width() - width - 4 - text, 0);
    return {label, crossed(left, drawn) && !crossed(right, drawn) ? right : left};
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
QRect HistoryGraph::header_rect() const {
  return QRect(4, 0, width() - 9, text_pixels() * 2);
}

void HistoryGraph::paint_header(QPainter& p, const QString& now_text, int text, const QColor& ink) {
  const QRect header = header_rect();
  p.setPen(ink);
  p.setFont(graph_font(text * 1.5, true));
  p.drawText(header, Qt::AlignRight | Qt::AlignVCenter, now_text);
  const int value_width = p.fontMetrics().horizontalAdvance(now_text);

  p.setPen(dial_colours().faint);
  p.setFont(graph_font(text, true));
  // The caption is worked out again only when its room changes, not with every value.
  const CaptionFor caption_for{header.width() - value_width - text / 2, window_, text};
  if (!(caption_for == caption_for_)) {
    const quantity::Row& row = quantity::row(key_);
    const QString caption =
        QString::fromUtf8(row.caption.data(), static_cast<qsizetype>(row.caption.size()));
    caption_ = header_caption(caption, window_label(window_), p.fontMetrics(), caption_for.room);
    caption_for_ = caption_for;
  }
  p.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, caption_);
}

namespace {

// A drawn part moved by less than this many pixels is not drawn again: the eye cannot tell, and a
// graph of a day would otherwise draw its whole plot again at every reading.
constexpr double unseen_move = 0.25;

// The plot worked out from its columns: where it stands, the values it runs over, where each
// column is drawn and where its labels stand. What the picture is drawn from, and what a new
// reading is held against.
struct PlotLayout {
  GraphUnit unit;
  double lo = std::numeric_limits<double>::max();
  double hi = std::numeric_limits<double>::lowest();
  PlotGeometry g{};
  Trace trace;
  std::vector<Label> labels;

  bool any() const { return lo <= hi; }
};

PlotLayout lay_out(std::span<const history::Column> columns, const GraphUnit& unit,
                   const QRect& plot, bool downward, int text, const LabelWidth& label_width,
                   std::vector<PlacedColumn>& placed) {
  PlotLayout layout;
  layout.unit = unit;
  place_columns(columns, unit, placed);
  for (const PlacedColumn& col : placed) {
    if (col.empty) continue;
    layout.lo = std::min(layout.lo, col.min);
    layout.hi = std::max(layout.hi, col.max);
  }
  if (!layout.any()) return layout;
  layout.g = {plot,
              unit.turns ? turning_scale(layout.lo, layout.hi, placed, unit)
                         : plain_scale(layout.lo, layout.hi),
              downward, static_cast<int>(placed.size())};
  layout.trace = trace(layout.g, placed);
  const Extremes extremes(layout.g, layout.lo, layout.hi, layout.unit, text);
  layout.labels = extremes.labels(label_width, layout.trace.drawn);
  return layout;
}

}  // namespace

bool HistoryGraph::PlotMarks::moved_from(const PlotMarks& drawn) const {
  if (any != drawn.any || wraps != drawn.wraps || label_texts != drawn.label_texts ||
      label_left != drawn.label_left || last_drawn != drawn.last_drawn) {
    return true;
  }
  if (!any) return false;
  // A value drawn before moves with the plot's scale by at most what its ends moved.
  const double scale_move = height *
                            std::max(std::abs(bottom - drawn.bottom), std::abs(top - drawn.top)) /
                            (top - bottom);
  double move = scale_move;
  for (std::size_t i = 0; i < mark_y.size(); ++i) {
    move = std::max(move, std::abs(mark_y[i] - drawn.mark_y[i]));
  }
  for (std::size_t i = 0; last_drawn && i < last_y.size(); ++i) {
    move = std::max(move, std::abs(last_y[i] - drawn.last_y[i]));
  }
  return move >= unseen_move;
}

double HistoryGraph::label_width(const QString& label) {
  const int text = text_pixels();
  if (text != label_widths_text_ || label_widths_.size() > 64) {
    label_widths_.clear();
    label_widths_text_ = text;
  }
  const auto known = label_widths_.constFind(label);
  if (known != label_widths_.constEnd()) return *known;
  const double width = QFontMetricsF(label_font(text), this).horizontalAdvance(label);
  label_widths_.insert(label, width);
  return width;
}

HistoryGraph::PlotMarks HistoryGraph::plot_marks() {
  const int text = text_pixels();
  const PlotLayout layout = lay_out(
      columns_, graph_unit(key_, units_), plot_rect(), defaults_.downward, text,
      [this](const QString& label) { return label_width(label); }, placed_);
  PlotMarks marks;
  if (!layout.any()) return marks;
  const PlotGeometry& g = layout.g;
  const Extremes extremes(g, layout.lo, layout.hi, layout.unit, text);
  marks.any = true;
  marks.bottom = g.scale.bottom;
  marks.top = g.scale.top;
  marks.height = g.plot.height();
  marks.wraps = g.scale.wraps;
  for (std::size_t i = 0; i < marks.mark_y.size(); ++i) {
    marks.mark_y[i] = g.y_of(extremes.values[i]);
  }
  for (const Label& label : layout.labels) {
    marks.label_texts.push_back(label.text);
    marks.label_left.push_back(label.box.left());
  }
  const PlacedColumn& last = placed_.back();
  marks.last_drawn = !last.empty;
  if (marks.last_drawn) {
    const double moved = layout.trace.moved.back();
    marks.last_y = {g.y_of(last.min + moved), g.y_of(last.mean + moved), g.y_of(last.max + moved)};
  }
  return marks;
}

// The plot's picture is drawn again only when what it shows changed; the header, which changes
// with every new value, is written over it at each repaint.
void HistoryGraph::paintEvent(QPaintEvent*) {
  if (size().isEmpty()) return;
  // The size, and so the columns, may have changed since the last look; a repaint of the header
  // alone leaves them as the last look found them.
  if (!columns_up_to_now() && plot_moved()) ++plot_changes_;
  const DialColours& c = dial_colours();
  const QColor ink = dimmed_ ? face_palette().dimmed_text : c.ink;
  const PlotFrom from{size(),       devicePixelRatioF(), units_,        window_,
                      c.face.rgb(), ink.rgb(),           c.faint.rgb(), plot_changes_};
  if (!(from == plot_from_) || plot_picture_.isNull()) {
    plot_from_ = from;
    draw_plot();
  }
  QPainter p(this);
  p.drawImage(QPoint(0, 0), plot_picture_);
  painted_header_ = current_text();
  paint_header(p, painted_header_, text_pixels(), ink);
}

void HistoryGraph::draw_plot() {
  const qreal ratio = devicePixelRatioF();
  if (plot_picture_.size() != size() * ratio) {
    plot_picture_ = QImage(size() * ratio, QImage::Format_RGB32);
  }
  plot_picture_.setDevicePixelRatio(ratio);
  drawn_marks_ = plot_marks();
  QPainter p(&plot_picture_);
  const DialColours& c = dial_colours();
  const QColor ink = dimmed_ ? face_palette().dimmed_text : c.ink;
  p.fillRect(rect(), c.face);
  const QRect plot = plot_rect();
  const int text = text_pixels();
  const Seconds span = columns_from_.span;
  const int count = static_cast<int>(columns_.size());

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

  const PlotLayout layout = lay_out(
      columns_, graph_unit(key_, units_), plot, defaults_.downward, text,
      [this](const QString& label) { return label_width(label); }, placed_);
  if (!layout.any()) return;
  const PlotGeometry& g = layout.g;
  const Extremes extremes(g, layout.lo, layout.hi, layout.unit, text);
  extremes.draw_lines(p);

  // The values: band and line, broken at each gap.
  p.setRenderHint(QPainter::Antialiasing);
  QColor band = ink;
  band.setAlpha(70);
  p.setPen(QPen(band, std::max(1.0, double(plot.width()) / count)));
  QPainterPath line;
  bool drawing = false;
  double moved = 0;  // the turns the line added to the placed means, to stay inside the plot
  for (int i = 0; i < count; ++i) {
    const PlacedColumn& col = placed_[static_cast<std::size_t>(i)];
    if (col.empty) {
      drawing = false;
      continue;
    }
    const double x = g.x_of(i);
    if (drawing) {
      join(line, g, x, col.mean + moved);
    } else {
      const QPointF at(x, g.y_of(col.mean + layout.trace.moved[static_cast<std::size_t>(i)]));
      line.moveTo(at);
      line.lineTo(at + QPointF(0.5, 0));  // a lone value still shows as a dot
    }
    moved = layout.trace.moved[static_cast<std::size_t>(i)];
    draw_band(p, g, x, col, moved);
    drawing = true;
  }
  p.setPen(QPen(ink, line_width(text), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(line);
  // The current value: a dot at the right end.
  if (!columns_.back().empty()) {
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    const double r = std::max(2.5, text / 3.0);
    p.drawEllipse(QPointF(g.x_of(count - 1), g.y_of(placed_.back().mean + moved)), r, r);
  }
  p.setFont(label_font(text));
  Extremes::draw_labels(p, layout.labels);
}

}  // namespace pelorix
