// Where each quantity's read-out goes on the instrument; its text is the quantity's own recipe.
#include "display/readout_table.h"

#include "quantity/quantity.h"

namespace pelorix {

namespace {

using nmea::Quantity;
using nmea::Reading;

constexpr int renews_nothing = 0;

struct Place {
  Quantity quantity;
  int page;
  Box box;
  int renews;  // the page whose lifetime the reading renews
};

// A water temperature renews nothing: it stays on screen only while depths keep page 1 alive.
constexpr Place places[] = {
    {Quantity::depth, depth_page, Box::upper, depth_page},
    {Quantity::water_temperature, depth_page, Box::lower, renews_nothing},
    {Quantity::apparent_wind_angle, wind_page, Box::upper, wind_page},
    {Quantity::apparent_wind_speed, wind_page, Box::lower, wind_page},
    {Quantity::course_over_ground, course_page, Box::upper, course_page},
    {Quantity::speed_over_ground, course_page, Box::lower, course_page},
    {Quantity::latitude, position_page, Box::upper, position_page},
    {Quantity::longitude, position_page, Box::lower, position_page},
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
    quantity::row(r.quantity).recipe(w.text, r, units, decimal_point);
    // Each page once, in the order its readings came.
    if ((renewed & (1u << place.renews)) == 0) {
      renewed |= 1u << place.renews;
      out.renewed_pages[out.renewed_count++] = place.renews;
    }
  }
}

}  // namespace pelorix
