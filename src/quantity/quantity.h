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
  // What a modern instrument bus sends. None is on the default pages.
  true_wind_angle,
  true_wind_speed,
  wind_direction_true,
  wind_direction_magnetic,
  depth_below_surface,
  depth_below_keel,
  transducer_depth,
  transducer_to_keel,
  speed_through_water,
  heading_compass,
  heading_magnetic,
  heading_true,
  magnetic_deviation,
  magnetic_variation,
  course_over_ground_magnetic,
  log_total,
  log_trip,
  cross_track_error,
  waypoint_latitude,
  waypoint_longitude,
  waypoint_distance,
  waypoint_bearing_true,
  waypoint_bearing_magnetic,
  waypoint_closing_speed,
  waypoint_id,
  waypoint_arrived,
  track_bearing_true,
  track_bearing_magnetic,
  heading_to_steer_true,
  heading_to_steer_magnetic,
  date_time,
  air_temperature,
  air_pressure,
  relative_humidity,
  roll,
  pitch,
  current_set_true,
  current_set_magnetic,
  current_drift,
  rate_of_turn,
  rudder_angle,
  // worked out by Pelorix, sent by no instrument (model/derived.h)
  ground_wind_speed,
  ground_wind_direction,
  ground_wind_angle,
  velocity_made_good,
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
// The recipes of the quantities that no default page shows.
void signed_angle_text(std::string&, const nmea::Reading&, const nmea::UnitChoice&,
                       std::string_view);
void east_west_text(std::string&, const nmea::Reading&, const nmea::UnitChoice&, std::string_view);
void distance_text(std::string&, const nmea::Reading&, const nmea::UnitChoice&, std::string_view);
void steer_text(std::string&, const nmea::Reading&, const nmea::UnitChoice&, std::string_view);
void pressure_text(std::string&, const nmea::Reading&, const nmea::UnitChoice&, std::string_view);
void percent_text(std::string&, const nmea::Reading&, const nmea::UnitChoice&, std::string_view);
void turn_rate_text(std::string&, const nmea::Reading&, const nmea::UnitChoice&, std::string_view);
void date_time_text(std::string&, const nmea::Reading&, const nmea::UnitChoice&, std::string_view);
void name_text(std::string&, const nmea::Reading&, const nmea::UnitChoice&, std::string_view);
void arrival_text(std::string&, const nmea::Reading&, const nmea::UnitChoice&, std::string_view);

// A name a sentence sends (a waypoint's id) is Latin-1 text of 1 to `longest_name` characters,
// none of them a control character: anything else is no name, never shown cut or garbled. An RMB
// that keeps to NMEA 0183's 82 characters has room for about 17 beside its numbers.
inline constexpr std::size_t longest_name = 20;

constexpr bool is_name_character(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte >= 0x20 && byte < 0x7F) || byte >= 0xA0;
}

