// The units a user may choose for the read-outs, and the exact conversions into them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "nmea/decimal.h"
#include "nmea/readings.h"
#include "quantity/units.h"

namespace pelorix::nmea {

// "as_sent" keeps what the instrument sent, as Pelorix has always shown it: a depth in metres, or
// in feet when the sounder sends no metres; a temperature with the sentence's own unit letter.
enum class DepthUnit : std::uint8_t { as_sent, metres, feet, fathoms };
enum class SpeedUnit : std::uint8_t { knots, kilometres_per_hour, metres_per_second };
enum class TemperatureUnit : std::uint8_t { as_sent, celsius, fahrenheit };

// Each choice is the index of its entry in its group of the unit table (quantity/units.h).
inline constexpr int depth_unit_count =
    static_cast<int>(quantity::choice_count(quantity::Dimension::length));
inline constexpr int speed_unit_count =
    static_cast<int>(quantity::choice_count(quantity::Dimension::speed));
inline constexpr int temperature_unit_count =
    static_cast<int>(quantity::choice_count(quantity::Dimension::temperature));
static_assert(static_cast<int>(DepthUnit::fathoms) + 1 == depth_unit_count);
static_assert(static_cast<int>(SpeedUnit::metres_per_second) + 1 == speed_unit_count);
static_assert(static_cast<int>(TemperatureUnit::fahrenheit) + 1 == temperature_unit_count);

// The user's choice; the defaults show every read-out exactly as it always was.
struct UnitChoice {
  DepthUnit depth = DepthUnit::as_sent;
  SpeedUnit speed = SpeedUnit::knots;
  TemperatureUnit temperature = TemperatureUnit::as_sent;

  bool operator==(const UnitChoice&) const = default;
};

// How many metres one of `unit` is; 0 for a unit that is no length.
constexpr double metres_in(Unit unit) {
  const quantity::UnitRow& row = quantity::unit_row(unit);
  return row.dimension == quantity::Dimension::length ? row.factor() : 0;
}

// `value` from one unit into another of the same dimension (none for two dimensions), through
// the fraction of the two factors: units of one denominator convert by their numerators alone
// (kn to km/h: 1852 / 1000). Units with an offset (temperatures) are not converted here.
std::optional<Decimal> convert(const std::optional<Decimal>& value, Unit from, Unit to);

// A reading's value in SI units (metres, metres a second, radians, kelvin, pascals, a ratio,
// radians a second, seconds since 1970), signed: negative to port, south and west. A position in
// decimal degrees, as Signal K keeps it. None when the reading has no usable number.
std::optional<double> value_in_si(const Reading& r);

// The unit a depth shows in for an explicit choice (Unit::none for as_sent), worked out at compile
// time: a read-out asks for it at every sentence.
template <quantity::Dimension dimension, std::size_t count>
inline constexpr std::array<Unit, count> choice_units = [] {
  std::array<Unit, count> units{};
  for (std::size_t i = 0; i < count; ++i) units[i] = quantity::choice_unit(dimension, i);
  return units;
}();
inline Unit depth_unit(DepthUnit choice) {
  return choice_units<quantity::Dimension::length, depth_unit_count>[static_cast<std::size_t>(
      choice)];
}
inline Unit speed_unit(SpeedUnit choice) {
  return choice_units<quantity::Dimension::speed, speed_unit_count>[static_cast<std::size_t>(
      choice)];
}

// A depth reading in `unit` (metres, feet or fathoms): the sentence's own field for that unit
// when it sent one, otherwise converted from the reading's value, otherwise from its other units.
// Absent when the sentence carried no depth at all.
std::optional<Decimal> depth_in(const Reading& depth, Unit unit);

// A speed in knots, in `unit` (knots, km/h or m/s).
std::optional<Decimal> speed_in(const std::optional<Decimal>& knots, Unit unit);

// A water temperature and the letter it shows with. Only the letters C and F are converted; a
// temperature with any other letter is shown as received, whatever the choice.
struct Temperature {
  std::optional<Decimal> value;
  std::string_view letter;
};
Temperature temperature_in(const std::optional<Decimal>& value, std::string_view letter,
                           TemperatureUnit choice);

}  // namespace pelorix::nmea
