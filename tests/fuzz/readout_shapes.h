// What a read-out may look like: one of the recipes' shapes or the placeholder, nothing else.
#pragma once

#include <regex>
#include <string>

#include "display/readout_table.h"

namespace pelorix::fuzz {

// Checks one write; `line` is the sentence it came from, `units` the units it was shown in.
// Returns an explanation, or "" if fine.
inline std::string check_write(const ReadoutWrite& w, std::string_view line,
                               const nmea::UnitChoice& units = {}) {
  if (w.text == "- - - - -") return "";
  if (w.text.find("inf") != std::string::npos || w.text.find("nan") != std::string::npos) {
    return "non-finite value shown";
  }
  // Letters are any byte as received, a line feed included (a lone LF is part of a line).
  // Numbers: an optional minus, digits, the separator ("." or "," in the targets) and decimals.
  // Positions: the degrees keep their field's width (two for latitude, three for longitude).
  static const std::regex latitude(
      "^(\\d{2})\xC2\xB0 (-?\\d{2,}[.,]\\d{2})' ([\\s\\S]|[\xC2\xC3][\\s\\S])?$");
  static const std::regex longitude(
      "^(\\d{3})\xC2\xB0 (-?\\d{2,}[.,]\\d{2})' ([\\s\\S]|[\xC2\xC3][\\s\\S])?$");
  static const std::regex course("^-?\\d+[.,]\\d\xC2\xB0$");
  static const std::regex speed("^-?\\d+[.,]\\d (Kn|km/h|m/s)$");
  static const std::regex depth("^-?\\d+[.,]\\d (Mtr|ft|fm)\\.$");
  static const std::regex temperature("^-?\\d+[.,]\\d\xC2\xB0 ([\\s\\S]|[\xC2\xC3][\\s\\S])?$");
  static const std::regex wind("^(>> -?\\d{3,}\xC2\xB0|-?\\d{3,}\xC2\xB0 <<)$");
  const std::regex* shape = nullptr;
  switch (w.page) {
    case position_page:
      shape = w.box == Box::upper ? &latitude : &longitude;
      break;
    case course_page:
      shape = w.box == Box::upper ? &course : &speed;
      break;
    case wind_page:
      shape = w.box == Box::upper ? &wind : &speed;
      break;
    case depth_page:
      shape = w.box == Box::upper ? &depth : &temperature;
      break;
    default:
      return "write to page " + std::to_string(w.page);
  }
  std::smatch parts;
  if (!std::regex_match(w.text, parts, *shape)) return "unexpected shape: " + w.text;
  const bool position = shape == &latitude || shape == &longitude;
  // No place lies beyond 90 degrees of latitude or 180 of longitude: such a text is no position.
  if (position) {
    const int highest = shape == &latitude ? 90 : 180;
    const int degrees = std::stoi(parts[1].str());
    const bool zero_minutes = parts[2].str().find_first_of("123456789") == std::string::npos;
    if (degrees > highest || (degrees == highest && !zero_minutes)) {
      return "position beyond its range: " + w.text;
    }
  }
  // A letter shown after a position or temperature must stand in the line, unless it names the
  // unit a temperature was converted into.
  if (position || shape == &temperature) {
    const auto space = w.text.rfind(' ');
    const std::string letter = w.text.substr(space + 1);
    const bool converted = shape == &temperature &&
                           units.temperature != nmea::TemperatureUnit::as_sent &&
                           (letter == "C" || letter == "F");
    if (letter.size() == 1 && !converted && line.find(letter[0]) == std::string_view::npos) {
      return "letter from outside the line: " + w.text;
    }
  }
  return "";
}

}  // namespace pelorix::fuzz
