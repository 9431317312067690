// The catalogue of instruments by name, layouts read from the settings' words, and the pages made
// for what a boat sends.
#include <gtest/gtest.h>

#include <set>

#include "layout/boat_pages.h"
#include "layout/catalogue.h"
#include "quantity/quantity.h"

namespace {

using namespace pelorix;
using nmea::Quantity;

// Builds the plain read-out choice of `quantity`, with its third member left empty; catalogue
// lookups and resolved pages are compared against this form.
InstrumentChoice readout(Quantity quantity) {
  return {InstrumentKind::readout, quantity, {}};
}

// Checks that the catalogue round-trips. Each name is unique, instrument_named(name) gives back
// the entry's choice, and name_of(choice) gives back the name. Every quantity row's Signal K path
// must also resolve to that quantity's plain read-out.
TEST(Catalogue, names_each_quantitys_readout_by_its_signalk_path_and_nothing_twice) {
  std::set<std::string> names;
  for (const CatalogueEntry& entry : catalogue()) {
    // std::set::insert sets .second to false when the name is already present, so a repeated name
    // fails here and is printed.
    EXPECT_TRUE(names.insert(entry.name).second) << entry.name << " twice";
    EXPECT_EQ(instrument_named(entry.name), entry.choice) << entry.name;
    EXPECT_EQ(name_of(entry.choice), entry.name);
  }
  // Each row of quantity::rows is walked, so adding a row without a catalogue read-out under its
  // Signal K path fails this loop.
  for (const quantity::Row& row : quantity::rows) {
    EXPECT_EQ(instrument_named(row.signalk_path), readout(row.key)) << row.signalk_path;
  }
  // Lookups are exact. An unknown suffix after the colon, the empty name and a path with a
  // trailing space each give an empty result rather than a near match.
  EXPECT_FALSE(instrument_named("environment.depth.belowTransducer:chart"));
  EXPECT_FALSE(instrument_named(""));
  EXPECT_FALSE(instrument_named("navigation.speedOverGround "));
}

// Each case pairs a quantity with the subject its plain read-out must be filed under.
TEST(Catalogue, groups_the_instruments_by_subject) {
  const struct {
    Quantity quantity;
    Subject subject;
  } cases[] = {
      {Quantity::depth, Subject::depth},
      {Quantity::apparent_wind_angle, Subject::wind},
      {Quantity::apparent_wind_speed, Subject::wind},
      {Quantity::speed_over_ground, Subject::speed},
      {Quantity::course_over_ground, Subject::heading},
      {Quantity::latitude, Subject::position},
      {Quantity::water_temperature, Subject::environment},
      {Quantity::waypoint_id, Subject::navigation},
      {Quantity::waypoint_arrived, Subject::navigation},
  };
  // Finds the entry whose choice is the quantity's plain read-out. ASSERT_NE stops the test before
  // `entry` could be dereferenced at end().
  for (const auto& c : cases) {
    const auto entry = std::find_if(catalogue().begin(), catalogue().end(),
                                    [&](const auto& e) { return e.choice == readout(c.quantity); });
    ASSERT_NE(entry, catalogue().end());
    EXPECT_EQ(entry->subject, c.subject) << entry->name;
  }
  // The whole catalogue must also be ordered by subject, so the entries of one subject stand
  // together. The comparison uses the Subject enum's own order.
  EXPECT_TRUE(std::is_sorted(catalogue().begin(), catalogue().end(),
                             [](const auto& a, const auto& b) { return a.subject < b.subject; }));
}

// A name, a yes or no and a moment have read-outs, but no graph: there is no amount to plot.
TEST(Catalogue, offers_a_graph_only_of_an_amount) {
  // Each case pairs a name with whether instrument_named must find it.
  const struct {
    const char* name;
    bool offered;
  } cases[] = {
      {"navigation.courseRhumbline.nextPoint.ID", true},
      {"notifications.arrivalCircleEntered", true},
      {"navigation.courseRhumbline.nextPoint.ID:graph", false},
      {"notifications.arrivalCircleEntered:graph", false},
      {"navigation.datetime:graph", false},
      {"navigation.courseRhumbline.nextPoint.distance:graph", true},
  };
  // A ":graph" suffix asks for a quantity's graph. The waypoint ID, the arrival notice and the
  // date-time give none, while the distance to the next point gives one.
  for (const auto& c : cases) EXPECT_EQ(instrument_named(c.name).has_value(), c.offered) << c.name;
  // Walks the catalogue the other way: every graph entry must be of a quantity whose row dimension
  // counts as an amount.
  for (const CatalogueEntry& entry : catalogue()) {
    if (entry.choice.kind != InstrumentKind::graph) continue;
    EXPECT_TRUE(quantity::is_amount(quantity::row(entry.choice.quantity).dimension)) << entry.name;
  }
}

// The default layout, written as words and read back, is the default layout itself: buttons,
// hints, Alt letters and all.
TEST(ResolveLayout, the_default_pages_words_are_the_default_pages) {
  // Empty words resolve to the default layout. The default layout's own words also resolve back to
  // it, with no problem reported.
  EXPECT_EQ(resolve_layout({}).layout, default_layout());
  const ResolvedLayout resolved = resolve_layout(words_of(default_layout()));
  EXPECT_EQ(resolved.layout, default_layout());
  EXPECT_TRUE(resolved.problems.empty());
}

TEST(ResolveLayout, reads_pages_as_the_user_wrote_them) {
  // The first page mixes a known name, an empty name and a name with an unknown suffix. The second
  // repeats the default Wind page's title and names, and the third has no title.
  const LayoutWords words = {
      {"Passage & log",
       {"navigation.speedOverGround", "", "environment.wind.angleApparent:nothing"}},
      {"Wind", {"environment.wind.angleApparent", "environment.wind.speedApparent"}},
      {"", {"environment.depth.belowTransducer"}},
  };
  const ResolvedLayout resolved = resolve_layout(words);
  ASSERT_EQ(resolved.layout.size(), 3u);
  const PageLayout& passage = resolved.layout[0];
  EXPECT_EQ(passage.title, "Passage & log");
  // The & in a title is doubled in the button, so Qt shows an ampersand instead of taking the next
  // letter as an Alt key.
  EXPECT_EQ(passage.button, "Passage && log") << "an & in a title is no Alt letter";
  // Three names make four places; the empty name and the unknown one leave theirs empty.
  EXPECT_EQ(passage.instruments, (std::vector<Slot>{readout(Quantity::speed_over_ground),
                                                    std::nullopt, std::nullopt, std::nullopt}));
  // Only the unknown name is reported, once. The report gives its page and place, both counted
  // from 1, and quotes the name; an empty name is no problem.
  ASSERT_EQ(resolved.problems.size(), 1u);
  EXPECT_NE(resolved.problems[0].find("Page 1"), std::string::npos) << resolved.problems[0];
  EXPECT_NE(resolved.problems[0].find("place 3"), std::string::npos) << resolved.problems[0];
  EXPECT_NE(resolved.problems[0].find("\"environment.wind.angleApparent:nothing\""),
            std::string::npos)
      << resolved.problems[0];
  // A default page, wherever it stands, keeps its button and Alt letter.
  EXPECT_EQ(resolved.layout[1], default_layout()[1]);
  // An untitled page is called "Page" plus its position, here 3. Its single name keeps a single
  // place.
  EXPECT_EQ(resolved.layout[2].title, "Page 3");
  EXPECT_EQ(resolved.layout[2].instruments.size(), 1u);
}

// readable accepts 1 to 20 pages, each of 1 to 6 names. An empty layout, an empty page, a seventh
// name or a 21st page fails.
TEST(LayoutWords, a_readable_layout_has_one_to_twenty_pages_of_one_to_six_places) {
  const PageWords one{"A", {"x"}};
  const struct {
    const char* legend;
    LayoutWords words;
    bool readable;
  } cases[] = {
      {"no pages", {}, false},
      {"one page of one", {one}, true},
      {"a page without instruments", {one, {"B", {}}}, false},
      {"six places", {{"A", {"a", "b", "c", "d", "e", "f"}}}, true},
      {"seven places", {{"A", {"a", "b", "c", "d", "e", "f", "g"}}}, false},
      {"twenty pages", LayoutWords(20, one), true},
      {"twenty-one pages", LayoutWords(21, one), false},
  };
  for (const auto& c : cases) EXPECT_EQ(readable(c.words), c.readable) << c.legend;
  // slots_for rounds a count of names up to the places a page has: 1 stays 1, 3 becomes 4 and 5
  // becomes 6. That is why three names gave four places above.
  EXPECT_EQ(slots_for(1), 1);
  EXPECT_EQ(slots_for(3), 4);
  EXPECT_EQ(slots_for(5), 6);
}

// What arrived decides which pages are added; the user's pages stay as they were, first.
TEST(BoatPages, adds_a_page_for_each_subject_that_arrived_after_the_users_own) {
  // The user's page already shows depth as both a read-out and a graph.
  const LayoutWords mine = {
      {"Mine", {"environment.depth.belowTransducer", "environment.depth.belowTransducer:graph"}}};
  // Turns a set of quantities into the predicate with_boat_pages asks. The set is captured by
  // value, so the predicate owns its copy.
  const auto arrived_of = [](std::set<Quantity> arrived) {
    return [arrived](Quantity q) { return arrived.count(q) > 0; };
  };
  // When nothing arrived, or only what a page already shows, the words come back equal to the
  // input.
  EXPECT_EQ(with_boat_pages(mine, arrived_of({})), mine) << "nothing arrived";
  EXPECT_EQ(with_boat_pages(mine, arrived_of({Quantity::depth})), mine)
      << "what arrived is on a page already";

  // Course, speed and apparent wind arrived. The expected result is two pages after the user's:
  // Wind first, then Course.
  const auto added = with_boat_pages(
      mine, arrived_of({Quantity::course_over_ground, Quantity::speed_over_ground,
                        Quantity::apparent_wind_angle, Quantity::apparent_wind_speed}));
  ASSERT_EQ(added.size(), 3u);
  EXPECT_EQ(added[0], mine[0]);
  EXPECT_EQ(added[1].title, "Wind");
  for (const char* name : {"environment.wind.angleApparent", "environment.wind.speedApparent"}) {
    EXPECT_NE(std::find(added[1].instruments.begin(), added[1].instruments.end(), name),
              added[1].instruments.end())
        << name;
  }
  EXPECT_EQ(
      added[2],
      (PageWords{"Course", {"navigation.courseOverGroundTrue", "navigation.speedOverGround"}}));
  // Every page in the result must itself be readable and name only known instruments or empty
  // places.
  for (const PageWords& page : added) {
    EXPECT_TRUE(readable({page})) << page.title;
    for (const std::string& name : page.instruments) {
      EXPECT_TRUE(name.empty() || instrument_named(name)) << name;
    }
  }
  // Asking again with a layout that already holds the added pages changes nothing, so the call can
  // be repeated on its own output.
  EXPECT_EQ(with_boat_pages(
                added, arrived_of({Quantity::course_over_ground, Quantity::apparent_wind_angle})),
            added)
      << "asked again, it adds nothing";
}

// A boat that follows a route (RMB) gets a Waypoint page with what its plotter sends, in the
// table's order, the rest of the page left empty.
TEST(BoatPages, a_route_gives_a_waypoint_page) {
  // Only the waypoint ID, the waypoint distance and the cross-track error arrive, and no user
  // pages are given.
  const auto added = with_boat_pages({}, [](Quantity q) {
    return q == Quantity::waypoint_id || q == Quantity::waypoint_distance ||
           q == Quantity::cross_track_error;
  });
  ASSERT_EQ(added.size(), 1u);
  // Three names fill three of the page's four places (slots_for(3) is 4), so the fourth is an
  // empty name.
  EXPECT_EQ(added[0], (PageWords{"Waypoint",
                                 {"navigation.courseRhumbline.nextPoint.ID",
                                  "navigation.courseRhumbline.nextPoint.distance",
                                  "navigation.courseRhumbline.crossTrackError", ""}}));
}

TEST(BoatPages, never_makes_more_pages_than_a_face_holds) {
  // The layout starts one page short of most_pages and every quantity counts as arrived. Only one
  // page fits, so the result holds exactly most_pages.
  const LayoutWords full(most_pages - 1, PageWords{"A", {"environment.depth.belowTransducer"}});
  const LayoutWords added = with_boat_pages(full, [](Quantity) { return true; });
  EXPECT_EQ(added.size(), std::size_t{most_pages});
}

}  // namespace
