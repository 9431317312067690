// The catalogue is made from two tables: the kinds of instrument and the quantity rows. A kind
// that the display cannot draw yet has no row here, so that no name offers what no class draws.
#include "layout/catalogue.h"

#include <algorithm>

#include "quantity/quantity.h"

namespace pelorix {

namespace {

// A kind of instrument: the suffix its names carry, the word its titles end in and the
// quantities it can show.
struct KindRow {
  InstrumentKind kind;
  std::string_view suffix;  // after the path: ":dial"
  std::string_view title;   // after the caption: " dial"
  bool (*shows)(const quantity::Row& row);
};

bool starts_with(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

bool any_quantity(const quantity::Row&) {
  return true;
}

// A dial shows an angle around the boat: the wind's, or the heading on a compass rose.
[[maybe_unused]] bool turns_around_the_boat(const quantity::Row& row) {
  return row.dimension == quantity::Dimension::angle &&
         (starts_with(row.signalk_path, "environment.wind.angle") ||
          starts_with(row.signalk_path, "navigation.heading"));
}

// A graph shows an amount over time; a latitude or longitude alone makes no sense as one, nor
// does a moment, a name or a yes or no.
[[maybe_unused]] bool plotted_over_time(const quantity::Row& row) {
  return row.signalk_member.empty() && quantity::is_amount(row.dimension);
}

// The kinds this Pelorix draws. A kind joins with its enumerator in InstrumentKind: until the
// display has the dial and the graph, their names are not offered.
template <typename Kind>
std::vector<KindRow> kind_rows() {
  std::vector<KindRow> rows{{Kind::readout, "", "", any_quantity}};
  if constexpr (requires { Kind::dial; }) {
    rows.push_back({Kind::dial, ":dial", " dial", turns_around_the_boat});
  }
  if constexpr (requires { Kind::graph; }) {
    rows.push_back({Kind::graph, ":graph", " graph", plotted_over_time});
  }
  return rows;
}

const std::vector<KindRow>& kinds() {
  static const std::vector<KindRow> rows = kind_rows<InstrumentKind>();
  return rows;
}

// A quantity's subject by the start of its Signal K path, the first that matches.
struct SubjectRow {
  std::string_view path_start;
  Subject subject;
};
constexpr SubjectRow subject_rows[] = {
    {"environment.depth", Subject::depth},
    {"environment.wind", Subject::wind},
    {"navigation.speed", Subject::speed},
    {"navigation.heading", Subject::heading},
    {"navigation.courseOverGround", Subject::heading},
    {"navigation.position", Subject::position},
    {"navigation.", Subject::navigation},
    {"notifications.arrivalCircleEntered", Subject::navigation},
    {"", Subject::environment},
};

Subject subject_of(const quantity::Row& row) {
  for (const SubjectRow& subject : subject_rows) {
    if (starts_with(row.signalk_path, subject.path_start)) return subject.subject;
  }
  return Subject::environment;
}

std::vector<CatalogueEntry> make_catalogue() {
  std::vector<CatalogueEntry> entries;
  for (const quantity::Row& row : quantity::rows) {
    for (const KindRow& kind : kinds()) {
      if (!kind.shows(row)) continue;
      entries.push_back({std::string(row.signalk_path) + std::string(kind.suffix),
                         std::string(row.caption) + std::string(kind.title), subject_of(row),
                         InstrumentChoice{kind.kind, row.key, {}}});
    }
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.subject < b.subject; });
  return entries;
}

// A default page's button, hint and Alt letter stay with its words.
const PageLayout* default_page_of(const PageWords& words) {
  for (const PageLayout& page : default_layout()) {
    if (words_of({page}).front() == words) return &page;
  }
  return nullptr;
}

// A title as a button's caption: an & in it is a character, not an Alt letter.
std::string as_caption(const std::string& title) {
  std::string caption;
  for (char c : title) {
    caption += c;
    if (c == '&') caption += '&';
  }
  return caption;
}

PageLayout page_of(const PageWords& words, int number, std::vector<std::string>& problems) {
  if (const PageLayout* known = default_page_of(words)) return *known;
  PageLayout page;
  page.title = words.title.empty() ? "Page " + std::to_string(number) : words.title;
  page.button = as_caption(page.title);
  page.hint = page.title;
  const int places = slots_for(static_cast<int>(words.instruments.size()));
  page.instruments.resize(static_cast<std::size_t>(places));
  for (std::size_t slot = 0; slot < words.instruments.size(); ++slot) {
    const std::string& name = words.instruments[slot];
    if (name.empty()) continue;
    page.instruments[slot] = instrument_named(name);
    if (page.instruments[slot]) continue;
    problems.push_back("Page " + std::to_string(number) + " (" + page.title + "), place " +
                       std::to_string(slot + 1) + ": no instrument is called \"" + name +
                       "\"; the place stays empty (pelorix --list-instruments names them all)");
  }
  return page;
}

}  // namespace

const std::vector<CatalogueEntry>& catalogue() {
  static const std::vector<CatalogueEntry> entries = make_catalogue();
  return entries;
}

std::optional<InstrumentChoice> instrument_named(std::string_view name) {
  for (const CatalogueEntry& entry : catalogue()) {
    if (entry.name == name) return entry.choice;
  }
  return std::nullopt;
}

std::string name_of(const InstrumentChoice& instrument) {
  InstrumentChoice plain = instrument;
  plain.options = {};
  for (const CatalogueEntry& entry : catalogue()) {
    if (entry.choice == plain) return entry.name;
  }
  return {};
}

ResolvedLayout resolve_layout(const LayoutWords& words) {
  ResolvedLayout resolved;
  if (words.empty()) {
    resolved.layout = default_layout();
    return resolved;
  }
  for (std::size_t page = 0; page < words.size(); ++page) {
    resolved.layout.push_back(page_of(words[page], static_cast<int>(page) + 1, resolved.problems));
  }
  return resolved;
}

LayoutWords words_of(const Layout& layout) {
  LayoutWords words;
  for (const PageLayout& page : layout) {
    PageWords& kept = words.emplace_back();
    kept.title = page.title;
    for (const Slot& slot : page.instruments) {
      kept.instruments.push_back(slot ? name_of(*slot) : std::string());
    }
  }
  return words;
}

}  // namespace pelorix
