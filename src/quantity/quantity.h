// The quantities Pelorix measures, one row each: its names, what it measures, where a Signal K
// server keeps it, how long a reading of it stays fresh and how its read-out reads. The decoder,
// the Signal K reader, the data monitor, the read-outs and the boat state all read these rows, so
// that a new quantity is a row here plus the code that measures it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "quantity/units.h"

namespace pelorix::nmea {
struct Reading;
struct UnitChoice;
}  // namespace pelorix::nmea

namespace pelorix::quantity {

enum class Key : std::uint8_t {
  depth,
  water_temperature,
  apparent_wind_angle,
  apparent_wind_speed,
  course_over_ground,
  speed_over_ground,
  latitude,
  longitude,
};

// The values a quantity can take, inclusive, in its read-out's unit and signed: negative is to
// port for the wind, south and west for a position. A value outside them is a fault on the way,
// not a measurement, and no read-out shows it. `slack` is how far past a bound a value may lie and
// still be taken: a server that rounds π to 3.1416 sends a wind from astern as 180.0004°, which
// the read-out's tenth of a degree shows as 180 all the same.
struct Range {
  double lowest;
  double highest;
  double slack = 0;
};

// A recipe turns a reading into its read-out text in the user's units (dp: the user's decimal
// point). Recipes live in quantity/recipes.cpp.
using Recipe = void (*)(std::string& out, const nmea::Reading& r, const nmea::UnitChoice& units,
                        std::string_view dp);

void depth_text(std::string&, const nmea::Reading&, const nmea::UnitChoice&, std::string_view);
void water_temperature_text(std::string&, const nmea::Reading&, const nmea::UnitChoice&,
                            std::string_view);
void wind_angle_text(std::string&, const nmea::Reading&, const nmea::UnitChoice&, std::string_view);
void speed_text(std::string&, const nmea::Reading&, const nmea::UnitChoice&, std::string_view);
void course_text(std::string&, const nmea::Reading&, const nmea::UnitChoice&, std::string_view);
void latitude_text(std::string&, const nmea::Reading&, const nmea::UnitChoice&, std::string_view);
void longitude_text(std::string&, const nmea::Reading&, const nmea::UnitChoice&, std::string_view);

// Lifetime that a reading gives its quantity, in ticks of the one-second timer.
inline constexpr int lifetime = 10;

struct Row {
  Key key;
  std::string_view word;     // in files and tools: "water_temperature"
  std::string_view caption;  // under its read-out on the face
  Dimension dimension;
  // Where a Signal K server keeps it: the value's whole path, and the member of the object at the
  // subscribed path that holds it ("navigation.position" holds latitude and longitude).
  std::string_view signalk_path;
  std::string_view signalk_member;
  int lifetime;  // ticks a reading keeps it fresh
  // Values that arrive together share one freshness: the one `lives_with` names. A reading renews
  // it unless `renews` is false: a water temperature is shown only while depths keep coming,
  // and a wind speed from a Signal K server keeps its angle fresh as a VWR keeps both.
  Key lives_with;
  bool renews;
  Range range;
  Recipe recipe;
};

// Ranges: depth in metres (no sea is deeper than 11 km); water temperature in degrees Celsius
// (liquid water around a boat); wind angle in degrees, half a turn to either side; wind speed in
// knots, beyond the strongest gust ever measured; course in degrees, one turn; speed over ground
// in knots, beyond the water speed record; latitude and longitude in degrees.
// clang-format off
inline constexpr Row rows[] = {
    {Key::depth, "depth", "Depth", Dimension::length,
     "environment.depth.belowTransducer", "",
     lifetime, Key::depth, true, {0, 11000}, depth_text},
    {Key::water_temperature, "water_temperature", "Water Temp.", Dimension::temperature,
     "environment.water.temperature", "",
     lifetime, Key::depth, false, {-10, 50}, water_temperature_text},
    {Key::apparent_wind_angle, "apparent_wind_angle", "Apparent Wind Angle", Dimension::angle,
     "environment.wind.angleApparent", "",
     lifetime, Key::apparent_wind_angle, true, {-180, 180, 0.05}, wind_angle_text},
    {Key::apparent_wind_speed, "apparent_wind_speed", "Apparent Wind Speed", Dimension::speed,
     "environment.wind.speedApparent", "",
     lifetime, Key::apparent_wind_angle, true, {0, 300}, speed_text},
    {Key::course_over_ground, "course_over_ground", "COG", Dimension::angle,
     "navigation.courseOverGroundTrue", "",
     lifetime, Key::course_over_ground, true, {0, 360, 0.05}, course_text},
    {Key::speed_over_ground, "speed_over_ground", "SOG", Dimension::speed,
     "navigation.speedOverGround", "",
     lifetime, Key::course_over_ground, true, {0, 300}, speed_text},
    {Key::latitude, "latitude", "Latitude", Dimension::angle,
     "navigation.position.latitude", "latitude",
     lifetime, Key::latitude, true, {-90, 90}, latitude_text},
    {Key::longitude, "longitude", "Longitude", Dimension::angle,
     "navigation.position.longitude", "longitude",
     lifetime, Key::latitude, true, {-180, 180}, longitude_text},
};
// clang-format on
inline constexpr std::size_t count = std::size(rows);

constexpr const Row& row(Key key) {
  return rows[static_cast<std::size_t>(key)];
}

constexpr bool rows_follow_their_keys() {
  for (std::size_t i = 0; i < count; ++i) {
    if (static_cast<std::size_t>(rows[i].key) != i) return false;
  }
  return true;
}
static_assert(rows_follow_their_keys(), "one row per Key, in the enum's order");

// What a Signal K client subscribes to for the quantity: its path without the member.
constexpr std::string_view subscribed_path(const Row& r) {
  const std::string_view path = r.signalk_path;
  return r.signalk_member.empty() ? path
                                  : path.substr(0, path.size() - r.signalk_member.size() - 1);
}

// The distinct subscribed paths, in the rows' order.
constexpr std::size_t subscribed_path_count() {
  std::size_t n = 0;
  for (std::size_t i = 0; i < count; ++i) {
    bool seen = false;
    for (std::size_t j = 0; j < i; ++j)
      seen = seen || subscribed_path(rows[j]) == subscribed_path(rows[i]);
    if (!seen) ++n;
  }
  return n;
}

constexpr std::array<std::string_view, subscribed_path_count()> subscribed_paths() {
  std::array<std::string_view, subscribed_path_count()> paths{};
  std::size_t n = 0;
  for (const Row& r : rows) {
    bool seen = false;
    for (std::size_t j = 0; j < n; ++j) seen = seen || paths[j] == subscribed_path(r);
    if (!seen) paths[n++] = subscribed_path(r);
  }
  return paths;
}

}  // namespace pelorix::quantity
