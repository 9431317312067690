// The shallow-water alarm as a table of scripts: depth readings, timer ticks, source failures and
// the user's silence, with the state the alarm must be in after each step.
#include "watch/shallow_alarm.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "display/readout_table.h"
#include "nmea/decoder.h"
#include "nmea/units.h"

namespace {

using namespace pelorix::watch;
using pelorix::nmea::Unit;

// The alarm as a short word: "-" quiet, "S" shallow, "L" depth lost; "!" while the tone sounds.
std::string state_of(const ShallowAlarm& alarm) {
  const char* words[] = {"-", "S", "L"};
  return std::string(words[static_cast<int>(alarm.alarm())]) + (alarm.sounding() ? "!" : "");
}

// Runs a script of steps, each "<action> =<state>", separated by ", ". Actions:
//   arm X     arm with a limit of X metres        disarm
//   d X       a depth of X metres                 d -     a depth reading with an empty field
//   t / tN    one timer tick / N ticks            err     the source reports an error
//   silence   the user silences the tone
// Returns the states seen, in the script's own form, so a failure shows where the run departed.
std::string run(const std::string& script) {
  ShallowAlarm alarm(pelorix::page_lifetime);
  std::istringstream steps(script);
  std::string step, seen;
  while (std::getline(steps, step, ',')) {
    std::istringstream words(step);
    std::string action, argument, expected;
    words >> action;
    if (action == "arm" || action == "d") words >> argument;
    words >> expected;
    if (action == "arm") {
      alarm.arm(std::stod(argument));
    } else if (action == "disarm") {
      alarm.disarm();
    } else if (action == "d") {
      alarm.depth(argument == "-" ? std::nullopt : std::optional<double>(std::stod(argument)));
    } else if (action == "err") {
      alarm.source_failed();
    } else if (action == "silence") {
      alarm.silence();
    } else if (action[0] == 't') {
      const int n = action.size() > 1 ? std::stoi(action.substr(1)) : 1;
      for (int i = 0; i < n; ++i) alarm.tick();
    } else {
      return "unknown step '" + step + "'";
    }
    if (!seen.empty()) seen += ", ";
    seen += action + (argument.empty() ? "" : " " + argument) + " =" + state_of(alarm);
  }
  return seen;
}

struct Script {
  const char* legend;
  const char* steps;
};

class AlarmScript : public ::testing::TestWithParam<Script> {};

TEST_P(AlarmScript, GoesThroughTheExpectedStates) {
  EXPECT_EQ(run(GetParam().steps), GetParam().steps) << GetParam().legend;
}

INSTANTIATE_TEST_SUITE_P(
    Watch, AlarmScript,
    ::testing::Values(
        Script{"disarmed means silent, whatever the depth", "d 0.5 =-, t20 =-, err =-, d 0.1 =-"},
        Script{"below the limit sounds at once", "arm 2 =-, d 3 =-, d 1.9 =S!"},
        Script{"at the limit is not below it", "arm 2 =-, d 2 =-, d 2.0001 =-"},
        Script{"above the limit stays quiet", "arm 2 =-, d 2.5 =-, d 40 =-"},
        Script{"the first depth after arming counts", "arm 2 =-, d 1.2 =S!"},
        Script{"a small limit: the margin is 0.3 m, not 10 %",
               "arm 1 =-, d 0.9 =S!, d 1.11 =S!, d 1.3 =S!, d 1.31 =-"},
        Script{"a large limit: the margin is 10 %",
               "arm 10 =-, d 9 =S!, d 10.9 =S!, d 11 =S!, d 11.01 =-"},
        Script{"flicker around the limit never sounds twice",
               "arm 2 =-, d 1.95 =S!, silence =S, d 2.05 =S, d 1.98 =S, d 2.1 =S, d 1.99 =S, "
               "d 2.29 =S"},
        Script{"silence, then back above the margin re-arms: the next shoal sounds again",
               "arm 2 =-, d 1.5 =S!, silence =S, t =S, d 2.31 =-, d 1.9 =S!"},
        Script{"silence keeps the alarm up, only the tone stops",
               "arm 2 =-, d 1 =S!, silence =S, t5 =S"},
        Script{"silence with nothing wrong does nothing for later",
               "arm 2 =-, silence =-, d 1 =S!"},
        Script{"depth lost by blanking: no depth for the page's lifetime",
               "arm 2 =-, d 5 =-, t10 =-, t =L!, t =L!"},
        Script{"a depth within the lifetime keeps the watch",
               "arm 2 =-, d 5 =-, t9 =-, d 5 =-, t10 =-, t =L!"},
        Script{"armed before any depth: a lifetime to arrive, then lost",
               "arm 2 =-, t10 =-, t =L!"},
        Script{"empty depth fields are no depth: the sounder lost the bottom",
               "arm 2 =-, d 5 =-, d - =-, t5 =-, d - =-, t5 =-, t =L!"},
        Script{"lost until a depth comes back", "arm 2 =-, t11 =L!, silence =L, t5 =L, d 4 =-"},
        Script{"lost, then a shallow depth comes back: shallow sounds",
               "arm 2 =-, t11 =L!, silence =L, d 1 =S!"},
        Script{"depth lost by a source error, at once", "arm 2 =-, d 5 =-, err =L!"},
        Script{"a source error while shallow: the depth is lost, the tone sounds again",
               "arm 2 =-, d 1 =S!, silence =S, err =L!"},
        Script{"after a source error only a depth ends the alarm, not ticks",
               "arm 2 =-, d 5 =-, err =L!, t3 =L!, d 5 =-, t10 =-"},
        Script{"disarming ends any alarm", "arm 2 =-, d 1 =S!, disarm =-, d 0.5 =-, t20 =-"},
        Script{"arming anew takes the new limit", "arm 2 =-, d 3 =-, arm 4 =-, d 3 =S!"}),
    [](const ::testing::TestParamInfo<Script>& info) { return std::to_string(info.index); });

// A limit entered in the unit on display is the same depth in metres, and shows again as entered.
TEST(AlarmLimit, InFeetOrFathomsWhenThoseAreShown) {
  const struct {
    double entered;
    Unit unit;
    double metres;
  } cases[] = {
      {2.5, Unit::metres, 2.5},
      {6, Unit::feet, 1.8288},
      {1, Unit::fathoms, 1.8288},
      {3, Unit::fathoms, 5.4864},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(depth_to_metres(c.entered, c.unit), c.metres) << c.entered;
    EXPECT_DOUBLE_EQ(depth_from_metres(c.metres, c.unit), c.entered) << c.metres;
  }
}

// The limit is taken as typed or not at all: a number the field would have to rewrite first
// ("1e9" read as 19, "-5" as 5) is refused.
TEST(AlarmLimit, IsTakenOnlyAsAPlainPositiveNumber) {
  const struct {
    const char* typed;
    const char* decimal_point;
    std::optional<double> taken;
  } cases[] = {
      {"6", ".", 6},
      {"6.5", ".", 6.5},
      {"6,5", ",", 6.5},
      {"6.5", ",", 6.5},  // the point is understood whatever the user's separator
      {".5", ".", 0.5},
      {"5.", ".", 5},
      {"  2.5 ", ".", 2.5},
      {"999", ".", 999},
      {"1e9", ".", std::nullopt},
      {"1E2", ".", std::nullopt},
      {"-5", ".", std::nullopt},
      {"+5", ".", std::nullopt},
      {"0", ".", std::nullopt},
      {"0.0", ".", std::nullopt},
      {"6,5", ".", std::nullopt},  // a comma where the user's separator is the point
      {"1.2.3", ".", std::nullopt},
      {"1,5.5", ",", std::nullopt},
      {"6 5", ".", std::nullopt},
      {"6 ft", ".", std::nullopt},
      {"0x10", ".", std::nullopt},
      {"inf", ".", std::nullopt},
      {"nan", ".", std::nullopt},
      {".", ".", std::nullopt},
      {"", ".", std::nullopt},
      {"   ", ".", std::nullopt},
      {"\u0663", ".", std::nullopt},  // an Arabic-Indic three
  };
  for (const auto& c : cases) {
    EXPECT_EQ(typed_depth(c.typed, c.decimal_point), c.taken)
        << "'" << c.typed << "' with '" << c.decimal_point << "'";
  }
}

// What a sounder sends in feet is compared in metres: 6 ft is just under a 1.83 m limit.
TEST(AlarmLimit, ComparesDepthsFromSentencesInAnyUnit) {
  const struct {
    const char* sentence;
    const char* state;
  } cases[] = {
      {"$SDDBT,5.9,f,,,,", "S!"},           // feet only: 1.798 m
      {"$SDDBT,6.1,f,,,,", "-"},            // 1.859 m
      {"$SDDBT,,,,,0.9,F", "S!"},           // fathoms only: 1.646 m
      {"$SDDBT,20.0,f,1.8,M,1.0,F", "S!"},  // the metres count
      {"$SDDBT,20.0,f,,M,3.3,F", "-"},      // metres empty: the feet stand in
  };
  for (const auto& c : cases) {
    ShallowAlarm alarm(pelorix::page_lifetime);
    alarm.arm(depth_to_metres(6, Unit::feet) + 0.001);
    pelorix::nmea::Readings readings;
    pelorix::nmea::decode_sentence(c.sentence, readings);
    for (const auto& r : readings) alarm.depth(depth_metres(r));
    EXPECT_EQ(state_of(alarm), c.state) << c.sentence;
  }
}

}  // namespace
