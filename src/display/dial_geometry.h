// Where a dial puts things: angles clockwise from the top of the dial, radii as fractions of its
// ring, so that the drawing and its tests agree on one picture at any size.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <algorithm>
#include <cmath>

namespace pelorix {

// The largest circle that fits `area`, a pixel in from its edges.
struct DialFrame {
  QPointF centre;
  double radius = 0;

  static DialFrame fitting(const QRectF& area) {
    return {area.center(), std::max(1.0, std::min(area.width(), area.height()) / 2 - 1)};
  }
  // The point at `degrees` clockwise from the top and `fraction` of the radius out.
  QPointF at(double degrees, double fraction) const {
    const double a = degrees * 3.141592653589793 / 180;
    return centre + QPointF(std::sin(a), -std::cos(a)) * (radius * fraction);
  }
};

// A needle reaches from these fractions of the radius out to its tip, so that the speeds in the
// middle stay readable under it.
inline constexpr double needle_base = 0.45;
inline constexpr double needle_tip = 0.97;

// The dials' colours beyond the face's own: by day red for port and green for starboard, as on a
// boat's lights; at night both red, told apart by their pattern, never brighter in green or blue
// than the rest of the night face.
struct DialColours {
  QColor face;   // behind the dial
  QColor ink;    // needles, figures, the ring
  QColor faint;  // minor ticks, labels
  QColor port;   // close-hauled sector to port
  QColor starboard;
  Qt::BrushStyle starboard_pattern;  // at night a pattern tells it from port
};
const DialColours& dial_colours();

}  // namespace pelorix
