// Unit conversions: through a double, whose 15-significant-digit form (what Decimal keeps) is the
// exact decimal result for every value an instrument sends, so the recipes round it as they round
// a field's own digits.
#include "nmea/units.h"

namespace pelorix::nmea {

namespace {

using quantity::Dimension;
using quantity::UnitRow;

}  // namespace

std::optional<Decimal> convert(const std::optional<Decimal>& value, Unit from, Unit to) {
  const UnitRow& a = quantity::unit_row(from);
  const UnitRow& b = quantity::unit_row(to);
  if (!value || a.dimension != b.dimension || a.dimension == Dimension::none) return std::nullopt;
  if (from == to) return value;
  const double v = value->to_double();
  if (a.denominator == b.denominator) return Decimal(v * a.numerator / b.numerator);
  return Decimal(v * (a.numerator * b.denominator) / (a.denominator * b.numerator));
}

namespace {

// The sentence's own figure in `unit`, if it sent one.
std::optional<Decimal> sent_in(const Reading& r, Unit unit) {
  if (r.unit == unit && r.value) return r.value;
  for (const OtherUnit& other : r.other_units) {
    if (other.unit != unit) continue;
    if (auto number = other.number()) return number;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Decimal> depth_in(const Reading& depth, Unit unit) {
  if (auto own = sent_in(depth, unit)) return own;
  if (auto converted = convert(depth.value, depth.unit, unit)) return converted;
  for (const OtherUnit& other : depth.other_units) {
    if (auto converted = convert(other.number(), other.unit, unit)) return converted;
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

namespace {

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The letters that put a value to port, south or west.
bool negative_side(std::string_view letter) {
  return letter == "L" || letter == "S" || letter == "W";
}

}  // namespace

std::optional<double> value_in_si(const Reading& r) {
  if (!r.value || !r.value->finite) return std::nullopt;
  const Dimension dimension = quantity::dimensions[static_cast<std::size_t>(r.quantity)];
  // A temperature names its unit by a letter; every other reading by its unit.
  const Unit unit =
      dimension == Dimension::temperature ? quantity::unit_by_letter(dimension, r.letter) : r.unit;
  const UnitRow& row = quantity::unit_row(unit);
  if (row.dimension != dimension) return std::nullopt;
  double v = r.value->to_double();
  if (!r.degrees.empty()) {
    // A position: whole degrees as received and the value's minutes.
    if (!all_digits(r.degrees)) return std::nullopt;
    double whole = 0;
    for (char c : r.degrees) whole = whole * 10 + (c - '0');
    v = whole + v / 60;
  } else {
    v = v * row.factor() + row.offset;
  }
  return negative_side(r.letter) ? -v : v;
}

}  // namespace pelorix::nmea
