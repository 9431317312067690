// The boat state against the face as it has always worked: the same texts from the kept readings,
// the same lifetimes as the pages, and SI values beside the digits.
#include "model/boat_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "display/readout_table.h"
#include "nmea/decoder.h"
#include "nmea/format.h"
#include "nmea/sentence_stream.h"
#include "signalk/messages.h"

namespace {

using namespace pelorix;
using model::BoatState;
using model::QuantitySet;
using quantity::Key;

std::string readout(const BoatState& state, Key k, const nmea::UnitChoice& units = {},
                    std::string_view dp = ".") {
  std::string text;
  model::append_readout(text, state, k, units, dp);
  return text;
}

std::string file_text(const std::string& name) {
  std::ifstream in(std::string(PELORIX_TEST_DATA) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// ---- Every read-out of the captured logs, rebuilt from the state ----

struct LogCase {
  const char* log;
  nmea::UnitChoice units;
  bool accept_wrong_checksums = false;
};

void PrintTo(const LogCase& c, std::ostream* os) {
  *os << c.log << " in units " << static_cast<int>(c.units.depth) << "/"
      << static_cast<int>(c.units.speed) << "/" << static_cast<int>(c.units.temperature);
}

class RebuiltReadouts : public ::testing::TestWithParam<LogCase> {};

// "As sent" needs the sounder's own digits and letters, the other units the figures a DBT sent
// beside them: the state keeps all of it, so each text comes out as place_readings wrote it.
TEST_P(RebuiltReadouts, EqualWhatPlaceReadingsWrote) {
  const LogCase& c = GetParam();
  const std::string bytes = file_text(c.log);
  ASSERT_FALSE(bytes.empty()) << c.log;
  nmea::SentenceStream sentences;
  sentences.accept_wrong_checksums(c.accept_wrong_checksums);
  BoatState state;
  PageUpdate update;
  std::size_t compared = 0;
  sentences.feed(bytes, [&](const nmea::Received& received) {
    place_readings(received.readings, ".", c.units, update);
    const QuantitySet changed = state.apply(received.readings);
    EXPECT_EQ(changed.size() > 0, !received.readings.empty());
    // One write for each reading of the default pages, in order; the newer quantities have none.
    int write = 0;
    for (const nmea::Reading& r : received.readings) {
      const Key k = r.quantity;
      EXPECT_TRUE(changed.contains(k));
      if (!nmea::on_default_pages(k)) continue;
      if (write >= update.write_count) {
        ADD_FAILURE() << "a reading without its write: " << received.line;
        break;
      }
      EXPECT_EQ(readout(state, k, c.units), update.writes[write].text) << received.line;
      EXPECT_EQ(state.latest(k).no_fix, update.writes[write].no_fix) << received.line;
      ++write;
      ++compared;
    }
    EXPECT_EQ(write, update.write_count) << received.line;
    return true;
  });
  EXPECT_GT(compared, 0u);
}

using nmea::DepthUnit;
using nmea::SpeedUnit;
using nmea::TemperatureUnit;
constexpr nmea::UnitChoice metric{DepthUnit::metres, SpeedUnit::kilometres_per_hour,
                                  TemperatureUnit::celsius};
constexpr nmea::UnitChoice imperial{DepthUnit::feet, SpeedUnit::metres_per_second,
                                    TemperatureUnit::fahrenheit};
constexpr nmea::UnitChoice fathoms{DepthUnit::fathoms, SpeedUnit::knots, TemperatureUnit::as_sent};

INSTANTIATE_TEST_SUITE_P(
    CapturedLogs, RebuiltReadouts,
    ::testing::Values(LogCase{"bundg_zeus_9.log", {}}, LogCase{"bundg_zeus_9.log", metric},
                      LogCase{"bundg_zeus_9.log", imperial}, LogCase{"bundg_zeus_9.log", fathoms},
                      LogCase{"plaka.head2000.log", {}}, LogCase{"plaka.head2000.log", imperial},
                      LogCase{"plaka.head2000.log", fathoms}, LogCase{"handmade.log", {}},
                      LogCase{"handmade.log", metric}, LogCase{"handmade.log", imperial},
                      LogCase{"stray_lf.log", {}}, LogCase{"checksums.log", {}},
                      LogCase{"checksums.log", {}, true}));

// A DBT's feet and fathoms travel unread beside its metres; the state reads them as it keeps the
// reading, so that they show in those units once the line is gone (its buffer reused).
TEST(OtherUnits, AreKeptOnceTheLineIsGone) {
  std::string line = "$SDDBT,12.1,f,3.7,M,2.0,F";
  nmea::Readings readings;
  nmea::decode_sentence(line, readings);
  BoatState state;
  state.apply(readings);
  line.assign(line.size(), '9');
  EXPECT_EQ(readout(state, Key::depth, imperial), "12.1 ft.");
  EXPECT_EQ(readout(state, Key::depth, fathoms), "2.0 fm.");
  EXPECT_EQ(readout(state, Key::depth, {}), "3.7 Mtr.");
}

// ---- Lifetimes, step by step against the pages ----

// Today's face in miniature, as Form1 runs it: a write sets a box's text, a renewal gives its page
// ten ticks, and a tick blanks both boxes of a page whose lifetime had run out.
class Pages {
 public:
  Pages() {
    for (auto& page : text_) page[0] = page[1] = std::string(nmea::placeholder);
    // Where each quantity of the default pages shows, from the read-out table itself.
    for (const quantity::Row& row : quantity::rows) {
      if (!nmea::on_default_pages(row.key)) continue;
      nmea::Readings one;
      one.add(row.key, nmea::Unit::none, std::nullopt);
      PageUpdate update;
      place_readings(one, ".", update);
      place_[static_cast<std::size_t>(row.key)] = {update.writes[0].page,
                                                   update.writes[0].box == Box::upper ? 0 : 1};
    }
  }

  void apply(const nmea::Readings& readings) {
    PageUpdate update;
    place_readings(readings, ".", update);
    for (int i = 0; i < update.write_count; ++i) {
      const ReadoutWrite& w = update.writes[i];
      const int box = w.box == Box::upper ? 0 : 1;
      text_[w.page][box] = w.text;
      written_[w.page][box] = true;
    }
    for (int i = 0; i < update.renewed_count; ++i) ttl_[update.renewed_pages[i]] = page_lifetime;
  }

  // The quantities whose boxes held a write and were blanked.
  QuantitySet tick() {
    QuantitySet blanked;
    for (int page = 1; page <= 4; ++page) {
      if (ttl_[page] > 0) {
        --ttl_[page];
        continue;
      }
      for (int box = 0; box < 2; ++box) {
        if (written_[page][box]) blanked.insert(quantity_at(page, box));
        text_[page][box] = nmea::placeholder;
        written_[page][box] = false;
      }
    }
    return blanked;
  }

  const std::string& text(Key k) const {
    const auto [page, box] = place_[static_cast<std::size_t>(k)];
    return text_[page][box];
  }

 private:
  Key quantity_at(int page, int box) const {
    for (const quantity::Row& row : quantity::rows) {
      if (!nmea::on_default_pages(row.key)) continue;
      const auto place = place_[static_cast<std::size_t>(row.key)];
      if (place.first == page && place.second == box) return row.key;
    }
    return Key::depth;
  }

  std::string text_[5][2];
  bool written_[5][2]{};
  int ttl_[5]{};
  std::pair<int, int> place_[quantity::count]{};
};

// Drives the pages and the state side by side and stops at the first step where they differ.
class SideBySide {
 public:
  void line(std::string_view sentence) {
    nmea::Readings readings;
    nmea::decode_sentence(sentence, readings);
    apply(readings, sentence);
  }
  void signalk(std::string_view path, std::string_view value) {
    const std::string message = R"({"updates":[{"values":[{"path":")" + std::string(path) +
                                R"(","value":)" + std::string(value) + "}]}]}";
    reader_.read(message, [&](const nmea::Readings& readings) { apply(readings, message); });
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) {
      const QuantitySet blanked = pages_.tick();
      // The pages hold the quantities of the default pages; RMC's date and variation expire in
      // the state alone.
      QuantitySet expired;
      state_.tick().for_each([&](Key k) {
        if (nmea::on_default_pages(k)) expired.insert(k);
      });
      ++ticks_;
      EXPECT_EQ(expired, blanked) << "tick " << ticks_;
      compare("tick " + std::to_string(ticks_));
    }
  }
  const BoatState& state() const { return state_; }

  void apply(const nmea::Readings& readings, std::string_view what) {
    pages_.apply(readings);
    state_.apply(readings);
    compare(std::string(what));
  }

 private:
  void compare(const std::string& after) {
    for (const quantity::Row& row : quantity::rows) {
      if (!nmea::on_default_pages(row.key)) continue;
      EXPECT_EQ(readout(state_, row.key), pages_.text(row.key)) << row.word << " after " << after;
    }
  }

  Pages pages_;
  BoatState state_;
  signalk::MessageReader reader_;
  int ticks_ = 0;
};

