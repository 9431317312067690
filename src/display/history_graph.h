// A history graph of one quantity: its values over a window of 5 minutes to 24 hours, the
// minimum, maximum and current value marked, gaps left open, and a time axis counted back from
// now. A click steps to the next window.
#pragma once

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "history/history.h"
#include "nmea/units.h"

class QFontMetrics;
class QPainter;

namespace pelorix {

// The windows a graph offers, shortest first.
inline constexpr std::array<history::Seconds, 8> graph_windows = {
    5 * 60, 15 * 60, 30 * 60, 3600, 3 * 3600, 6 * 3600, 12 * 3600, 24 * 3600};

// A graph's window before the user picks one, and whether deeper is drawn lower, by the
// quantity's Signal K path.
struct GraphDefaults {
  history::Seconds window;
  bool downward;  // depth: the seabed's profile, deeper further down
};
GraphDefaults graph_defaults(std::string_view signalk_path);

// How a graph writes a quantity's SI values: in the user's unit for it.
struct GraphUnit {
  double per_si = 1;  // shown = si * per_si + offset
  double offset = 0;
  QString suffix;
  int decimals = 1;
  // An angle that goes all the way round (a course, a heading, a wind angle): values a turn
  // apart are one direction, so that its graph joins the columns the short way round, 350° drawn
  // as -10° beside 10°, and wraps at the plot's edges once the values span more than a turn.
  bool turns = false;
  // A turning angle counted from north, 0 to 360 (a course, a heading): its labels read as a
  // compass does. Any other turning angle (a wind angle) is labelled in -180 to 180, port
  // negative.
  bool bearing = false;

  // A shown value as its label writes it.
  double label(double shown) const;
  // A shown value with its unit, a degree sign glued to its number ("9.8°", "14.3 °C", "6.6 kn").
  QString text(double shown) const;
};
GraphUnit graph_unit(history::Key key, const nmea::UnitChoice& units);

// What the header writes left of the current value within `room` pixels: the caption and the
// window ("Depth · 15 min"); where that is too long, the caption alone, which the time axis
// makes up for; where even that is too long, the caption cut short with "…".
QString header_caption(const QString& caption, const QString& window, const QFontMetrics& metrics,
                       int room);

// A column in shown values where the graph draws it: a turning angle's mean a whole number of
// turns from the history's, the one nearest the column drawn before it, and its band moved
// alongside.
struct PlacedColumn {
  double min = 0;
  double mean = 0;
  double max = 0;
  bool empty = true;
};

// A label of the time axis: how far back it stands and the pixels its text covers.
struct AxisLabel {
  history::Seconds back;
  int left;
  int right;
};
// Which of the time axis' labels are written, a step apart back from now over `window`, where
// `x_of` places a moment and `width_of` measures its label: "now" at the right end first, then
// the window's start at the left end, then each step between from the right, each only where it
// keeps `gap` pixels clear of those already written. A small graph then writes fewer labels,
// never two run together. The ticks stand at every step all the same.
template <typename XOf, typename WidthOf>
std::vector<AxisLabel> time_axis_labels(history::Seconds window, history::Seconds step, XOf x_of,
                                        WidthOf width_of, int gap) {
  auto label = [&](history::Seconds back) {
    const int x = x_of(back), w = width_of(back);
    if (back == 0) return AxisLabel{back, x - w, x};
    if (back == window) return AxisLabel{back, x, x + w};
    return AxisLabel{back, x - w / 2, x - w / 2 + w};
  };
  std::vector<AxisLabel> written;
  auto write_if_clear = [&](const AxisLabel& l) {
    for (const AxisLabel& w : written) {
      if (l.left < w.right + gap && w.left < l.right + gap) return;
    }
    written.push_back(l);
  };
  write_if_clear(label(0));
  write_if_clear(label(window));
  for (history::Seconds back = step; back < window; back += step) write_if_clear(label(back));
  return written;
}

class HistoryGraph : public QWidget {
  Q_OBJECT

 public:
  HistoryGraph(history::Key key, QWidget* parent = nullptr);

  void set_window(history::Seconds window);
  history::Seconds window() const { return window_; }
  void set_dimmed(bool dimmed);
  // The value the header shows: the latest in the history, as the quantity's read-out shows it,
  // or "---" once that is older than the read-out's lifetime.
  QString current_text() const;

