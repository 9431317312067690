// The face as data: the default layout is today's four pages, and the lifetimes it shows by.
#include <gtest/gtest.h>

#include <set>

#include "display/freshness.h"
#include "layout/layout.h"

namespace {

using pelorix::default_layout;
using pelorix::Freshness;
using pelorix::page_lifetime;
using pelorix::nmea::Quantity;
using pelorix::nmea::Readings;
using pelorix::nmea::Unit;

struct PageRow {
  const char* button;
  const char* hint;
  const char* title;
  Quantity upper;
  const char* upper_caption;
  Quantity lower;
  const char* lower_caption;
};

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
    const pelorix::PageSpec& page = layout[i];
    SCOPED_TRACE(want.title);
    EXPECT_EQ(page.button, want.button);
    EXPECT_EQ(page.hint, want.hint);
    EXPECT_EQ(page.title, want.title);
    ASSERT_EQ(page.instruments.size(), 2u);
    EXPECT_EQ(page.instruments[0].kind, pelorix::InstrumentKind::readout);
    EXPECT_EQ(page.instruments[0].quantity, want.upper);
    EXPECT_EQ(pelorix::caption_of(page.instruments[0]), want.upper_caption);
    EXPECT_EQ(page.instruments[1].quantity, want.lower);
    EXPECT_EQ(pelorix::caption_of(page.instruments[1]), want.lower_caption);
  }
}

// The .writes files name each read-out by page and box: every quantity has exactly one.
TEST(DefaultLayout, shows_every_quantity_once) {
  std::multiset<Quantity> shown;
  for (const auto& page : default_layout()) {
    for (const auto& instrument : page.instruments) shown.insert(instrument.quantity);
  }
  for (std::size_t q = 0; q < pelorix::nmea::quantity_count; ++q) {
    EXPECT_EQ(shown.count(Quantity(q)), 1u) << "quantity " << q;
  }
}

TEST(Layout, first_place_counts_pages_from_one_and_slots_from_the_top) {
  const pelorix::Layout layout = {
      {"&A", "", "A", {{pelorix::InstrumentKind::readout, Quantity::latitude, {}}}},
      {"&B",
       "",
       "B",
       {{pelorix::InstrumentKind::readout, Quantity::depth, {}},
        {pelorix::InstrumentKind::readout, Quantity::latitude, {"Lat."}}}},
  };
  const auto depth = pelorix::first_place(layout, Quantity::depth);
  ASSERT_TRUE(depth);
  EXPECT_EQ(depth->page, 2);
  EXPECT_EQ(depth->slot, 0);
  const auto latitude = pelorix::first_place(layout, Quantity::latitude);
  ASSERT_TRUE(latitude);
  EXPECT_EQ(latitude->page, 1);
  EXPECT_FALSE(pelorix::first_place(layout, Quantity::longitude));
  EXPECT_EQ(pelorix::caption_of(layout[1].instruments[1]), "Lat.");
  EXPECT_EQ(pelorix::caption_of(layout[1].instruments[0]), "Depth");
}

Readings of(std::initializer_list<Quantity> quantities) {
  Readings readings;
  for (Quantity q : quantities) readings.add(q, Unit::none, 1.0);
  return readings;
}

// Ticks until `quantity` is among the expired, at most 30.
int ticks_until_expired(Freshness& freshness, Quantity quantity) {
  for (int tick = 1; tick <= 30; ++tick) {
    if (freshness.tick()[std::size_t(quantity)]) return tick;
  }
  return -1;
}

struct LifeCase {
  const char* legend;
  std::initializer_list<Quantity> received;
  Quantity watched;
  int blanked_on_tick;
};

// As the pages always kept them: a renewal gives 10 ticks and the 11th blanks.
TEST(Freshness, values_live_by_what_renews_them) {
  const LifeCase cases[] = {
      {"a depth lives ten ticks", {Quantity::depth}, Quantity::depth, page_lifetime + 1},
      {"water temperature alone renews nothing",
       {Quantity::water_temperature},
       Quantity::water_temperature,
       1},
      {"water temperature lives while depths come",
       {Quantity::water_temperature, Quantity::depth},
       Quantity::water_temperature,
       page_lifetime + 1},
      {"a wind angle renews its speed",
       {Quantity::apparent_wind_angle},
       Quantity::apparent_wind_speed,
       page_lifetime + 1},
      {"a speed over ground renews its course",
       {Quantity::speed_over_ground},
       Quantity::course_over_ground,
       page_lifetime + 1},
      {"a longitude renews its latitude",
       {Quantity::longitude},
       Quantity::latitude,
       page_lifetime + 1},
      {"a position renews no course",
       {Quantity::latitude, Quantity::longitude},
       Quantity::course_over_ground,
       1},
      {"nothing received is blank at once", {}, Quantity::depth, 1},
  };
  for (const LifeCase& c : cases) {
    Freshness freshness;
    freshness.renew(of(c.received));
    EXPECT_EQ(ticks_until_expired(freshness, c.watched), c.blanked_on_tick) << c.legend;
  }
}

TEST(Freshness, an_expired_value_stays_expired_each_tick_until_renewed) {
  Freshness freshness;
  freshness.renew(of({Quantity::depth}));
  for (int i = 0; i < page_lifetime; ++i) EXPECT_FALSE(freshness.tick()[0]);
  EXPECT_TRUE(freshness.tick()[0]);
  EXPECT_TRUE(freshness.tick()[0]);
  freshness.renew(of({Quantity::depth}));
  EXPECT_EQ(freshness.lifetime(Quantity::water_temperature), page_lifetime);
  EXPECT_FALSE(freshness.tick()[0]);
}

}  // namespace
