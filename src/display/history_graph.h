// A history graph of one quantity: its values over a window of 5 minutes to 24 hours, the
// minimum, maximum and current value marked, gaps left open, and a time axis counted back from
// now. A click steps to the next window.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <string_view>
#include <vector>

#include "history/history.h"
#include "nmea/units.h"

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
  // A bearing from north (a course, a heading): its band may reach across north, 350° drawn as
  // -10° beside 10°, and its labels read as a compass does.
  bool bearing = false;

  // A shown value as its label writes it.
  double label(double shown) const;
};
GraphUnit graph_unit(history::Key key, const nmea::UnitChoice& units);

class HistoryGraph : public QWidget {
  Q_OBJECT

 public:
  HistoryGraph(history::Key key, QWidget* parent = nullptr);

  void set_window(history::Seconds window);
  history::Seconds window() const { return window_; }
  void set_dimmed(bool dimmed);

  // Looks at the history as of `now`: repaints when a column of the plot has passed or the
  // current value changed, not at every reading.
  void follow(const history::History* history, history::Seconds now, const nmea::UnitChoice& units);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int text_pixels() const;
  QRect plot_rect() const;
  history::Seconds seconds_per_column() const;

  history::Key key_;
  GraphDefaults defaults_;
  history::Seconds window_;
  const history::History* history_ = nullptr;
  history::Seconds now_ = 0;
  nmea::UnitChoice units_;
  history::Seconds painted_column_ = -1;
  float painted_current_ = history::no_value;
  bool dimmed_ = false;
  std::vector<history::Column> columns_;  // kept, so that a repaint allocates nothing
};

}  // namespace pelorix