  // Looks at the history as of `now`: draws the plot again when a column has passed or the one
  // still filling moved what is drawn (plot_moved), repaints the header alone when the current
  // value's text changed, and nothing at a reading that changes neither; a graph not on show only
  // takes note. `loads` counts the times the history took in values from its file: the past the
  // columns were worked out from has changed, and they are worked out again.
  void follow(const history::History* history, history::Seconds now, const nmea::UnitChoice& units,
              std::uint64_t loads = 0);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int text_pixels() const;
  // The quantity's latest value in the history within its read-out's lifetime of now, in SI; NaN
  // if none. The header shows it, so a change of it, its expiry too, repaints the header.
  float latest_fresh() const;
  QRect header_rect() const;
  void paint_header(QPainter& p, const QString& now_text, int text, const QColor& ink);
  QRect plot_rect() const;
  history::Seconds seconds_per_column() const;
  std::size_t column_count(history::Seconds span) const;
  // Brings the columns up to now: those that have passed since, and the one still filling.
  enum class Refresh { none, last, all };
  Refresh refresh_columns();
  // Whether the columns were brought up to now_ at this size and window.
  bool columns_up_to_now() const;
  // Whether the plot's picture no longer shows the columns well enough: a column has passed, they
  // were worked out anew, or the one still filling moved a drawn part by a quarter of a pixel or
  // changed a label.
  bool plot_moved();
  // The plot, its axis and the face behind them, drawn into `plot_picture_`.
  void draw_plot();

  history::Key key_;
  GraphDefaults defaults_;
  history::Seconds window_;
  const history::History* history_ = nullptr;
  std::uint64_t loads_ = 0;
  history::Seconds now_ = 0;
  nmea::UnitChoice units_;
  bool dimmed_ = false;

  // The plot's columns stand at fixed times, each starting at a whole number of its spans since
  // 1970, the last one filling up to now: a column that has passed never changes, so that the
  // history is read once for it, and only the last one again at each reading.
  struct ColumnsFrom {
    const history::History* history = nullptr;
    std::uint64_t loads = 0;
    history::Seconds span = 0;
    history::Seconds last_start = 0;  // of the column still filling
    bool operator==(const ColumnsFrom&) const = default;
  };
  ColumnsFrom columns_from_;
  history::Seconds columns_now_ = 0;
  std::vector<history::Column> columns_;
  std::vector<PlacedColumn> placed_;  // kept, so that a look at the plot allocates less

  // Where the parts of the plot that a new reading can move were drawn, in pixels, and the texts
  // of its labels.
  struct PlotMarks {
    bool any = false;            // any value drawn
    double bottom = 0, top = 0;  // the values at the plot's bottom and top
    double height = 0;           // the plot's, in pixels
    bool wraps = false;
    std::array<double, 2> mark_y{};  // the maximum's and minimum's dashed lines
    QStringList label_texts;
    std::vector<double> label_left;  // the side each label stands on
    bool last_drawn = false;         // the column still filling holds values
    std::array<double, 3> last_y{};  // its band's ends and its line's point
    // Whether a picture drawn with `drawn` differs from one drawn now by a label, or by a part
    // moved a quarter of a pixel or more.
    bool moved_from(const PlotMarks& drawn) const;
  };
  PlotMarks plot_marks();
  // A label's width in pixels, measured once for each text: the plot is looked at with every
  // reading, and its labels seldom change.
  double label_width(const QString& label);
  QHash<QString, double> label_widths_;
  int label_widths_text_ = 0;  // the text size they were measured at

  // What the plot's picture was drawn from; a change of any of it draws it again.
  struct PlotFrom {
    QSize size;
    qreal pixel_ratio = 0;
    nmea::UnitChoice units;
    history::Seconds window = 0;
    QRgb face = 0;
    QRgb ink = 0;
    QRgb faint = 0;
    std::uint64_t plot_changes = 0;
    bool operator==(const PlotFrom&) const = default;
  };
  PlotFrom plot_from_;
  std::uint64_t plot_changes_ = 0;
  PlotMarks drawn_marks_;
  QImage plot_picture_;
  QString painted_header_;
  // The header's caption for the room left of the value, the window and the text size.
  struct CaptionFor {
    int room = -1;
    history::Seconds window = 0;
    int text = 0;
    bool operator==(const CaptionFor&) const = default;
  };
  CaptionFor caption_for_;
  QString caption_;
};

}  // namespace pelorix
