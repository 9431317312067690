// The plot is one column a pixel: each column's minimum to maximum as a band, its mean as the
// line, so that a gust or a shoal between two pixels still shows.
#include "display/history_graph.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "display/dial_geometry.h"
#include "display/instrument_face.h"
#include "display/night_mode.h"

namespace pelorix {

namespace {

using history::Seconds;
using quantity::Dimension;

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
  const QString suffix = QString::fromUtf8(row.monitor_suffix.data(),
                                           static_cast<qsizetype>(row.monitor_suffix.size()));
  const quantity::Row& quantity_row = quantity::row(key);
  const bool bearing = quantity_row.dimension == Dimension::angle && quantity_row.range.lowest >= 0;
  return {1 / row.factor(), -row.offset / row.factor(), suffix.trimmed(), 1, bearing};
}

double GraphUnit::label(double shown) const {
  if (!bearing) return shown;
  const double turned = std::fmod(shown, 360.0);
  return turned < 0 ? turned + 360.0 : turned + 0.0;  // never "-0"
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
  const float current = history ? history->at(key_, now) : history::no_value;
  const Seconds column = now / seconds_per_column();
  const bool same_current =
      current == painted_current_ || (std::isnan(current) && std::isnan(painted_current_));
  if (column == painted_column_ && same_current && units == units_) return;
  units_ = units;
  update();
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
  painted_current_ = history_ ? history_->at(key_, now_) : history::no_value;

  const GraphUnit unit = graph_unit(key_, units_);
  auto shown = [&](float si) { return si * unit.per_si + unit.offset; };
  double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
  for (const history::Column& col : columns_) {
    if (col.empty()) continue;
    lo = std::min(lo, shown(col.min));
    hi = std::max(hi, shown(col.max));
  }
  const bool any = lo <= hi;
  const history::Column& last = columns_.back();

  // The caption, the window and the current value.
  p.setPen(c.faint);
  p.setFont(graph_font(text, true));
  const QString caption =
      QString::fromUtf8(quantity::row(key_).caption.data(),
                        static_cast<qsizetype>(quantity::row(key_).caption.size()));
  const QRect header(4, 0, width() - 9, text * 2);
  p.drawText(header, Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("%1 · %2").arg(caption, window_label(window_)));
  p.setPen(ink);
  p.setFont(graph_font(text * 1.5, true));
  const QString now_text =
      last.empty()
          ? QStringLiteral("---")
          : QStringLiteral("%1 %2").arg(shown(last.mean), 0, 'f', unit.decimals).arg(unit.suffix);
  p.drawText(header, Qt::AlignRight | Qt::AlignVCenter, now_text);

  // The time axis: a tick and a label each step back from now.
  p.setPen(QPen(c.faint, 1));
  p.drawLine(plot.bottomLeft(), plot.bottomRight());
  p.setFont(graph_font(text * 0.9, false));
  const Seconds step =
      std::find_if(std::begin(axis_steps), std::end(axis_steps), [&](const AxisStep& s) {
        return window_ <= s.window_up_to;
      })->step;
  const double px_per_second = double(plot.width()) / double(span * count);
  for (Seconds back = 0; back <= window_; back += step) {
    const int x = plot.right() - static_cast<int>(std::lround(back * px_per_second));
    p.drawLine(x, plot.bottom(), x, plot.bottom() + 3);
    const Qt::Alignment align = back == 0         ? Qt::AlignRight
                                : back == window_ ? Qt::AlignLeft
                                                  : Qt::AlignHCenter;
    const int w = text * 6;
    const int left = align == Qt::AlignRight ? x - w : align == Qt::AlignLeft ? x : x - w / 2;
    p.drawText(QRect(left, plot.bottom() + 3, w, text + 2), align | Qt::AlignTop, back_label(back));
  }
  if (!any) return;

  // Values to pixels: a little room above and below, and some height for a steady value.
  const double pad = std::max((hi - lo) * 0.08, std::max(0.05 * std::abs(hi), 0.1));
  const double top = hi + pad, bottom = std::max(lo - pad, lo >= 0 ? 0.0 : lo - pad);
  auto y_of = [&](double v) {
    const double t = (v - bottom) / (top - bottom);
    return defaults_.downward ? plot.top() + t * plot.height() : plot.bottom() - t * plot.height();
  };
  auto x_of = [&](int i) { return plot.left() + (i + 0.5) * plot.width() / count; };

  // Minimum and maximum: dashed lines with their values.
  p.setFont(graph_font(text * 0.9, true));
  for (const auto& [value, label] : {std::pair{hi, "max"}, std::pair{lo, "min"}}) {
    const double y = y_of(value);
    p.setPen(QPen(c.faint, 1, Qt::DashLine));
    p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    p.setPen(c.faint);
    // Inside the plot: below the line at its top, above it at its bottom.
    const bool above = (value == hi) == defaults_.downward;
    const QRectF box(plot.left() + 2, above ? y - text - 1 : y + 1, text * 8, text);
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("%1 %2")
                   .arg(QLatin1String(label))
                   .arg(unit.label(value), 0, 'f', unit.decimals));
  }

  // The values: band and line, broken at each gap.
  p.setRenderHint(QPainter::Antialiasing);
  QColor band = ink;
  band.setAlpha(70);
  QPainterPath line;
  bool drawing = false;
  for (int i = 0; i < count; ++i) {
    const history::Column& col = columns_[static_cast<std::size_t>(i)];
    if (col.empty()) {
      drawing = false;
      continue;
    }
    const double x = x_of(i);
    if (col.max > col.min) {
      p.setPen(QPen(band, std::max(1.0, double(plot.width()) / count)));
      p.drawLine(QPointF(x, y_of(shown(col.min))), QPointF(x, y_of(shown(col.max))));
    }
    const QPointF at(x, y_of(shown(col.mean)));
    if (drawing) {
      line.lineTo(at);
    } else {
      line.moveTo(at);
      line.lineTo(at + QPointF(0.5, 0));  // a lone value still shows as a dot
    }
    drawing = true;
  }
  p.setPen(QPen(ink, std::max(1.5, text / 7.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(line);
  // The current value: a dot at the right end.
  if (!last.empty()) {
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    const double r = std::max(2.5, text / 3.0);
    p.drawEllipse(QPointF(x_of(count - 1), y_of(shown(last.mean))), r, r);
  }
}

}  // namespace pelorix
