// The sentences the decoder reads, each with the quantities it yields, in the order of its
// readings. The decoder's handlers follow this table; Readings' bound comes from it.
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

namespace yields {
inline constexpr Quantity position[] = {Quantity::latitude, Quantity::longitude};
// RMA and RMC: the read-outs interleave the Position and Course pages.
inline constexpr Quantity position_course_speed[] = {
    Quantity::latitude, Quantity::course_over_ground, Quantity::longitude,
    Quantity::speed_over_ground};
inline constexpr Quantity depth[] = {Quantity::depth};
inline constexpr Quantity water_temperature[] = {Quantity::water_temperature};
inline constexpr Quantity apparent_wind[] = {Quantity::apparent_wind_angle,
                                             Quantity::apparent_wind_speed};
}  // namespace yields

inline constexpr Sentence sentences[] = {
    {"GLL", yields::position},
    {"GGA", yields::position},
    {"DBT", yields::depth},
    {"RMA", yields::position_course_speed},
    {"RMC", yields::position_course_speed},
    {"MTW", yields::water_temperature},
    {"MWV", {}},
    {"VWR", yields::apparent_wind},
    {"VTG", {}},
    {"VWT", {}},
};

// The most readings one sentence yields.
constexpr std::size_t most_readings() {
  std::size_t most = 0;
  for (const Sentence& s : sentences) most = std::max(most, s.yields.size());
  return most;
}

}  // namespace pelorix::nmea