TEST(Lifetimes, ADepthShowsTenTicksAndGoesOnTheEleventhWithItsWaterTemperature) {
  SideBySide run;
  run.line("$SDDBT,12.1,f,3.7,M,2.0,F");
  run.line("$IIMTW,18.5,C");
  run.ticks(10);
  EXPECT_TRUE(run.state().present(Key::water_temperature));
  run.ticks(1);
  EXPECT_FALSE(run.state().present(Key::depth));
  EXPECT_FALSE(run.state().present(Key::water_temperature));
}

TEST(Lifetimes, AWaterTemperatureRenewsNothing) {
  SideBySide run;
  run.line("$SDDBT,12.1,f,3.7,M,2.0,F");
  run.ticks(8);
  run.line("$IIMTW,18.5,C");
  run.ticks(3);
  EXPECT_FALSE(run.state().present(Key::water_temperature));
  // With no depth at all, a temperature shows until the next tick.
  run.line("$IIMTW,19.0,C");
  EXPECT_TRUE(run.state().present(Key::water_temperature));
  run.ticks(1);
  EXPECT_FALSE(run.state().present(Key::water_temperature));
}

// A Signal K server sends a wind's angle and speed one by one; the page lived on either.
TEST(Lifetimes, AWindSpeedAloneKeepsItsAngleFresh) {
  SideBySide run;
  run.line("$IIVWR,45.0,L,12.3,N,6.3,M,22.8,K");
  run.ticks(8);
  run.signalk("environment.wind.speedApparent", "5.0");
  run.ticks(8);
  EXPECT_TRUE(run.state().present(Key::apparent_wind_angle));
  run.signalk("navigation.speedOverGround", "3.0");
  run.ticks(3);
  EXPECT_FALSE(run.state().present(Key::apparent_wind_angle));
  EXPECT_TRUE(run.state().present(Key::speed_over_ground));
  EXPECT_FALSE(run.state().present(Key::course_over_ground));  // it never came
}

