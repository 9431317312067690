// The values each quantity can take (its row's range): a value outside them is a fault on the way,
// not a measurement, and no read-out shows it.
#pragma once

#include <cmath>

#include "nmea/readings.h"
#include "quantity/quantity.h"

namespace pelorix::nmea {

using Range = quantity::Range;

constexpr const Range& range_of(Quantity q) {
  return quantity::row(q).range;
}

// Whether `value` is finite and inside the range of `q`.
inline bool in_range(Quantity q, double value) {
  const Range& r = range_of(q);
  return std::isfinite(value) && value >= r.lowest - r.slack && value <= r.highest + r.slack;
}

}  // namespace pelorix::nmea
