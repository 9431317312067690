// Unit conversions: through a double, whose 15-significant-digit form (what Decimal keeps) is the
// exact decimal result for every value an instrument sends, so the recipes round it as they round
// a field's own digits.
#include "nmea/units.h"

namespace pelorix::nmea {

namespace {

constexpr Unit depth_units[] = {Unit::none, Unit::metres, Unit::feet, Unit::fathoms};
constexpr Unit speed_units[] = {Unit::knots, Unit::kilometres_per_hour, Unit::metres_per_second};

std::optional<Decimal> convert(const std::optional<Decimal>& value, double factor_from,
                               double factor_to) {
  if (!value || factor_from == 0 || factor_to == 0) return std::nullopt;
  if (factor_from == factor_to) return value;
  return Decimal(value->to_double() * factor_from / factor_to);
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
  return depth_units[static_cast<int>(choice)];
}

Unit speed_unit(SpeedUnit choice) {
  return speed_units[static_cast<int>(choice)];
}

std::optional<Decimal> depth_in(const Reading& depth, Unit unit) {
  if (auto own = sent_in(depth, unit)) return own;
  if (auto converted = convert(depth.value, metres_in(depth.unit), metres_in(unit))) {
    return converted;
  }
  for (const OtherUnit& other : depth.other_units) {
    if (auto converted = convert(other.value, metres_in(other.unit), metres_in(unit))) {
      return converted;
    }
  }
  return std::nullopt;
}

std::optional<Decimal> speed_in(const std::optional<Decimal>& knots, Unit unit) {
  switch (unit) {
    case Unit::kilometres_per_hour:
      return convert(knots, metres_per_nautical_mile, 1000);
    case Unit::metres_per_second:
      return convert(knots, metres_per_nautical_mile, 3600);
    default:
      return knots;
  }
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
