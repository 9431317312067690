// Unit conversions: through a double, whose 15-significant-digit form (what Decimal keeps) is the
// exact decimal result for every value an instrument sends, so the recipes round it as they round
// a field's own digits.
#include "nmea/units.h"

namespace pelorix::nmea {

namespace {

using quantity::Dimension;
using quantity::UnitRow;

// `value` from one unit into another of the same dimension, through the fraction of the two
// factors: units of one denominator convert by their numerators alone (kn to km/h: 1852 / 1000).
std::optional<Decimal> convert(const std::optional<Decimal>& value, Unit from, Unit to) {
  const UnitRow& a = quantity::unit_row(from);
  const UnitRow& b = quantity::unit_row(to);
  if (!value || a.dimension != b.dimension || a.dimension == Dimension::none) return std::nullopt;
  if (from == to) return value;
  const double v = value->to_double();
  if (a.denominator == b.denominator) return Decimal(v * a.numerator / b.numerator);
  return Decimal(v * (a.numerator * b.denominator) / (a.denominator * b.numerator));
}

// The sentence's own figure in `unit`, if it sent one.
std::optional<Decimal> sent_in(const Reading& r, Unit unit) {
  if (r.unit == unit && r.value) return r.value;
  for (const OtherUnit& other : r.other_units) {
    if (other.unit == unit && other.value) return other.value;
  }
  return std::nullopt;
}

}  // namespace

Unit depth_unit(DepthUnit choice) {
  return quantity::choice_unit(Dimension::length, static_cast<std::size_t>(choice));
}

Unit speed_unit(SpeedUnit choice) {
  return quantity::choice_unit(Dimension::speed, static_cast<std::size_t>(choice));
}

std::optional<Decimal> depth_in(const Reading& depth, Unit unit) {
  if (auto own = sent_in(depth, unit)) return own;
  if (auto converted = convert(depth.value, depth.unit, unit)) return converted;
  for (const OtherUnit& other : depth.other_units) {
    if (auto converted = convert(other.value, other.unit, unit)) return converted;
  }
  return std::nullopt;
}

std::optional<Decimal> speed_in(const std::optional<Decimal>& knots, Unit unit) {
  return convert(knots, Unit::knots, unit);
}

Temperature temperature_in(const std::optional<Decimal>& value, std::string_view letter,
                           TemperatureUnit choice) {
  if (!value || !value->finite) return {value, letter};
  if (choice == TemperatureUnit::fahrenheit && letter == "C") {
    return {Decimal(value->to_double() * 9 / 5 + 32), "F"};
  }
  if (choice == TemperatureUnit::celsius && letter == "F") {
    return {Decimal((value->to_double() - 32) * 5 / 9), "C"};
  }
  return {value, letter};
}

}  // namespace pelorix::nmea
