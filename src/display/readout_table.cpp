// The instrument's one table from quantity to read-out.
#include "display/readout_table.h"

#include "nmea/format.h"
#include "nmea/units.h"

namespace pelorix {

namespace {

using nmea::Quantity;
using nmea::Reading;
using nmea::Unit;

using nmea::UnitChoice;

// A recipe turns a reading into its read-out text in the user's units.
using Recipe = void (*)(std::string& out, const Reading& r, const UnitChoice& units,
                        std::string_view dp);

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

constexpr int renews_nothing = 0;

struct Place {
  Quantity quantity;
  int page;
  Box box;
  Recipe recipe;
  int renews;  // the page whose lifetime the reading renews
};

// A water temperature renews nothing: it stays on screen only while depths keep page 1 alive.
constexpr Place places[] = {
    {Quantity::depth, depth_page, Box::upper, depth_text, depth_page},
    {Quantity::water_temperature, depth_page, Box::lower, water_temperature_text, renews_nothing},
    {Quantity::apparent_wind_angle, wind_page, Box::upper, wind_angle_text, wind_page},
    {Quantity::apparent_wind_speed, wind_page, Box::lower, speed_text, wind_page},
    {Quantity::course_over_ground, course_page, Box::upper, course_text, course_page},
    {Quantity::speed_over_ground, course_page, Box::lower, speed_text, course_page},
    {Quantity::latitude, position_page, Box::upper, latitude_text, position_page},
    {Quantity::longitude, position_page, Box::lower, longitude_text, position_page},
};

constexpr bool table_follows_quantities() {
  for (std::size_t i = 0; i < std::size(places); ++i) {
    if (static_cast<std::size_t>(places[i].quantity) != i) return false;
  }
  return std::size(places) == nmea::quantity_count;
}
static_assert(table_follows_quantities(), "one row per quantity, in the enum's order");

}  // namespace

void place_readings(const nmea::Readings& readings, std::string_view decimal_point,
                    const nmea::UnitChoice& units, PageUpdate& out) {
  out.write_count = 0;
  out.renewed_count = 0;
  unsigned renewed = 1u << renews_nothing;  // pages renewed so far, as bits
  for (const Reading& r : readings) {
    const Place& place = places[static_cast<std::size_t>(r.quantity)];
    ReadoutWrite& w = out.writes[out.write_count++];
    w.page = place.page;
    w.box = place.box;
    w.no_fix = r.no_fix;
    w.text.clear();
    place.recipe(w.text, r, units, decimal_point);
    // Each page once, in the order its readings came.
    if ((renewed & (1u << place.renews)) == 0) {
      renewed |= 1u << place.renews;
      out.renewed_pages[out.renewed_count++] = place.renews;
    }
  }
}

}  // namespace pelorix
