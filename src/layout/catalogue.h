// Every instrument a page can hold, by name: a quantity's Signal K path for its read-out,
// PATH:dial for a dial, PATH:graph for a history graph. The names are what the settings file keeps
// and what `pelorix --list-instruments` prints. Plain C++.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layout/layout.h"

namespace pelorix {

// What an instrument is about, as the pages editor groups the catalogue.
enum class Subject : std::uint8_t {
  depth,
  wind,
  speed,
  heading,
  position,
  navigation,
  environment
};
inline constexpr std::array<std::string_view, 7> subject_titles{
    "Depth", "Wind", "Speed", "Heading", "Position", "Navigation", "Environment"};

struct CatalogueEntry {
  std::string name;   // "environment.wind.angleApparent:dial"
  std::string title;  // "Apparent Wind Angle dial"
  Subject subject;
  InstrumentChoice choice;
};

// Every kind of instrument for every quantity it can show, by subject, then quantity, then kind.
const std::vector<CatalogueEntry>& catalogue();

// The instrument a name stands for; nothing for a name no entry has.
std::optional<InstrumentChoice> instrument_named(std::string_view name);
// The name of an instrument the catalogue has (its caption aside).
std::string name_of(const InstrumentChoice& instrument);

// Pages from the settings file's words. No words give the default layout. A page whose words are
// those of a default page is that page, with its button, hint and Alt letter; another page's
// button is its title. A name the catalogue lacks leaves its slot empty, and `problems` says so.
struct ResolvedLayout {
  Layout layout;
  std::vector<std::string> problems;
};
ResolvedLayout resolve_layout(const LayoutWords& words);

// The words that keep `layout`: titles and names, an empty slot as an empty name.
LayoutWords words_of(const Layout& layout);

}  // namespace pelorix
