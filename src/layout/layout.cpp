// The default face, as it has always been.
#include "layout/layout.h"

#include "quantity/quantity.h"

namespace pelorix {

namespace {

using nmea::Quantity;

InstrumentChoice readout(Quantity quantity) {
  return {InstrumentKind::readout, quantity, {}};
}

}  // namespace

const Layout& default_layout() {
  static const Layout layout = {
      {"&Depth",
       "Depth Page",
       "Depth",
       {readout(Quantity::depth), readout(Quantity::water_temperature)}},
      {"&Wind",
       "Wind Page",
       "Wind",
       {readout(Quantity::apparent_wind_angle), readout(Quantity::apparent_wind_speed)}},
      {"&Course",
       "Heading Page",
       "Course",
       {readout(Quantity::course_over_ground), readout(Quantity::speed_over_ground)}},
      {"&Pos",
       "GPS Position Page",
       "Position",
       {readout(Quantity::latitude), readout(Quantity::longitude)}},
  };
  return layout;
}

std::string caption_of(const InstrumentChoice& instrument) {
  if (!instrument.options.caption.empty()) return instrument.options.caption;
  return std::string(quantity::row(instrument.quantity).caption);
}

std::optional<LayoutPlace> first_place(const Layout& layout, nmea::Quantity quantity) {
  for (std::size_t page = 0; page < layout.size(); ++page) {
    const auto& instruments = layout[page].instruments;
    for (std::size_t slot = 0; slot < instruments.size(); ++slot) {
      if (instruments[slot].quantity == quantity) {
        return LayoutPlace{static_cast<int>(page) + 1, static_cast<int>(slot)};
      }
    }
  }
  return std::nullopt;
}

bool holds(const Layout& layout, InstrumentKind kind) {
  for (const PageLayout& page : layout) {
    for (const InstrumentChoice& instrument : page.instruments) {
      if (instrument.kind == kind) return true;
    }
  }
  return false;
}

}  // namespace pelorix