constexpr bool is_name(std::string_view text) {
  if (text.empty() || text.size() > longest_name) return false;
  for (char c : text) {
    if (!is_name_character(c)) return false;
  }
  return true;
}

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
// The rows below them state their ranges in their dimension's range unit (quantity/units.h):
// metres, knots, degrees, degrees Celsius, hectopascals, percent, degrees a minute, seconds. A
// depth below the keel may be a little negative (a sounder's noise over a shoal); a log reads to
// 999,999.9 NM; a cross-track error at most half the earth's girth; air temperatures and
// pressures beyond the records ever measured at the surface; a moment from 1980 to 2099. A
// waypoint's id is a name with no number to range; the arrival is 1 (arrived) or 0 (not yet).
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
    {Key::true_wind_angle, "true_wind_angle", "True Wind Angle", Dimension::angle,
     "environment.wind.angleTrueWater", "",
     lifetime, Key::true_wind_angle, true, {-180, 180, 0.05}, wind_angle_text},
    {Key::true_wind_speed, "true_wind_speed", "True Wind Speed", Dimension::speed,
     "environment.wind.speedTrue", "",
     lifetime, Key::true_wind_angle, true, {0, 300}, speed_text},
    {Key::wind_direction_true, "wind_direction_true", "True Wind Direction", Dimension::angle,
     "environment.wind.directionTrue", "",
     lifetime, Key::wind_direction_true, true, {0, 360, 0.05}, course_text},
    {Key::wind_direction_magnetic, "wind_direction_magnetic", "Magnetic Wind Direction",
     Dimension::angle, "environment.wind.directionMagnetic", "",
     lifetime, Key::wind_direction_magnetic, true, {0, 360, 0.05}, course_text},
    {Key::depth_below_surface, "depth_below_surface", "Depth below Surface", Dimension::length,
     "environment.depth.belowSurface", "",
     lifetime, Key::depth_below_surface, true, {0, 11000}, depth_text},
    {Key::depth_below_keel, "depth_below_keel", "Depth below Keel", Dimension::length,
     "environment.depth.belowKeel", "",
     lifetime, Key::depth_below_keel, true, {-100, 11000}, depth_text},
    {Key::transducer_depth, "transducer_depth", "Transducer Depth", Dimension::length,
     "environment.depth.surfaceToTransducer", "",
     lifetime, Key::transducer_depth, true, {0, 100}, depth_text},
    {Key::transducer_to_keel, "transducer_to_keel", "Transducer to Keel", Dimension::length,
     "environment.depth.transducerToKeel", "",
     lifetime, Key::transducer_to_keel, true, {0, 100}, depth_text},
    {Key::speed_through_water, "speed_through_water", "STW", Dimension::speed,
     "navigation.speedThroughWater", "",
     lifetime, Key::speed_through_water, true, {0, 300}, speed_text},
    {Key::heading_compass, "heading_compass", "Compass Heading", Dimension::angle,
     "navigation.headingCompass", "",
     lifetime, Key::heading_compass, true, {0, 360, 0.05}, course_text},
    {Key::heading_magnetic, "heading_magnetic", "Magnetic Heading", Dimension::angle,
     "navigation.headingMagnetic", "",
     lifetime, Key::heading_magnetic, true, {0, 360, 0.05}, course_text},
    {Key::heading_true, "heading_true", "True Heading", Dimension::angle,
     "navigation.headingTrue", "",
     lifetime, Key::heading_true, true, {0, 360, 0.05}, course_text},
    {Key::magnetic_deviation, "magnetic_deviation", "Deviation", Dimension::angle,
     "navigation.magneticDeviation", "",
     lifetime, Key::magnetic_deviation, true, {-180, 180}, east_west_text},
    {Key::magnetic_variation, "magnetic_variation", "Variation", Dimension::angle,
     "navigation.magneticVariation", "",
     lifetime, Key::magnetic_variation, true, {-180, 180}, east_west_text},
    {Key::course_over_ground_magnetic, "course_over_ground_magnetic", "COG Magnetic",
     Dimension::angle, "navigation.courseOverGroundMagnetic", "",
     lifetime, Key::course_over_ground_magnetic, true, {0, 360, 0.05}, course_text},
    {Key::log_total, "log_total", "Log", Dimension::length,
     "navigation.log", "",
     lifetime, Key::log_total, true, {0, 1852e6}, distance_text},
    {Key::log_trip, "log_trip", "Trip", Dimension::length,
     "navigation.trip.log", "",
     lifetime, Key::log_total, true, {0, 1852e6}, distance_text},
    {Key::cross_track_error, "cross_track_error", "XTE", Dimension::length,
     "navigation.courseRhumbline.crossTrackError", "",
     lifetime, Key::cross_track_error, true, {-20004e3, 20004e3}, steer_text},
    {Key::waypoint_latitude, "waypoint_latitude", "Waypoint Latitude", Dimension::angle,
     "navigation.courseRhumbline.nextPoint.position.latitude", "latitude",
     lifetime, Key::waypoint_latitude, true, {-90, 90}, latitude_text},
    {Key::waypoint_longitude, "waypoint_longitude", "Waypoint Longitude", Dimension::angle,
     "navigation.courseRhumbline.nextPoint.position.longitude", "longitude",
     lifetime, Key::waypoint_latitude, true, {-180, 180}, longitude_text},
    {Key::waypoint_distance, "waypoint_distance", "Range to Waypoint", Dimension::length,
     "navigation.courseRhumbline.nextPoint.distance", "",
     lifetime, Key::waypoint_distance, true, {0, 20004e3}, distance_text},
    // The bearing from the boat to the next waypoint, whichever sentence sends it (RMB, BWR, BWC,
    // APB's field 11): one quantity, one read-out.
    {Key::waypoint_bearing_true, "waypoint_bearing_true", "Bearing to Waypoint", Dimension::angle,
     "navigation.courseRhumbline.nextPoint.bearingTrue", "",
     lifetime, Key::waypoint_bearing_true, true, {0, 360, 0.05}, course_text},
    {Key::waypoint_bearing_magnetic, "waypoint_bearing_magnetic", "Bearing to Waypoint Magnetic",
     Dimension::angle, "navigation.courseRhumbline.nextPoint.bearingMagnetic", "",
     lifetime, Key::waypoint_bearing_magnetic, true, {0, 360, 0.05}, course_text},
    {Key::waypoint_closing_speed, "waypoint_closing_speed", "Speed to Waypoint", Dimension::speed,
     "navigation.courseRhumbline.nextPoint.velocityMadeGood", "",
     lifetime, Key::waypoint_closing_speed, true, {-300, 300}, speed_text},
    // The Signal K schema names neither of the next two. Its project's NMEA 0183 parser keeps
    // APB's destination id at nextPoint.ID and APB's arrival circle as the notification
    // arrivalCircleEntered (an alarm, or null when not entered); Pelorix uses the same paths.
    {Key::waypoint_id, "waypoint_id", "Waypoint", Dimension::text,
     "navigation.courseRhumbline.nextPoint.ID", "",
     lifetime, Key::waypoint_id, true, {0, 0}, name_text},
    {Key::waypoint_arrived, "waypoint_arrived", "Arrived", Dimension::flag,
     "notifications.arrivalCircleEntered", "",
     lifetime, Key::waypoint_arrived, true, {0, 1}, arrival_text},
    // The bearing of the leg, from the origin to the destination (APB's field 8).
    {Key::track_bearing_true, "track_bearing_true", "Track Bearing", Dimension::angle,
     "navigation.courseRhumbline.bearingTrackTrue", "",
     lifetime, Key::track_bearing_true, true, {0, 360, 0.05}, course_text},
    {Key::track_bearing_magnetic, "track_bearing_magnetic", "Track Bearing Magnetic",
     Dimension::angle, "navigation.courseRhumbline.bearingTrackMagnetic", "",
     lifetime, Key::track_bearing_magnetic, true, {0, 360, 0.05}, course_text},
    {Key::heading_to_steer_true, "heading_to_steer_true", "Heading to Steer", Dimension::angle,
     "steering.autopilot.target.headingTrue", "",
     lifetime, Key::heading_to_steer_true, true, {0, 360, 0.05}, course_text},
    {Key::heading_to_steer_magnetic, "heading_to_steer_magnetic", "Heading to Steer Magnetic",
     Dimension::angle, "steering.autopilot.target.headingMagnetic", "",
     lifetime, Key::heading_to_steer_magnetic, true, {0, 360, 0.05}, course_text},
    {Key::date_time, "date_time", "UTC", Dimension::time,
     "navigation.datetime", "",
     lifetime, Key::date_time, true, {315532800, 4102444800}, date_time_text},
    {Key::air_temperature, "air_temperature", "Air Temp.", Dimension::temperature,
     "environment.outside.temperature", "",
     lifetime, Key::air_temperature, true, {-90, 60}, water_temperature_text},
    {Key::air_pressure, "air_pressure", "Pressure", Dimension::pressure,
     "environment.outside.pressure", "",
     lifetime, Key::air_pressure, true, {850, 1090}, pressure_text},
    {Key::relative_humidity, "relative_humidity", "Humidity", Dimension::ratio,
     "environment.outside.relativeHumidity", "",
     lifetime, Key::relative_humidity, true, {0, 100}, percent_text},
    {Key::roll, "roll", "Heel", Dimension::angle,
     "navigation.attitude.roll", "roll",
     lifetime, Key::roll, true, {-180, 180}, signed_angle_text},
    {Key::pitch, "pitch", "Pitch", Dimension::angle,
     "navigation.attitude.pitch", "pitch",
     lifetime, Key::pitch, true, {-90, 90}, signed_angle_text},
    {Key::current_set_true, "current_set_true", "Current Set", Dimension::angle,
     "environment.current.setTrue", "setTrue",
     lifetime, Key::current_set_true, true, {0, 360, 0.05}, course_text},
    {Key::current_set_magnetic, "current_set_magnetic", "Current Set Magnetic", Dimension::angle,
     "environment.current.setMagnetic", "setMagnetic",
     lifetime, Key::current_set_magnetic, true, {0, 360, 0.05}, course_text},
    {Key::current_drift, "current_drift", "Current Drift", Dimension::speed,
     "environment.current.drift", "drift",
     lifetime, Key::current_drift, true, {0, 50}, speed_text},
    {Key::rate_of_turn, "rate_of_turn", "Rate of Turn", Dimension::angular_rate,
     "navigation.rateOfTurn", "",
     lifetime, Key::rate_of_turn, true, {-3600, 3600}, turn_rate_text},
    {Key::rudder_angle, "rudder_angle", "Rudder", Dimension::angle,
     "steering.rudderAngle", "",
     lifetime, Key::rudder_angle, true, {-90, 90}, signed_angle_text},
    // Worked out by Pelorix from other values, sent by no instrument (model/derived.h). The
    // ground wind's direction from north has no Signal K path: its path is Pelorix's own.
    {Key::ground_wind_speed, "ground_wind_speed", "Ground Wind Speed", Dimension::speed,
     "environment.wind.speedOverGround", "",
     lifetime, Key::ground_wind_speed, true, {0, 300}, speed_text},
    {Key::ground_wind_direction, "ground_wind_direction", "Ground Wind Direction",
     Dimension::angle, "environment.wind.directionGround", "",
     lifetime, Key::ground_wind_direction, true, {0, 360, 0.05}, course_text},
    {Key::ground_wind_angle, "ground_wind_angle", "Ground Wind Angle", Dimension::angle,
     "environment.wind.angleTrueGround", "",
     lifetime, Key::ground_wind_angle, true, {-180, 180, 0.05}, wind_angle_text},
    {Key::velocity_made_good, "velocity_made_good", "VMG", Dimension::speed,
     "performance.velocityMadeGood", "",
     lifetime, Key::velocity_made_good, true, {-300, 300}, speed_text},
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

// Columns of the rows as arrays of their own, built at compile time: the decoder reads them
// without taking in the rows, whose recipes live in a library above it.
template <typename T, T Row::*member>
constexpr std::array<T, count> column() {
  std::array<T, count> values{};
  for (std::size_t i = 0; i < count; ++i) values[i] = rows[i].*member;
  return values;
}
inline constexpr std::array<Dimension, count> dimensions = column<Dimension, &Row::dimension>();
inline constexpr std::array<Range, count> ranges = column<Range, &Row::range>();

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
