// The units Pelorix reads and shows, one row each: what they measure, how they read on the face,
// in the menu, in the settings file and in the data monitor, and how big they are in SI units.
// Plain data, read at compile time by the decoder's and the settings' tables.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pelorix::quantity {

enum class Dimension : std::uint8_t {
  none,
  length,
  speed,
  angle,
  temperature,
  pressure,
  ratio,         // a fraction of a whole: relative humidity
  angular_rate,  // a rate of turn
  time,          // a moment: seconds since 1970-01-01 00:00 UTC
  text,          // a name as sent (a waypoint's id): no number at all
  flag,          // a yes or no: 1 yes, 0 no
};

// Whether the values of `dimension` are amounts on a scale, that a graph can plot and damping can
// steady: not a moment, a name or a yes or no.
constexpr bool is_amount(Dimension dimension) {
  return dimension != Dimension::none && dimension != Dimension::time &&
         dimension != Dimension::text && dimension != Dimension::flag;
}

// The unit a value arrived in or shows in. A water temperature arrives with its unit as a letter
// (Reading::letter), so celsius and fahrenheit name only what the user may choose.
enum class Unit : std::uint8_t {
  none,
  metres,
  feet,
  knots,
  degrees,
  fathoms,
  kilometres_per_hour,
  metres_per_second,
  celsius,
  fahrenheit,
  nautical_miles,
  kilometres,
  hectopascals,
  pascals,
  bars,
  inches_of_mercury,
  percent,
  degrees_per_minute,
  seconds,
  flag,  // 1 yes, 0 no
};

struct UnitRow {
  Unit key;
  Dimension dimension;
  std::string_view suffix;          // behind the number on a read-out (" Mtr.")
  std::string_view monitor_suffix;  // behind the number in the data monitor (" m")
  std::string_view menu_name;       // in the Units menu; empty: not offered there
  std::string_view word;            // in the settings file
  std::string_view letter;          // how a sentence names it, beside a number ("M", "C")
  // value in SI = value * numerator / denominator + offset (metres, metres a second, radians,
  // kelvin). A fraction, so that converting between two units of one denominator (knots and km/h
  // are both per 3600 s) multiplies and divides by whole numbers only.
  double numerator;
  double denominator = 1;
  double offset = 0;

  constexpr double factor() const { return numerator / denominator; }
};

inline constexpr double pi = 3.141592653589793;

// One row per Unit, in its order. The definitions are exact: 1 ft = 0.3048 m, 1 fathom = 6 ft,
// 1 kn = 1852 m an hour. A degree sign is glued to its number, so degrees have no suffix.
inline constexpr UnitRow unit_rows[] = {
    {Unit::none, Dimension::none, "", "", "", "", "", 0},
    {Unit::metres, Dimension::length, " Mtr.", " m", "Metres", "metres", "M", 1},
    {Unit::feet, Dimension::length, " ft.", " ft", "Feet", "feet", "f", 0.3048},
    {Unit::knots, Dimension::speed, " Kn", " kn", "Knots", "knots", "N", 1852, 3600},
    {Unit::degrees, Dimension::angle, "", "\u00B0", "", "degrees", "", pi, 180},
    {Unit::fathoms, Dimension::length, " fm.", " fathoms", "Fathoms", "fathoms", "F", 6 * 0.3048},
    {Unit::kilometres_per_hour, Dimension::speed, " km/h", " km/h", "km/h", "km_h", "K", 1000,
     3600},
    {Unit::metres_per_second, Dimension::speed, " m/s", " m/s", "m/s", "m_s", "M", 1},
    {Unit::celsius, Dimension::temperature, "\u00B0 C", "", "\u00B0C", "celsius", "C", 1, 1,
     273.15},
    {Unit::fahrenheit, Dimension::temperature, "\u00B0 F", "", "\u00B0F", "fahrenheit", "F", 5, 9,
     273.15 - 32 * 5.0 / 9},
    // Units that sentences send and the new read-outs show; none is offered in the Units menu.
    {Unit::nautical_miles, Dimension::length, " NM", " NM", "", "nautical_miles", "N", 1852},
    {Unit::kilometres, Dimension::length, " km", " km", "", "kilometres", "K", 1000},
    {Unit::hectopascals, Dimension::pressure, " hPa", " hPa", "", "hectopascals", "", 100},
    {Unit::pascals, Dimension::pressure, " Pa", " Pa", "", "pascals", "P", 1},
    {Unit::bars, Dimension::pressure, " bar", " bar", "", "bars", "B", 100000},
    // 1 inHg is the pressure of 25.4 mm of mercury at 0 °C: 3386.389 Pa.
    {Unit::inches_of_mercury, Dimension::pressure, " inHg", " inHg", "", "inches_of_mercury", "I",
     3386.389},
    {Unit::percent, Dimension::ratio, " %", " %", "", "percent", "P", 1, 100},
    {Unit::degrees_per_minute, Dimension::angular_rate, "°/min", "°/min", "", "degrees_per_minute",
     "", pi, 180 * 60},
    {Unit::seconds, Dimension::time, " s", " s", "", "seconds", "", 1},
    {Unit::flag, Dimension::flag, "", "", "", "flag", "", 1},
};
inline constexpr std::size_t unit_count = std::size(unit_rows);

