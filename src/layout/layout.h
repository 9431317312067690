// The face as data: pages, each with its button and title and the instruments it holds, each
// instrument declaring the quantity it shows. Plain C++, so that pelorix-readout places read-outs
// by the same pages as the window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "nmea/readings.h"

namespace pelorix {

// What draws a quantity. A new kind is a row here and a class in the display.
enum class InstrumentKind : std::uint8_t {
  readout,  // the large read-out text with its caption below
  dial,     // an angle on a dial: the wind dial for a wind angle, the compass for any other
  graph,    // the quantity's history over a window of minutes to hours
};

struct InstrumentOptions {
  std::string caption;  // empty: the quantity's own caption
};

struct InstrumentChoice {
  InstrumentKind kind = InstrumentKind::readout;
  nmea::Quantity quantity = nmea::Quantity::depth;
  InstrumentOptions options;
};

struct PageLayout {
  std::string button;  // with its & before the Alt letter
  std::string hint;
  std::string title;
  std::vector<InstrumentChoice> instruments;  // top to bottom
};

using Layout = std::vector<PageLayout>;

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

}  // namespace pelorix
