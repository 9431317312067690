// The values each quantity can take: a value outside them is a fault on the way, not a
// measurement, and no read-out shows it.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>

#include "nmea/readings.h"

namespace pelorix::nmea {

// Inclusive bounds, in the read-out's unit, signed: negative is to port for the wind, south and
// west for a position. `slack` is how far past a bound a value may lie and still be taken: a
// server that rounds π to 3.1416 sends a wind from astern as 180.0004°, which the read-out's
// tenth of a degree shows as 180 all the same.
struct Range {
  double lowest;
  double highest;
  double slack = 0;
};

// One row per Quantity, in its order.
inline constexpr std::array<Range, quantity_count> ranges = {{
    {0, 11000},         // depth, metres: no sea is deeper than 11 km
    {-10, 50},          // water temperature, degrees Celsius: liquid water around a boat
    {-180, 180, 0.05},  // apparent wind angle, degrees: half a turn to either side
    {0, 300},           // apparent wind speed, knots: beyond the strongest gust ever measured
    {0, 360, 0.05},     // course over ground, degrees: one turn
    {0, 300},           // speed over ground, knots: beyond the water speed record
    {-90, 90},          // latitude, degrees
    {-180, 180},        // longitude, degrees
}};

constexpr const Range& range_of(Quantity q) {
  return ranges[static_cast<std::size_t>(q)];
}

// Whether `value` is finite and inside the range of `q`.
inline bool in_range(Quantity q, double value) {
  const Range& r = range_of(q);
  return std::isfinite(value) && value >= r.lowest - r.slack && value <= r.highest + r.slack;
}

}  // namespace pelorix::nmea
