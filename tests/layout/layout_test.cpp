// The face as data: the default layout is today's four pages, and the lifetimes it shows by.
#include <gtest/gtest.h>

#include <set>

#include "display/readout_table.h"
#include "layout/layout.h"
#include "model/boat_state.h"

namespace {

using pelorix::default_layout;
using pelorix::page_lifetime;
using pelorix::model::BoatState;
using pelorix::nmea::Quantity;
using pelorix::nmea::Readings;
using pelorix::nmea::Unit;

// One expected default page: the button (the & marks its Alt letter), the hint, the title, and the
// quantity and caption of its upper and lower read-outs.
struct PageRow {
  const char* button;
  const char* hint;
  const char* title;
  Quantity upper;
  const char* upper_caption;
  Quantity lower;
  const char* lower_caption;
};

// Row i is compared with page i of default_layout(), so the order here is the pages' order.
constexpr PageRow todays_pages[] = {
    {"&Depth", "Depth Page", "Depth", Quantity::depth, "Depth", Quantity::water_temperature,
     "Water Temp."},
    {"&Wind", "Wind Page", "Wind", Quantity::apparent_wind_angle, "Apparent Wind Angle",
     Quantity::apparent_wind_speed, "Apparent Wind Speed"},
    {"&Course", "Heading Page", "Course", Quantity::course_over_ground, "COG",
     Quantity::speed_over_ground, "SOG"},
    {"&Pos", "GPS Position Page", "Position", Quantity::latitude, "Latitude", Quantity::longitude,
     "Longitude"},
};

TEST(DefaultLayout, is_todays_four_pages_with_their_texts) {
  const pelorix::Layout& layout = default_layout();
  ASSERT_EQ(layout.size(), std::size(todays_pages));
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const PageRow& want = todays_pages[i];
    const pelorix::PageLayout& page = layout[i];
    SCOPED_TRACE(want.title);
    EXPECT_EQ(page.button, want.button);
    EXPECT_EQ(page.hint, want.hint);
    EXPECT_EQ(page.title, want.title);
    // Each default page must hold exactly two filled places. The ASSERTs stop this page's checks
    // before an empty place could be dereferenced.
    ASSERT_EQ(page.instruments.size(), 2u);
    ASSERT_TRUE(page.instruments[0] && page.instruments[1]);
    EXPECT_EQ(page.instruments[0]->kind, pelorix::InstrumentKind::readout);
    EXPECT_EQ(page.instruments[0]->quantity, want.upper);
    EXPECT_EQ(pelorix::caption_of(*page.instruments[0]), want.upper_caption);
    EXPECT_EQ(page.instruments[1]->quantity, want.lower);
    EXPECT_EQ(pelorix::caption_of(*page.instruments[1]), want.lower_caption);
  }
}

// The .writes files name each read-out by page and box: every quantity of the default pages has
// exactly one, and the newer quantities none.
TEST(DefaultLayout, shows_every_quantity_of_the_default_pages_once) {
  // A multiset counts how often each quantity appears on all pages, so a repeated quantity shows
  // as a count of 2.
  std::multiset<Quantity> shown;
  for (const auto& page : default_layout()) {
    // Dereferences every place unchecked. This relies on the default pages having no empty place,
    // which the previous test asserts.
    for (const auto& instrument : page.instruments) shown.insert(instrument->quantity);
  }
  // Walks every quantity index below quantity_count. Those on_default_pages must appear once, and
  // all others not at all.
  for (std::size_t q = 0; q < pelorix::nmea::quantity_count; ++q) {
    EXPECT_EQ(shown.count(Quantity(q)), pelorix::nmea::on_default_pages(Quantity(q)) ? 1u : 0u)
        << "quantity " << q;
  }
}

TEST(Layout, first_place_counts_pages_from_one_and_slots_from_the_top) {
  using pelorix::InstrumentChoice;
  using pelorix::InstrumentKind;
  // Page A holds latitude. Page B holds an empty place, then longitude, depth, and a second
  // latitude with its own caption "Lat.".
  const pelorix::Layout layout = {
      {"&A", "", "A", {InstrumentChoice{InstrumentKind::readout, Quantity::latitude, {}}}},
      {"&B",
       "",
       "B",
       {std::nullopt, InstrumentChoice{InstrumentKind::readout, Quantity::longitude, {}},
        InstrumentChoice{InstrumentKind::readout, Quantity::depth, {}},
        InstrumentChoice{InstrumentKind::readout, Quantity::latitude, {"Lat."}}}},
  };
  // Depth is the third place of the second page. It is reported as page 2, counted from 1, and
  // slot 2, counted from 0.
  const auto depth = pelorix::first_place(layout, Quantity::depth);
  ASSERT_TRUE(depth);
  // The empty place before it counts as a place and shows nothing.
  EXPECT_EQ(depth->page, 2);
  EXPECT_EQ(depth->slot, 2);
  // Latitude is on both pages, and the earlier one, page 1, is returned.
  const auto latitude = pelorix::first_place(layout, Quantity::latitude);
  ASSERT_TRUE(latitude);
  EXPECT_EQ(latitude->page, 1);
  EXPECT_FALSE(pelorix::first_place(layout, Quantity::speed_over_ground));
  // A caption given in the choice is used as is. Without one, caption_of gives the quantity's own
  // caption, here "Depth".
  EXPECT_EQ(pelorix::caption_of(*layout[1].instruments[3]), "Lat.");
  EXPECT_EQ(pelorix::caption_of(*layout[1].instruments[2]), "Depth");
}

