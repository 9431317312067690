// The sentences the decoder reads, each with the quantities it may yield, in the order its
// readings come (XDR's follow its line). The decoder's handlers follow this table; Readings' bound
// comes from it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>

#include "quantity/quantity.h"

namespace pelorix::nmea {

using Quantity = quantity::Key;

struct Sentence {
  std::string_view formatter;        // the three letters behind the talker
  std::span<const Quantity> yields;  // empty: known, and shown nowhere on this display
};

// The eight quantities of the default pages: the first rows of the quantity table.
constexpr bool on_default_pages(Quantity q) {
  return static_cast<std::size_t>(q) <= static_cast<std::size_t>(Quantity::longitude);
}

namespace yields {
using Q = Quantity;
inline constexpr Q position[] = {Q::latitude, Q::longitude};
// RMA and RMC: the read-outs interleave the Position and Course pages. RMC's date, time and
// variation follow.
inline constexpr Q position_course_speed[] = {Q::latitude, Q::course_over_ground, Q::longitude,
                                              Q::speed_over_ground};
inline constexpr Q rmc[] = {Q::latitude,          Q::course_over_ground, Q::longitude,
                            Q::speed_over_ground, Q::magnetic_variation, Q::date_time};
inline constexpr Q depth[] = {Q::depth};
inline constexpr Q water_temperature[] = {Q::water_temperature};
inline constexpr Q apparent_wind[] = {Q::apparent_wind_angle, Q::apparent_wind_speed};
inline constexpr Q mwv[] = {Q::apparent_wind_angle, Q::apparent_wind_speed, Q::true_wind_angle,
                            Q::true_wind_speed};
inline constexpr Q true_wind[] = {Q::true_wind_angle, Q::true_wind_speed};
inline constexpr Q mwd[] = {Q::wind_direction_true, Q::wind_direction_magnetic, Q::true_wind_speed};
inline constexpr Q dpt[] = {Q::depth, Q::transducer_depth, Q::transducer_to_keel,
                            Q::depth_below_surface, Q::depth_below_keel};
inline constexpr Q dbs[] = {Q::depth_below_surface};
inline constexpr Q dbk[] = {Q::depth_below_keel};
inline constexpr Q vhw[] = {Q::heading_true, Q::heading_magnetic, Q::speed_through_water};
inline constexpr Q hdg[] = {Q::heading_compass, Q::heading_magnetic, Q::heading_true,
                            Q::magnetic_deviation, Q::magnetic_variation};
inline constexpr Q hdm[] = {Q::heading_magnetic};
inline constexpr Q hdt[] = {Q::heading_true};
inline constexpr Q vtg[] = {Q::course_over_ground, Q::course_over_ground_magnetic,
                            Q::speed_over_ground};
inline constexpr Q vlw[] = {Q::log_total, Q::log_trip};
inline constexpr Q xte[] = {Q::cross_track_error};
inline constexpr Q rmb[] = {Q::cross_track_error,      Q::waypoint_id,
                            Q::waypoint_latitude,      Q::waypoint_longitude,
                            Q::waypoint_distance,      Q::waypoint_bearing_true,
                            Q::waypoint_closing_speed, Q::waypoint_arrived};
inline constexpr Q apb[] = {
    Q::cross_track_error,         Q::waypoint_arrived,      Q::track_bearing_true,
    Q::track_bearing_magnetic,    Q::waypoint_id,           Q::waypoint_bearing_true,
    Q::waypoint_bearing_magnetic, Q::heading_to_steer_true, Q::heading_to_steer_magnetic};
// BWC and BWR: what a plotter that sends no RMB says of the next waypoint.
inline constexpr Q bwc[] = {Q::waypoint_latitude,     Q::waypoint_longitude,
                            Q::waypoint_bearing_true, Q::waypoint_bearing_magnetic,
                            Q::waypoint_distance,     Q::waypoint_id};
inline constexpr Q zda[] = {Q::date_time};
inline constexpr Q mta[] = {Q::air_temperature};
inline constexpr Q mda[] = {Q::air_pressure,        Q::air_temperature,
                            Q::water_temperature,   Q::relative_humidity,
                            Q::wind_direction_true, Q::wind_direction_magnetic};
inline constexpr Q xdr[] = {Q::air_temperature, Q::air_pressure, Q::relative_humidity, Q::roll,
                            Q::pitch,           Q::rudder_angle};
inline constexpr Q vdr[] = {Q::current_set_true, Q::current_set_magnetic, Q::current_drift};
inline constexpr Q rot[] = {Q::rate_of_turn};
inline constexpr Q rsa[] = {Q::rudder_angle};
}  // namespace yields

inline constexpr Sentence sentences[] = {
    {"GLL", yields::position}, {"GGA", yields::position},
    {"DBT", yields::depth},    {"RMA", yields::position_course_speed},
    {"RMC", yields::rmc},      {"MTW", yields::water_temperature},
    {"MWV", yields::mwv},      {"VWR", yields::apparent_wind},
    {"VTG", yields::vtg},      {"VWT", yields::true_wind},
    {"MWD", yields::mwd},      {"DPT", yields::dpt},
    {"DBS", yields::dbs},      {"DBK", yields::dbk},
    {"VHW", yields::vhw},      {"HDG", yields::hdg},
    {"HDM", yields::hdm},      {"HDT", yields::hdt},
    {"VLW", yields::vlw},      {"XTE", yields::xte},
    {"RMB", yields::rmb},      {"APB", yields::apb},
    {"ZDA", yields::zda},      {"MTA", yields::mta},
    {"MDA", yields::mda},      {"XDR", yields::xdr},
    {"VDR", yields::vdr},      {"ROT", yields::rot},
    {"RSA", yields::rsa},      {"BWC", yields::bwc},
    {"BWR", yields::bwc},
};

// The most readings one sentence yields.
constexpr std::size_t most_readings() {
  std::size_t most = 0;
  for (const Sentence& s : sentences) most = std::max(most, s.yields.size());
  return most;
}

}  // namespace pelorix::nmea
