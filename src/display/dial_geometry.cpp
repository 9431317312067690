// The dials' colours, by day and by night.
#include "display/dial_geometry.h"

#include "display/night_mode.h"

namespace pelorix {

const DialColours& dial_colours() {
  static const DialColours day{QColor(255, 255, 255), QColor(0, 0, 0),   QColor(96, 96, 96),
                               QColor(208, 0, 0),     QColor(0, 150, 0), Qt::SolidPattern};
  static const DialColours night{QColor(0, 0, 0),   QColor(176, 0, 0), QColor(136, 0, 0),
                                 QColor(120, 0, 0), QColor(120, 0, 0), Qt::Dense4Pattern};
  // Day or night is chosen on every call, so each paint takes the current mode. Both sets are
  // built once and live until exit.
  return night_mode() ? night : day;
}

}  // namespace pelorix
