// Where each quantity's read-out goes on the default face; its text is the quantity's own recipe.
#include "display/readout_table.h"

#include <optional>

#include "layout/layout.h"
#include "quantity/quantity.h"

namespace pelorix {

namespace {

using nmea::Quantity;
using nmea::Reading;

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
  quantity::row(reading.quantity).recipe(out, reading, units, decimal_point);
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
    // Each page once, in the order its readings came; a water temperature renews nothing.
    if (quantity::row(r.quantity).renews && (renewed & (1u << box.page)) == 0) {
      renewed |= 1u << box.page;
      out.renewed_pages[out.renewed_count++] = box.page;
    }
  }
}

}  // namespace pelorix