TEST(Lifetimes, EmptyFieldsAndLostFixesLiveAsLongAsValues) {
  SideBySide run;
  run.line("$SDDBT,,f,,M,,F");
  run.line("$GPRMC,123519,V,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");
  run.ticks(5);
  run.line("$GPGLL,,,,,,V");
  run.ticks(10);
  EXPECT_TRUE(run.state().present(Key::latitude));
  EXPECT_FALSE(run.state().present(Key::course_over_ground));
  run.ticks(1);
}

// Both captured logs with the tick coming every few lines, fast and slow against the sentences.
TEST(Lifetimes, CapturedLogsWithTicksBetweenTheLines) {
  for (const char* log : {"bundg_zeus_9.log", "plaka.head2000.log"}) {
    for (int lines_a_tick : {3, 40}) {
      SCOPED_TRACE(std::string(log) + " a tick every " + std::to_string(lines_a_tick) + " lines");
      SideBySide run;
      nmea::SentenceStream sentences;
      int lines = 0;
      sentences.feed(file_text(log), [&](const nmea::Received& received) {
        run.apply(received.readings, received.line);
        if (++lines % lines_a_tick == 0) run.ticks(1);
        return !::testing::Test::HasFailure();
      });
      EXPECT_GT(lines, 100);
    }
  }
}

// ---- SI values beside the digits ----

struct SiCase {
  const char* legend;
  const char* line;
  Key key;
  double si;  // NAN: none
};

void PrintTo(const SiCase& c, std::ostream* os) {
  *os << c.legend;
}

class SiValues : public ::testing::TestWithParam<SiCase> {};

TEST_P(SiValues, KeepTheReadingInSiUnits) {
  const SiCase& c = GetParam();
  nmea::Readings readings;
  nmea::decode_sentence(c.line, readings);
  BoatState state;
  state.apply(readings);
  ASSERT_TRUE(state.present(c.key));
  if (std::isnan(c.si)) {
    EXPECT_FALSE(state.si(c.key).has_value());
  } else {
    ASSERT_TRUE(state.si(c.key).has_value());
    EXPECT_NEAR(*state.si(c.key), c.si, 1e-9 * std::max(1.0, std::abs(c.si)));
  }
}

constexpr double degrees = quantity::pi / 180;

