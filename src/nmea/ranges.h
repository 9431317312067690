// The values each quantity can take (its row's range): a value outside them is a fault on the way,
// not a measurement, and no read-out shows it.
#pragma once

#include <cmath>

#include "nmea/readings.h"
#include "nmea/units.h"
#include "quantity/quantity.h"

namespace pelorix::nmea {

using Range = quantity::Range;

constexpr const Range& range_of(Quantity q) {
  return quantity::ranges[static_cast<std::size_t>(q)];
}

// Whether `value` is finite and inside the range of `q`.
inline bool in_range(Quantity q, double value) {
  const Range& r = range_of(q);
  return std::isfinite(value) && value >= r.lowest - r.slack && value <= r.highest + r.slack;
}

// Whether a reading's value lies inside its quantity's range, judged in the range's unit (a
// position in decimal degrees). A reading without a number has nothing out of range.
inline bool in_range(const Reading& r) {
  const std::optional<double> si = value_in_si(r);
  if (!si) return true;
  if (!r.degrees.empty()) return in_range(r.quantity, *si);
  const quantity::UnitRow& unit = quantity::unit_row(
      quantity::range_unit(quantity::dimensions[static_cast<std::size_t>(r.quantity)]));
  return in_range(r.quantity, (*si - unit.offset) / unit.factor());
}

}  // namespace pelorix::nmea
