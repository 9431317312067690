// Derived values in the boat state: worked out from the sentences that complete them, told apart
// from sent values, standing back for what the boat sends, never outliving their inputs; and
// damping as the read-outs get it.
#include "model/derivation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "nmea/sentence_stream.h"

namespace {

using namespace pelorix;
using model::BoatState;
using model::Derivation;
using model::DerivationChoice;
using model::Origin;
using model::QuantitySet;
using quantity::Key;

constexpr double pi = std::numbers::pi;
constexpr double knot = 1852.0 / 3600;  // metres a second

double rad(double degrees) {
  return degrees * pi / 180;
}

// Sentences through the decoder into a state, each followed by the derivation, on a clock the
// test sets. Every sentence gives its values (MWV its apparent wind too, as the default pages'
// own sentences would).
struct Boat {
  explicit Boat(const DerivationChoice& choice = {}) {
    derivation.choose(choice);
    sentences.set_face_sources(nmea::FaceSources::every_sentence);
  }

  void line(std::string_view text) {
    const std::string bytes = std::string(text) + "\r\n";
    sentences.feed(bytes, [this](const nmea::Received& received) {
      const QuantitySet changed = state.apply(received.readings);
      shown = derivation.update(state, changed, now);
      return true;
    });
  }
  void lines(std::initializer_list<const char*> texts) {
    for (const char* text : texts) line(text);
  }
  QuantitySet tick() {
    const QuantitySet expired = state.tick();
    derivation.forget(expired);
    return expired;
  }

