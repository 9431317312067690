// The read-out recipes: a reading and the user's units in, the text its read-out shows out.
#include "nmea/calendar.h"
#include "nmea/format.h"
#include "nmea/readings.h"
#include "nmea/units.h"
#include "quantity/quantity.h"

namespace pelorix::quantity {

using nmea::Reading;
using nmea::UnitChoice;

void latitude_text(std::string& out, const Reading& r, const UnitChoice&, std::string_view dp) {
  nmea::append_position_text(out, r.degrees, "00", r.value, r.letter, dp);
}

void longitude_text(std::string& out, const Reading& r, const UnitChoice&, std::string_view dp) {
  nmea::append_position_text(out, r.degrees, "000", r.value, r.letter, dp);
}

void depth_text(std::string& out, const Reading& r, const UnitChoice& units, std::string_view dp) {
  if (units.depth == nmea::DepthUnit::as_sent) {
    nmea::append_depth_text(out, r.value, r.unit, dp);
  } else {
    const Unit unit = nmea::depth_unit(units.depth);
    nmea::append_depth_text(out, nmea::depth_in(r, unit), unit, dp);
  }
}

void water_temperature_text(std::string& out, const Reading& r, const UnitChoice& units,
                            std::string_view dp) {
  if (units.temperature == nmea::TemperatureUnit::as_sent) {
    nmea::append_water_temperature_text(out, r.value, r.letter, dp);
  } else {
    const nmea::Temperature t = nmea::temperature_in(r.value, r.letter, units.temperature);
    nmea::append_water_temperature_text(out, t.value, t.letter, dp);
  }
}

void wind_angle_text(std::string& out, const Reading& r, const UnitChoice&, std::string_view dp) {
  nmea::append_wind_angle_text(out, r.value, r.letter, dp);
}

// A speed in the user's unit, from whatever unit it came in (knots from most sentences).
void speed_text(std::string& out, const Reading& r, const UnitChoice& units, std::string_view dp) {
  const Unit unit = nmea::speed_unit(units.speed);
  // Most speeds come in the unit they show in: no conversion, no copy of the value.
  if (r.unit == unit) {
    nmea::append_speed_text(out, r.value, unit, dp);
  } else {
    nmea::append_speed_text(out, nmea::convert(r.value, r.unit, unit), unit, dp);
  }
}

void course_text(std::string& out, const Reading& r, const UnitChoice&, std::string_view dp) {
  nmea::append_course_text(out, r.value, dp);
}

}  // namespace pelorix::quantity

namespace pelorix::quantity {

namespace {

// One number in `unit` with the unit's suffix, or the placeholder.
void number_text(std::string& out, const std::optional<nmea::Decimal>& value,
                 std::string_view pattern, std::string_view suffix, std::string_view dp) {
  if (!value || !value->finite) {
    out += nmea::placeholder;
    return;
  }
  nmea::append_number(out, *value, pattern, dp);
  out += suffix;
}

std::optional<nmea::Decimal> size_of(std::optional<nmea::Decimal> value) {
  if (value) value->negative = false;
  return value;
}

void in_unit_text(std::string& out, const Reading& r, Unit unit, std::string_view pattern,
                  std::string_view dp) {
  number_text(out, nmea::convert(r.value, r.unit, unit), pattern, unit_row(unit).suffix, dp);
}

}  // namespace

void signed_angle_text(std::string& out, const Reading& r, const UnitChoice&, std::string_view dp) {
  number_text(out, r.value, "#0.0", nmea::degree_sign, dp);
}

// A deviation or variation: its size and E or W, as sent.
void east_west_text(std::string& out, const Reading& r, const UnitChoice&, std::string_view dp) {
  number_text(out, size_of(r.value), "#0.0", nmea::degree_sign, dp);
  if (r.value && r.value->finite && !r.letter.empty()) {
    out += ' ';
    nmea::append_latin1(out, r.letter);
  }
}

void distance_text(std::string& out, const Reading& r, const UnitChoice&, std::string_view dp) {
  in_unit_text(out, r, Unit::nautical_miles, "#0.00", dp);
}

// A cross-track error: its size and the side to steer to, positive to the left.
void steer_text(std::string& out, const Reading& r, const UnitChoice&, std::string_view dp) {
  const auto miles = nmea::convert(r.value, r.unit, Unit::nautical_miles);
  number_text(out, size_of(miles), "#0.00", unit_row(Unit::nautical_miles).suffix, dp);
  if (miles && miles->finite && !miles->is_zero()) out += miles->negative ? " R" : " L";
}

void pressure_text(std::string& out, const Reading& r, const UnitChoice&, std::string_view dp) {
  in_unit_text(out, r, Unit::hectopascals, "#0.0", dp);
}

void percent_text(std::string& out, const Reading& r, const UnitChoice&, std::string_view dp) {
  in_unit_text(out, r, Unit::percent, "#0", dp);
}

void turn_rate_text(std::string& out, const Reading& r, const UnitChoice&, std::string_view dp) {
  in_unit_text(out, r, Unit::degrees_per_minute, "#0", dp);
}

namespace {

void append_two_digits(std::string& out, long long n) {
  out += static_cast<char>('0' + n / 10 % 10);
  out += static_cast<char>('0' + n % 10);
}

}  // namespace

// "2026-12-14 03:20:05": the whole second, as a ship's clock shows UTC.
void date_time_text(std::string& out, const Reading& r, const UnitChoice&, std::string_view) {
  if (!r.value || !r.value->finite || r.value->negative) {
    out += nmea::placeholder;
    return;
  }
  const auto seconds = static_cast<long long>(r.value->to_double());
  const nmea::CivilDate date = nmea::civil_from_days(seconds / 86400);
  const long long time = seconds % 86400;
  append_two_digits(out, date.year / 100);
  append_two_digits(out, date.year);
  out += '-';
  append_two_digits(out, date.month);
  out += '-';
  append_two_digits(out, date.day);
  out += ' ';
  append_two_digits(out, time / 3600);
  out += ':';
  append_two_digits(out, time / 60 % 60);
  out += ':';
  append_two_digits(out, time % 60);
}

// A name as the sentence sent it.
void name_text(std::string& out, const Reading& r, const UnitChoice&, std::string_view) {
  if (r.text.empty()) {
    out += nmea::placeholder;
    return;
  }
  nmea::append_latin1(out, r.text);
}

// What a sailor looks for: that the boat has arrived. Not yet is a dash, a known "no", unlike the
// placeholder of no news at all.
void arrival_text(std::string& out, const Reading& r, const UnitChoice&, std::string_view) {
  if (!r.value || !r.value->finite) {
    out += nmea::placeholder;
    return;
  }
  out += r.value->is_zero() ? "\u2014" : "ARRIVED";
}

}  // namespace pelorix::quantity
