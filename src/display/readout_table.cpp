// The instrument's one table from quantity to read-out text; the default layout says where.
#include "display/readout_table.h"

#include <optional>

#include "layout/layout.h"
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

struct Place {
  Quantity quantity;
  Recipe recipe;
  bool renews;  // whether the reading renews its page's lifetime
};

// A water temperature renews nothing: it stays on screen only while depths keep page 1 alive.
constexpr Place places[] = {
    {Quantity::depth, depth_text, true},
    {Quantity::water_temperature, water_temperature_text, false},
    {Quantity::apparent_wind_angle, wind_angle_text, true},
    {Quantity::apparent_wind_speed, speed_text, true},
    {Quantity::course_over_ground, course_text, true},
    {Quantity::speed_over_ground, speed_text, true},
    {Quantity::latitude, latitude_text, true},
    {Quantity::longitude, longitude_text, true},
};

constexpr bool table_follows_quantities() {
  for (std::size_t i = 0; i < std::size(places); ++i) {
    if (static_cast<std::size_t>(places[i].quantity) != i) return false;
  }
  return std::size(places) == nmea::quantity_count;
}
static_assert(table_follows_quantities(), "one row per quantity, in the enum's order");

// Page and box of each quantity on the default face, looked up once.
using Boxes = std::array<std::optional<LayoutPlace>, nmea::quantity_count>;
Boxes default_boxes() {
  Boxes boxes;
  for (std::size_t q = 0; q < boxes.size(); ++q) {
    boxes[q] = first_place(default_layout(), static_cast<Quantity>(q));
  }
  return boxes;
}

}  // namespace

void readout_text(std::string& out, const nmea::Reading& reading, const nmea::UnitChoice& units,
                  std::string_view decimal_point) {
  places[static_cast<std::size_t>(reading.quantity)].recipe(out, reading, units, decimal_point);
}

void place_readings(const nmea::Readings& readings, std::string_view decimal_point,
                    const nmea::UnitChoice& units, PageUpdate& out) {
  static const Boxes boxes = default_boxes();
  out.write_count = 0;
  out.renewed_count = 0;
  unsigned renewed = 0;  // pages renewed so far, as bits
  for (const Reading& r : readings) {
    const auto q = static_cast<std::size_t>(r.quantity);
    if (!boxes[q]) continue;
    const LayoutPlace& box = *boxes[q];
    ReadoutWrite& w = out.writes[out.write_count++];
    w.page = box.page;
    w.box = box.slot == 0 ? Box::upper : Box::lower;
    w.no_fix = r.no_fix;
    w.text.clear();
    readout_text(w.text, r, units, decimal_point);
    // Each page once, in the order its readings came.
    if (places[q].renews && (renewed & (1u << box.page)) == 0) {
      renewed |= 1u << box.page;
      out.renewed_pages[out.renewed_count++] = box.page;
    }
  }
}

}  // namespace pelorix
