// The read-out recipes: a reading and the user's units in, the text its read-out shows out.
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

void speed_text(std::string& out, const Reading& r, const UnitChoice& units, std::string_view dp) {
  if (units.speed == nmea::SpeedUnit::knots) {
    nmea::append_speed_text(out, r.value, Unit::knots, dp);
  } else {
    const Unit unit = nmea::speed_unit(units.speed);
    nmea::append_speed_text(out, nmea::speed_in(r.value, unit), unit, dp);
  }
}

void course_text(std::string& out, const Reading& r, const UnitChoice&, std::string_view dp) {
  nmea::append_course_text(out, r.value, dp);
}

}  // namespace pelorix::quantity
