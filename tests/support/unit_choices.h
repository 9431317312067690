// The units a test reads a read-out in: one unit chosen, the others as they are by default.
#pragma once

#include "nmea/units.h"

namespace pelorix::test {

constexpr nmea::UnitChoice in(nmea::DepthUnit depth) {
  return {depth, nmea::SpeedUnit::knots, nmea::TemperatureUnit::as_sent};
}
constexpr nmea::UnitChoice in(nmea::SpeedUnit speed) {
  return {nmea::DepthUnit::as_sent, speed, nmea::TemperatureUnit::as_sent};
}
constexpr nmea::UnitChoice in(nmea::TemperatureUnit temperature) {
  return {nmea::DepthUnit::as_sent, nmea::SpeedUnit::knots, temperature};
}

}  // namespace pelorix::test