INSTANTIATE_TEST_SUITE_P(
    Sentences, SiValues,
    ::testing::Values(
        SiCase{"depth in metres", "$SDDBT,12.1,f,3.7,M,2.0,F", Key::depth, 3.7},
        SiCase{"depth from feet alone", "$SDDBT,10.0,f,,M,,F", Key::depth, 3.048},
        SiCase{"no depth at all", "$SDDBT,,f,,M,,F", Key::depth, NAN},
        SiCase{"water in Celsius", "$IIMTW,18.5,C", Key::water_temperature, 291.65},
        SiCase{"water in Fahrenheit", "$IIMTW,50.0,F", Key::water_temperature, 283.15},
        SiCase{"water in an unknown unit", "$IIMTW,18.5,X", Key::water_temperature, NAN},
        SiCase{"wind to port is negative", "$IIVWR,45.0,L,12.3,N", Key::apparent_wind_angle,
               -45 * degrees},
        SiCase{"wind to starboard", "$IIVWR,45.0,R,12.3,N", Key::apparent_wind_angle, 45 * degrees},
        SiCase{"wind speed", "$IIVWR,45.0,R,10.0,N", Key::apparent_wind_speed, 10 * 1852 / 3600.0},
        SiCase{"course", "$GPRMC,,A,4807.038,S,01131.000,W,022.4,084.4", Key::course_over_ground,
               84.4 * degrees},
        SiCase{"south is negative", "$GPRMC,,A,4807.038,S,01131.000,W,022.4,084.4", Key::latitude,
               -(48 + 7.038 / 60) * degrees},
        SiCase{"west is negative", "$GPRMC,,A,4807.038,S,01131.000,W,022.4,084.4", Key::longitude,
               -(11 + 31.0 / 60) * degrees},
        SiCase{"north and east", "$GPGLL,4807.038,N,01131.000,E", Key::longitude,
               (11 + 31.0 / 60) * degrees},
        SiCase{"a position without its degrees", "$GPRMA,A,,,,,,,5.5,", Key::latitude, NAN}));

// The kept digits are copies: the line they came from may be gone.
TEST(Keeping, OutlivesTheLine) {
  BoatState state;
  {
    std::string line = "$GPGLL,4807.038,N,01131.000,E";
    nmea::Readings readings;
    nmea::decode_sentence(line, readings);
    state.apply(readings);
    line.assign(line.size(), 'x');
  }
  EXPECT_EQ(readout(state, Key::latitude), "48\u00B0 07.04' N");
  EXPECT_EQ(readout(state, Key::longitude), "011\u00B0 31.00' E");
}

// A waypoint's id is kept as text, whole up to the longest a name may be, after its line is gone;
// the arrival is a yes or no. Neither has a number a graph or damping could take.
TEST(Keeping, AWaypointsIdAndArrivalReadAsSent) {
  const struct {
    const char* line;
    const char* id;
    const char* arrived;
  } cases[] = {
      {"$GPRMB,A,0.66,L,003,004,4917.24,N,12309.57,W,001.3,052.5,000.5,V", "004", "\u2014"},
      {"$GPRMB,A,,,,ABCDEFGHIJKLMNOPQRST,,,,,,,,A", "ABCDEFGHIJKLMNOPQRST", "ARRIVED"},
      {"$GPRMB,A,,,,S\374d \"7\",,,,,,,,A", "S\u00FCd \"7\"", "ARRIVED"},
      {"$GPRMB,A,,,,,,,,,,,,", "- - - - -", "- - - - -"},
      {"$GPRMB,V,,,,WP7,,,,,,,,A", "- - - - -", "- - - - -"},
  };
  for (const auto& c : cases) {
    BoatState state;
    std::string line = c.line;
    nmea::Readings readings;
    nmea::decode_sentence(line, readings);
    state.apply(readings);
    line.assign(line.size(), 'x');
    EXPECT_EQ(readout(state, Key::waypoint_id), c.id) << c.line;
    EXPECT_EQ(readout(state, Key::waypoint_arrived), c.arrived) << c.line;
    EXPECT_FALSE(state.si(Key::waypoint_id)) << c.line;
  }
  BoatState state;
  nmea::Readings readings;
  nmea::decode_sentence("$GPRMB,A,,,,WP7,,,,,,,,A", readings);
  state.apply(readings);
  EXPECT_EQ(state.si(Key::waypoint_arrived), 1.0);
  // Ten ticks fresh, as every read-out; then gone.
  for (int tick = 0; tick < 10; ++tick) state.tick();
  EXPECT_EQ(readout(state, Key::waypoint_id), "WP7");
  EXPECT_EQ(state.tick(), (QuantitySet{Key::waypoint_id, Key::waypoint_arrived}));
  EXPECT_EQ(readout(state, Key::waypoint_id), "- - - - -");
}

TEST(Keeping, ApplyGivesTheQuantitiesThatGotAReading) {
  const struct {
    const char* line;
    QuantitySet changed;
  } cases[] = {
      {"$SDDBT,12.1,f,3.7,M,2.0,F", {Key::depth}},
      {"$GPRMC,,A,4807.038,S,01131.000,W,022.4,084.4",
       {Key::latitude, Key::longitude, Key::course_over_ground, Key::speed_over_ground}},
      {"$IIVWR,45.0,L,12.3,N", {Key::apparent_wind_angle, Key::apparent_wind_speed}},
      {"$WIMWV,57.5,R,13.0,N,A", {}},
  };
  for (const auto& c : cases) {
    nmea::Readings readings;
    nmea::decode_sentence(c.line, readings);
    BoatState state;
    EXPECT_EQ(state.apply(readings), c.changed) << c.line;
    EXPECT_EQ(state.apply(readings), c.changed) << c.line << " again";
  }
}

}  // namespace