constexpr const UnitRow& unit_row(Unit unit) {
  return unit_rows[static_cast<std::size_t>(unit)];
}

// The unit in which a quantity of `dimension` states its range (quantity.h) and its read-out
// normally shows.
constexpr Unit range_unit(Dimension dimension) {
  constexpr Unit units[] = {
      Unit::none,    Unit::metres,       Unit::knots,   Unit::degrees,
      Unit::celsius, Unit::hectopascals, Unit::percent, Unit::degrees_per_minute,
      Unit::seconds, Unit::none,         Unit::flag};
  return units[static_cast<std::size_t>(dimension)];
}

// The unit of `dimension` that a sentence names by `letter`; Unit::none for none.
constexpr Unit unit_by_letter(Dimension dimension, std::string_view letter) {
  for (const UnitRow& row : unit_rows) {
    if (row.dimension == dimension && row.letter == letter && !letter.empty()) return row.key;
  }
  return Unit::none;
}

constexpr bool unit_rows_follow_their_keys() {
  for (std::size_t i = 0; i < unit_count; ++i) {
    if (static_cast<std::size_t>(unit_rows[i].key) != i) return false;
  }
  return true;
}
static_assert(unit_rows_follow_their_keys(), "one row per Unit, in the enum's order");

// A group of the Units menu: the user's choice for one dimension. Its entries are "As sent" (where
// the read-out may keep the sentence's own unit) and then every unit of the dimension that has a
// menu name, in the table's order; the choice is kept as the entry's index.
struct ChoiceGroup {
  Dimension dimension;
  std::string_view title;  // the submenu's name
  bool as_sent;
};

inline constexpr ChoiceGroup choice_groups[] = {
    {Dimension::length, "Depth", true},
    {Dimension::speed, "Speed", false},
    {Dimension::temperature, "Temperature", true},
};

// "As sent" shows what the instrument sent, as Pelorix has always shown it.
inline constexpr std::string_view as_sent_menu_name = "As sent";
inline constexpr std::string_view as_sent_word = "as_sent";

constexpr const ChoiceGroup& choice_group(Dimension dimension) {
  for (const ChoiceGroup& group : choice_groups) {
    if (group.dimension == dimension) return group;
  }
  return choice_groups[0];  // never reached for a dimension the menu offers
}

constexpr std::size_t choice_count(Dimension dimension) {
  std::size_t n = choice_group(dimension).as_sent ? 1 : 0;
  for (const UnitRow& row : unit_rows) {
    if (row.dimension == dimension && !row.menu_name.empty()) ++n;
  }
  return n;
}

// The unit of the group's entry `index`; Unit::none for "As sent".
constexpr Unit choice_unit(Dimension dimension, std::size_t index) {
  if (choice_group(dimension).as_sent) {
    if (index == 0) return Unit::none;
    --index;
  }
  for (const UnitRow& row : unit_rows) {
    if (row.dimension != dimension || row.menu_name.empty()) continue;
    if (index-- == 0) return row.key;
  }
  return Unit::none;
}

// The entries' menu names and settings words, in the group's order.
template <Dimension dimension>
constexpr std::array<std::string_view, choice_count(dimension)> choice_menu_names() {
  std::array<std::string_view, choice_count(dimension)> names{};
  for (std::size_t i = 0; i < names.size(); ++i) {
    const Unit unit = choice_unit(dimension, i);
    names[i] = unit == Unit::none ? as_sent_menu_name : unit_row(unit).menu_name;
  }
  return names;
}

template <Dimension dimension>
constexpr std::array<std::string_view, choice_count(dimension)> choice_words() {
  std::array<std::string_view, choice_count(dimension)> words{};
  for (std::size_t i = 0; i < words.size(); ++i) {
    const Unit unit = choice_unit(dimension, i);
    words[i] = unit == Unit::none ? as_sent_word : unit_row(unit).word;
  }
  return words;
}

}  // namespace pelorix::quantity
