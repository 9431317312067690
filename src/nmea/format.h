// The read-out texts: numbers rendered by digit patterns and glued to their units and signs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "nmea/decimal.h"
#include "nmea/readings.h"

namespace pelorix::nmea {

// What a value box shows when it has no current value.
inline constexpr std::string_view placeholder = "- - - - -";
inline constexpr std::string_view degree_sign = "\u00B0";

// Patterns: "0" a digit always written, "#" a digit written only when significant, "." the
// decimal point, written as decimal_point (the user's separator, UTF-8). Halves round away from
// zero, judged on the value's 15-significant-digit decimal form, so 0.15 gives 0.2 as a reader
// of the sentence expects. A value that rounds to zero has no minus sign. A non-finite value gives
// the placeholder: the display never shows "inf" or "nan".
void append_number(std::string& out, const Decimal& value, std::string_view pattern,
                   std::string_view decimal_point);

// Recipes. An absent number (std::nullopt) renders as the placeholder: a read-out must never
// present an unknown value as 0. Letters cut from a sentence (hemisphere, unit, side) are bytes
// as received (Latin-1) and come out as UTF-8. A position: minutes that round to 60.00 carry into
// the degrees unless they were 60 or more as received (then shown as received); a position beyond
// 90 degrees of latitude or 180 of longitude, as shown, renders as the placeholder.
void append_position_text(std::string& out, std::string_view degrees,
                          std::string_view degrees_pattern, const std::optional<Decimal>& minutes,
                          std::string_view hemisphere, std::string_view decimal_point);
void append_course_text(std::string& out, const std::optional<Decimal>& course,
                        std::string_view dp);
// A depth or a speed in `unit`, with its short form: " Mtr.", " ft.", " fm."; " Kn", " km/h",
// " m/s". Converting is not their business: the value comes in `unit`.
void append_speed_text(std::string& out, const std::optional<Decimal>& speed, Unit unit,
                       std::string_view dp);
void append_depth_text(std::string& out, const std::optional<Decimal>& depth, Unit unit,
                       std::string_view dp);
void append_water_temperature_text(std::string& out, const std::optional<Decimal>& temperature,
                                   std::string_view unit, std::string_view dp);
void append_wind_angle_text(std::string& out, const std::optional<Decimal>& angle,
                            std::string_view side, std::string_view dp);

// Bytes 0x80 to 0xFF become their two-byte UTF-8 form; ASCII passes unchanged.
void append_latin1(std::string& out, std::string_view latin1);

}  // namespace pelorix::nmea
