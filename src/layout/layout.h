// The face as data: pages, each with its button and title and the instruments it holds, each
// instrument declaring the quantity it shows. Plain C++, so that pelorix-readout places read-outs
// by the same pages as the window.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "nmea/readings.h"

namespace pelorix {

// What draws a quantity. A new kind is a row here, a row in the catalogue (layout/catalogue.cpp)
// and a class in the display.
enum class InstrumentKind : std::uint8_t {
  readout,  // the large read-out text with its caption below
  dial,     // an angle on a dial: the wind dial for a wind angle, the compass for any other
  graph,    // the quantity's history over a window of minutes to hours
};

struct InstrumentOptions {
  std::string caption;  // empty: the quantity's own caption

  bool operator==(const InstrumentOptions&) const = default;
};

struct InstrumentChoice {
  InstrumentKind kind = InstrumentKind::readout;
  nmea::Quantity quantity = nmea::Quantity::depth;
  InstrumentOptions options;

  bool operator==(const InstrumentChoice&) const = default;
};

// A place on a page: the instrument there, or nothing (left empty, or named by a name this
// Pelorix does not know).
using Slot = std::optional<InstrumentChoice>;

struct PageLayout {
  std::string button;  // with its & before the Alt letter
  std::string hint;
  std::string title;
  std::vector<Slot> instruments;  // in slot order: top to bottom, then left to right by rows

  bool operator==(const PageLayout&) const = default;
};

using Layout = std::vector<PageLayout>;

// How many instruments a page holds, and how many pages a layout may have.
inline constexpr std::array<int, 4> slot_counts{1, 2, 4, 6};
inline constexpr int most_slots = 6;
inline constexpr int most_pages = 20;

// The fewest slots that hold `instruments` names: 3 names make a page of 4 with its last empty.
int slots_for(int instruments);

// Today's four pages: Depth, Wind, Course, Position, two read-outs each.
const Layout& default_layout();

// The caption under an instrument: its own, or its quantity's.
std::string caption_of(const InstrumentChoice& instrument);

// Where an instrument showing `quantity` stands first: its page, counted from 1 as on the face,
// and its place on that page from 0 (top).
struct LayoutPlace {
  int page = 0;
  int slot = 0;
};
std::optional<LayoutPlace> first_place(const Layout& layout, nmea::Quantity quantity);

// Whether any page holds an instrument of `kind`: a history is kept only for a face with graphs.
bool holds(const Layout& layout, InstrumentKind kind);
// The quantities that instruments of `kind` show, each once, in page and slot order.
std::vector<nmea::Quantity> quantities_of(const Layout& layout, InstrumentKind kind);

// A page as the settings file keeps it: its title and its instruments' names in slot order (see
// layout/catalogue.h); an empty name is an empty slot.
struct PageWords {
  std::string title;
  std::vector<std::string> instruments;

  bool operator==(const PageWords&) const = default;
};
// No pages at all stands for the default layout, which the file then does not spell out.
using LayoutWords = std::vector<PageWords>;

// Whether `words` can be read as pages: 1 to most_pages pages, each naming 1 to most_slots
// instruments. Anything else is a broken layout, and the default stands in its place.
bool readable(const LayoutWords& words);
// Why `words` cannot be read as pages, for the data monitor; empty when they can.
std::string why_unreadable(const LayoutWords& words);

}  // namespace pelorix
