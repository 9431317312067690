// The default face, as it has always been, and the rules every layout keeps.
#include "layout/layout.h"

#include <algorithm>

#include "quantity/quantity.h"

namespace pelorix {

namespace {

using nmea::Quantity;

// Wraps a read-out of `quantity` as a filled slot with default options, so its caption falls back
// to the quantity's own.
Slot readout(Quantity quantity) {
  return InstrumentChoice{InstrumentKind::readout, quantity, {}};
}

}  // namespace

// Walks slot_counts from smallest up and takes the first that fits: 5 names give 6 slots, 0 gives
// 1, and anything past most_slots is capped at 6.
int slots_for(int instruments) {
  for (int count : slot_counts) {
    if (count >= instruments) return count;
  }
  return most_slots;
}

// Built once, on the first call, and kept for the program's life, so the returned reference never
// dangles.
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
  // A non-empty caption of the instrument's own wins; an empty one falls back to the quantity
  // row's caption.
  if (!instrument.options.caption.empty()) return instrument.options.caption;
  return std::string(quantity::row(instrument.quantity).caption);
}

std::optional<LayoutPlace> first_place(const Layout& layout, nmea::Quantity quantity) {
  for (std::size_t page = 0; page < layout.size(); ++page) {
    const auto& instruments = layout[page].instruments;
    for (std::size_t slot = 0; slot < instruments.size(); ++slot) {
      if (instruments[slot] && instruments[slot]->quantity == quantity) {
        // Empty slots are skipped. Page is counted from 1 and slot from 0: a match in the first
        // slot of the second page gives {2, 0}.
        return LayoutPlace{static_cast<int>(page) + 1, static_cast<int>(slot)};
      }
    }
  }
  return std::nullopt;
}

bool holds(const Layout& layout, InstrumentKind kind) {
  for (const PageLayout& page : layout) {
    for (const std::optional<InstrumentChoice>& instrument : page.instruments) {
      if (instrument && instrument->kind == kind) return true;
    }
  }
  return false;
}

std::vector<nmea::Quantity> quantities_of(const Layout& layout, InstrumentKind kind) {
  std::vector<nmea::Quantity> shown;
  for (const PageLayout& page : layout) {
    for (const std::optional<InstrumentChoice>& instrument : page.instruments) {
      if (instrument && instrument->kind == kind &&
          std::find(shown.begin(), shown.end(), instrument->quantity) == shown.end()) {
        shown.push_back(instrument->quantity);
      }
    }
  }
  return shown;
}

bool readable(const LayoutWords& words) {
  // Defined through why_unreadable, so the two checks can never disagree.
  return why_unreadable(words).empty();
}

// Only the first fault found is reported. Page count is checked before any page. An empty name
// still counts as a name, so a page of empty slots passes.
std::string why_unreadable(const LayoutWords& words) {
  if (words.empty()) return "it has no pages";
  if (words.size() > std::size_t{most_pages}) {
    return "it has " + std::to_string(words.size()) + " pages, and a face holds at most " +
           std::to_string(most_pages);
  }
  for (std::size_t n = 0; n < words.size(); ++n) {
    const std::size_t names = words[n].instruments.size();
    if (names >= 1 && names <= std::size_t{most_slots}) continue;
    return "page " + std::to_string(n + 1) + " (" + words[n].title + ") names " +
           std::to_string(names) + " instruments, and a page holds 1 to " +
           std::to_string(most_slots);
  }
  return {};
}

}  // namespace pelorix