  nmea::SentenceStream sentences;
  BoatState state;
  Derivation derivation;
  QuantitySet shown;  // what the last sentence's derivation gave
  double now = 0;
};

// ---- What is derived, and when ----

struct Expected {
  Key key;
  std::optional<double> si;  // absent: no value
  Origin origin = Origin::derived;
};

struct Scenario {
  const char* legend;
  DerivationChoice choice;
  std::vector<const char*> lines;
  std::vector<Expected> expected;
};

// The wind of the beam reach worked in derived_test.cpp, in knots: AWA 90, AWS 10, STW 5 give
// TWA 116.5650512 and TWS 11.1803399; VMG = 5 cos 116.5650512 = -2.2360680 knots.
const double twa = rad(116.565051177078);
const double tws = 11.1803398874989 * knot;
const char* const beam_reach[] = {"$IIMWV,90.0,R,10.0,N,A", "$IIVHW,,T,,M,5.0,N,,K"};

const Scenario scenarios[] = {
    {"apparent wind and speed through water: true wind, VMG",
     {},
     {beam_reach[0], beam_reach[1]},
     {{Key::true_wind_angle, twa},
      {Key::true_wind_speed, tws},
      {Key::velocity_made_good, -2.23606797749979 * knot},
      {Key::wind_direction_true, std::nullopt},  // no heading: no direction
      {Key::ground_wind_speed, std::nullopt}}},
    {"the speed first, the wind after: the same",
     {},
     {beam_reach[1], beam_reach[0]},
     {{Key::true_wind_angle, twa}, {Key::true_wind_speed, tws}}},
    {"the boat's own true wind stands",
     {},
     {"$IIMWV,120.0,T,11.0,N,A", beam_reach[0], beam_reach[1]},
     {{Key::true_wind_angle, rad(120), Origin::sent},
      {Key::true_wind_speed, 11 * knot, Origin::sent},
      // VMG from the sent angle: 5 cos 120 = -2.5 knots
      {Key::velocity_made_good, -2.5 * knot}}},
    {"computing true wind by choice replaces the boat's own, whichever came last",
     {.compute_true_wind = true},
     {beam_reach[0], beam_reach[1], "$IIMWV,120.0,T,11.0,N,A"},
     {{Key::true_wind_angle, twa}, {Key::true_wind_speed, tws}}},
    {"a true heading from HDG's variation turns the angle into a direction",
     {},
     // 350 magnetic + 10 E = 0 true; 0 + 116.5650512 = 116.5650512
     {beam_reach[0], beam_reach[1], "$HCHDG,350.0,,,10.0,E"},
     {{Key::heading_true, 0, Origin::sent}, {Key::wind_direction_true, twa}}},
    {"a magnetic heading and RMC's variation give the true heading",
     {},
     // 100 magnetic - 3.5 W = 96.5 true; 96.5 + 116.5650512 = 213.0650512
     {"$GPRMC,120000,A,4807.038,N,01131.000,E,0.0,0.0,010126,3.5,W", "$IIHDM,100.0,M",
      beam_reach[0], beam_reach[1]},
     {{Key::heading_true, rad(96.5)}, {Key::wind_direction_true, rad(213.065051177078)}}},
    {"a true wind speed from MWD stands, the angle is worked out beside it",
     {},
     {"$IIMWD,200.0,T,190.0,M,12.0,N,6.2,M", beam_reach[0], beam_reach[1]},
     {{Key::true_wind_speed, 12 * knot, Origin::sent}, {Key::true_wind_angle, twa}}},
    {"the boat's own wind direction stands",
     {},
     {"$IIMWD,200.0,T,190.0,M,12.0,N,6.2,M", "$IIHDT,0.0,T", beam_reach[0], beam_reach[1]},
     {{Key::wind_direction_true, rad(200), Origin::sent}}},
    {"no speed through water: the wind over the ground, never a true wind",
     {},
     // set east by a current, worked in derived_test.cpp: GWD 343.3007558, GWS 10.4403065 knots
     {"$IIMWV,0.0,R,10.0,N,A", "$IIHDT,0.0,T", "$IIVTG,90.0,T,,M,3.0,N,,K,A"},
     {{Key::ground_wind_direction, rad(343.300755766006)},
      {Key::ground_wind_speed, 10.4403065089106 * knot},
      // from the heading 0: 343.3007558 = -16.6992442, to port
      {Key::ground_wind_angle, rad(-16.6992442339936)},
      {Key::true_wind_angle, std::nullopt},
      {Key::wind_direction_true, std::nullopt},
      {Key::velocity_made_good, std::nullopt}}},
    {"a speed through water takes the ground wind back",
     {},
     {"$IIHDT,0.0,T", "$IIVTG,90.0,T,,M,3.0,N,,K,A", beam_reach[0], beam_reach[1]},
     {{Key::ground_wind_speed, std::nullopt}, {Key::true_wind_angle, twa}}},
    {"the keel's offset: 10 m below the transducer, keel 1.5 m below it: 8.5 m",
     {.keel_below_transducer = 1.5},
     {"$SDDBT,32.8,f,10.0,M,5.5,F"},
     {{Key::depth_below_keel, 8.5}, {Key::depth_below_surface, std::nullopt}}},
    {"the waterline's offset: 10 m below the transducer, 0.5 m under water: 10.5 m",
     {.transducer_below_waterline = 0.5},
     {"$SDDBT,32.8,f,10.0,M,5.5,F"},
     {{Key::depth_below_surface, 10.5}, {Key::depth_below_keel, std::nullopt}}},
    {"a DPT that carries its keel offset: its own depth below keel stands",
     {.keel_below_transducer = 1.5},
     {"$SDDPT,10.0,-1.2"},
     {{Key::depth_below_keel, 8.8, Origin::sent}}},
    {"no offsets chosen: no depth derived",
     {},
     {"$SDDBT,32.8,f,10.0,M,5.5,F"},
     {{Key::depth_below_keel, std::nullopt}, {Key::depth_below_surface, std::nullopt}}},
    {"a wind with an empty speed field is no input",
     {},
     {"$IIMWV,90.0,R,,N,A", beam_reach[1]},
     {{Key::true_wind_angle, std::nullopt}}},
};

TEST(Derivation, WorksOutWhatTheSentencesComplete) {
  for (const Scenario& s : scenarios) {
    Boat boat(s.choice);
    for (const char* line : s.lines) boat.line(line);
    for (const Expected& e : s.expected) {
      const std::string what =
          std::string(s.legend) + ": " + std::string(quantity::row(e.key).word);
      const std::optional<double> si = boat.state.si(e.key);
      ASSERT_EQ(si.has_value(), e.si.has_value()) << what;
      if (!si) continue;
      const bool angle = quantity::row(e.key).dimension == quantity::Dimension::angle;
      EXPECT_NEAR(angle ? std::remainder(*si - *e.si, 2 * pi) : *si - *e.si, 0, 1e-9) << what;
      EXPECT_EQ(boat.state.origin(e.key), e.origin) << what;
    }
  }
}

// ---- Freshness ----

TEST(Derivation, AnExpiredInputIsNeverCombined) {
  Boat boat;
  boat.line(beam_reach[1]);
  for (int i = 0; i <= quantity::lifetime; ++i) boat.tick();
  ASSERT_FALSE(boat.state.present(Key::speed_through_water));
  boat.line(beam_reach[0]);
  EXPECT_FALSE(boat.state.present(Key::true_wind_angle));
  EXPECT_TRUE(boat.shown.empty());
}

TEST(Derivation, ADerivedValueLivesNoLongerThanItsOldestInput) {
  Boat boat;
  boat.line(beam_reach[1]);  // the speed, ten ticks to live
  for (int i = 0; i < 6; ++i) boat.tick();
  boat.line(beam_reach[0]);  // the wind, fresh: the true wind has the speed's four left
  ASSERT_TRUE(boat.state.present(Key::true_wind_angle));
  EXPECT_EQ(boat.state.ticks_left(Key::true_wind_angle), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(boat.tick().empty()) << "tick " << i;
  }
  const QuantitySet expired = boat.tick();
  EXPECT_TRUE(expired.contains(Key::speed_through_water));
  EXPECT_TRUE(expired.contains(Key::true_wind_angle));
  EXPECT_TRUE(expired.contains(Key::true_wind_speed));
  EXPECT_TRUE(expired.contains(Key::velocity_made_good));
  EXPECT_FALSE(expired.contains(Key::apparent_wind_angle));
  EXPECT_FALSE(boat.state.present(Key::true_wind_angle));
}

TEST(Derivation, AnOffsetClearedTakesItsDepthBack) {
  Boat boat({.keel_below_transducer = 1.5});
  boat.line("$SDDBT,,f,10.0,M,,F");
  ASSERT_TRUE(boat.state.present(Key::depth_below_keel));
  boat.derivation.choose({});
  boat.line("$SDDBT,,f,11.0,M,,F");
  EXPECT_FALSE(boat.state.present(Key::depth_below_keel));
  EXPECT_TRUE(boat.shown.contains(Key::depth_below_keel)) << "told, so that the face blanks it";
}

TEST(Derivation, TheBoatsOwnTrueWindTakesThePlaceOfAComputedOne) {
  Boat boat;
  boat.lines({beam_reach[0], beam_reach[1]});
  ASSERT_EQ(boat.state.origin(Key::true_wind_angle), Origin::derived);
  boat.line("$IIMWV,120.0,T,11.0,N,A");
  EXPECT_EQ(boat.state.origin(Key::true_wind_angle), Origin::sent);
  boat.lines({beam_reach[0], beam_reach[1]});
  EXPECT_EQ(boat.state.origin(Key::true_wind_angle), Origin::sent);
  EXPECT_NEAR(*boat.state.si(Key::true_wind_angle), rad(120), 1e-12);
}

// ---- Damping ----

TEST(Derivation, DampingSteadiesWhatTheStateGivesAndKeepsTheSentValueForDeriving) {
  DerivationChoice choice;
  choice.damping.seconds[static_cast<std::size_t>(Key::depth)] = 1;
  choice.keel_below_transducer = 1;
  Boat boat(choice);
  boat.line("$SDDBT,,f,10.0,M,,F");
  boat.now = 1;
  boat.line("$SDDBT,,f,20.0,M,,F");
  // 10 + (1 - e^-1) 10 = 16.3212056
  EXPECT_NEAR(*boat.state.si(Key::depth), 16.3212055882856, 1e-9);
  EXPECT_EQ(boat.state.origin(Key::depth), Origin::sent);
  EXPECT_TRUE(boat.shown.contains(Key::depth));
  // The keel's depth from the sounder's own 20 m, not the damped figure.
  EXPECT_NEAR(*boat.state.si(Key::depth_below_keel), 19, 1e-12);
  std::string text;
  model::append_readout(text, boat.state, Key::depth, {}, ".");
  std::string sent_16_3;
  Boat other;
  other.line("$SDDBT,,f,16.3,M,,F");
  model::append_readout(sent_16_3, other.state, Key::depth, {}, ".");
  EXPECT_EQ(text, sent_16_3) << "the damped depth reads as a sounder's 16.3 m";
}

struct AngleDamping {
  const char* legend;
  Key key;
  const char* first;
  const char* second;
  double expected_degrees;  // as shown: a direction within 0..360, a side angle within -180..180
  const char* sent;         // a sentence that sends the expected value itself
};

// Half way (dt = ln 2 at one second) between two angles across the line where their numbers jump,
// both ways: the mean of their vectors, never the mean of their numbers, and shown as a sent value
// of it would be, a direction within one turn.
const AngleDamping angle_dampings[] = {
    {"apparent wind from 170 to 190 (170 to port): astern, not ahead", Key::apparent_wind_angle,
     "$IIMWV,170.0,R,10.0,N,A", "$IIMWV,190.0,R,10.0,N,A", 180, "$IIMWV,180.0,R,10.0,N,A"},
    {"apparent wind from 30 to port to 10 to starboard: 10 to port", Key::apparent_wind_angle,
     "$IIMWV,330.0,R,10.0,N,A", "$IIMWV,10.0,R,10.0,N,A", -10, "$IIMWV,350.0,R,10.0,N,A"},
    {"heading from 350 to 10: north, not south", Key::heading_true, "$IIHDT,350.0,T",
     "$IIHDT,10.0,T", 0, "$IIHDT,0.0,T"},
    {"heading from 10 to 350: north, not 360", Key::heading_true, "$IIHDT,10.0,T", "$IIHDT,350.0,T",
     0, "$IIHDT,0.0,T"},
    {"heading from 10 to 310: 340, not -20", Key::heading_true, "$IIHDT,10.0,T", "$IIHDT,310.0,T",
     340, "$IIHDT,340.0,T"},
    {"heading from 310 to 10: 340", Key::heading_true, "$IIHDT,310.0,T", "$IIHDT,10.0,T", 340,
     "$IIHDT,340.0,T"},
    {"wind direction from 20 to 300: 340", Key::wind_direction_true, "$WIMWD,20.0,T,,M,,N,,M",
     "$WIMWD,300.0,T,,M,,N,,M", 340, "$WIMWD,340.0,T,,M,,N,,M"},
};

TEST(Derivation, DampsAnglesAsVectorsAndShowsThemInTheirRange) {
  for (const AngleDamping& c : angle_dampings) {
    DerivationChoice choice;
    choice.damping.seconds[static_cast<std::size_t>(c.key)] = 1;
    Boat boat(choice);
    boat.line(c.first);
    boat.now = std::log(2.0);
    boat.line(c.second);
    const double shown = *boat.state.si(c.key);
    EXPECT_NEAR(shown, rad(c.expected_degrees), 1e-9) << c.legend;
    if (quantity::row(c.key).range.lowest >= 0) {
      EXPECT_GE(shown, 0) << c.legend;
      EXPECT_LT(shown, 2 * pi) << c.legend;
    }
    Boat sent;
    sent.line(c.sent);
    std::string text, sent_text;
    model::append_readout(text, boat.state, c.key, {}, ".");
    model::append_readout(sent_text, sent.state, c.key, {}, ".");
    EXPECT_EQ(text, sent_text) << c.legend;
  }
}

}  // namespace