// The history file is read back for the graphs' quantities first: each once, in page order.
TEST(Layout, quantities_of_a_kind_are_each_named_once_in_page_order) {
  using pelorix::InstrumentChoice;
  using pelorix::InstrumentKind;
  const auto graph = [](Quantity q) { return InstrumentChoice{InstrumentKind::graph, q, {}}; };
  pelorix::Layout layout = default_layout();
  // SOG and depth are each graphed twice, and an empty place sits between them. Only the first
  // sighting of each should count.
  layout.push_back({"&G",
                    "",
                    "G",
                    {graph(Quantity::speed_over_ground), std::nullopt, graph(Quantity::depth),
                     graph(Quantity::speed_over_ground)}});
  layout.push_back({"&H", "", "H", {graph(Quantity::apparent_wind_speed), graph(Quantity::depth)}});
  // Expected: each graph quantity once, in first-seen order (SOG, depth, apparent wind speed).
  // Read-outs and empty places are skipped.
  EXPECT_EQ(pelorix::quantities_of(layout, InstrumentKind::graph),
            (std::vector<Quantity>{Quantity::speed_over_ground, Quantity::depth,
                                   Quantity::apparent_wind_speed}));
  // The default pages hold only read-outs, so they name no graph quantity.
  EXPECT_TRUE(pelorix::quantities_of(default_layout(), InstrumentKind::graph).empty());
}

// Builds readings with each quantity once, unit none and value 1.0. Freshness depends only on
// which quantities arrived.
Readings of(std::initializer_list<Quantity> quantities) {
  Readings readings;
  for (Quantity q : quantities) readings.add(q, Unit::none, 1.0);
  return readings;
}

// One case: the quantities received in a single apply, the quantity inspected, and the ticks it
// must have left.
struct LifeCase {
  const char* legend;
  std::initializer_list<Quantity> received;
  Quantity watched;
  int ticks_left;
};

// As the pages always kept them: a renewal gives 10 ticks (the 11th blanks, below), and a
// quantity lives by the one its page lived by.
TEST(BoatStateFreshness, values_live_by_what_renews_them) {
  // Water temperature gets its lifetime only from depths. A wind angle renews the wind speed and a
  // SOG renews the COG, but a position renews no course.
  const LifeCase cases[] = {
      {"a depth lives ten ticks", {Quantity::depth}, Quantity::depth, page_lifetime},
      {"water temperature alone renews nothing",
       {Quantity::water_temperature},
       Quantity::water_temperature,
       0},
      {"water temperature lives while depths come",
       {Quantity::water_temperature, Quantity::depth},
       Quantity::water_temperature,
       page_lifetime},
      {"a wind angle renews its speed",
       {Quantity::apparent_wind_angle},
       Quantity::apparent_wind_speed,
       page_lifetime},
      {"a speed over ground renews its course",
       {Quantity::speed_over_ground},
       Quantity::course_over_ground,
       page_lifetime},
      {"a longitude renews its latitude", {Quantity::longitude}, Quantity::latitude, page_lifetime},
      {"a position renews no course",
       {Quantity::latitude, Quantity::longitude},
       Quantity::course_over_ground,
       0},
  };
  // Each case uses a fresh BoatState, so no case inherits another's renewals.
  for (const LifeCase& c : cases) {
    BoatState state;
    state.apply(of(c.received));
    EXPECT_EQ(state.ticks_left(c.watched), c.ticks_left) << c.legend;
  }
}

// The face blanks what expired once; a quantity that comes back lives again, and a water
// temperature after its depth went is blanked on the next tick.
TEST(BoatStateFreshness, an_expired_value_is_told_once_and_lives_again_when_renewed) {
  // After a depth, page_lifetime ticks pass without reporting it. The next tick reports it
  // expired, and the one after reports nothing, so expiry is told once.
  BoatState state;
  state.apply(of({Quantity::depth}));
  for (int i = 0; i < page_lifetime; ++i) EXPECT_FALSE(state.tick().contains(Quantity::depth));
  EXPECT_TRUE(state.tick().contains(Quantity::depth));
  EXPECT_TRUE(state.tick().empty());
  // A water temperature with no depth has no lifetime, so the very next tick reports it.
  state.apply(of({Quantity::water_temperature}));
  EXPECT_TRUE(state.tick().contains(Quantity::water_temperature));
  // A new depth renews the water temperature to the full page_lifetime. The depth itself is then
  // not expired on the following tick.
  state.apply(of({Quantity::depth}));
  EXPECT_EQ(state.ticks_left(Quantity::water_temperature), page_lifetime);
  EXPECT_FALSE(state.tick().contains(Quantity::depth));
}

}  // namespace
