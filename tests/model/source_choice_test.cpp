// Which source each quantity is taken from, as a table of readings over time: fail-over at once
// when the shown source goes silent, return after the hold-off, no jumping for a flickering one.
#include "model/source_choice.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using pelorix::model::SourceChoice;
using Key = pelorix::nmea::Quantity;

// One reading: when (seconds from the start), from which source, of what, and whether it shows.
struct Step {
  double at;
  std::size_t source;
  Key quantity;
  bool taken;
};

struct ChoiceCase {
  const char* legend;
  std::size_t sources;
  std::vector<Step> steps;
};

constexpr Key depth = Key::depth;
constexpr Key latitude = Key::latitude;

const ChoiceCase choice_cases[] = {
    {"the first source to deliver is taken at once, whichever it is",
     2,
     {{0, 1, depth, true}, {0.5, 1, depth, true}}},
    {"the first source wins while it delivers",
     2,
     {{0, 0, depth, true}, {0.2, 1, depth, false}, {1, 0, depth, true}, {1.2, 1, depth, false}}},
    {"a more wanted source that starts later waits out the hold-off",
     2,
     {{0, 1, depth, true},
      {1, 0, depth, false},
      {3, 1, depth, true},
      {5.9, 0, depth, false},
      {6, 0, depth, true},
      {6.1, 1, depth, false}}},
    {"silent for the hold-off exactly is not yet silent; a moment more is, and the next takes over",
     2,
     {{0, 0, depth, true},
      {1, 1, depth, false},
      {5, 1, depth, false},
      {5.001, 1, depth, true},
      {5.5, 1, depth, true}}},
    {"the first comes back and takes over after delivering for the hold-off",
     2,
     {{0, 0, depth, true},
      {6, 1, depth, true},
      {10, 0, depth, false},
      {10.5, 1, depth, true},
      {12, 0, depth, false},
      {14, 1, depth, true},
      {14.9, 0, depth, false},
      {15, 0, depth, true},
      {15.5, 1, depth, false}}},
    {"a flickering source never takes back over",
     2,
     {{0, 1, depth, true},
      {1, 0, depth, false},  // a second of readings,
      {2, 0, depth, false},
      {3, 1, depth, true},
      {7, 1, depth, true},
      {8, 0, depth, false},  // more than the hold-off of silence: its run starts anew
      {9, 0, depth, false},
      {11, 1, depth, true},
      {15, 0, depth, false},
      {16, 0, depth, false},
      {17, 1, depth, true}}},
    {"a less wanted source never takes over from one that delivers, however long",
     2,
     {{0, 0, depth, true},
      {0, 1, depth, false},
      {4, 0, depth, true},
      {8, 1, depth, false},
      {8, 0, depth, true},
      {30, 1, depth, true}}},  // 22 s of silence from the first
    {"each quantity chooses on its own",
     2,
     {{0, 0, depth, true},
      {0, 1, latitude, true},  // the first sends no position
      {0.5, 1, depth, false},
      {1, 0, depth, true},
      {1, 1, latitude, true}}},
    {"three sources: the second takes over, then the third; the first returns past both",
     3,
     {{0, 0, depth, true},
      {1, 1, depth, false},
      {1, 2, depth, false},
      {5.5, 1, depth, true},
      {5.5, 2, depth, false},
      {11, 2, depth, true},
      {12, 0, depth, false},
      {14, 1, depth, false},  // the second is back too, but waits its hold-off
      {17, 0, depth, true},
      {17, 1, depth, false},
      {17, 2, depth, false}}},
    {"a source beyond those given is never taken", 2, {{0, 2, depth, false}, {1, 0, depth, true}}},
};

// Two slots a source: its own sentences (0, 2, ...) and the newer ones standing in (1, 3, ...).
const ChoiceCase stand_in_cases[] = {
    {"a device's own sentence takes back over from its stand-in at once",
     2,
     {{0, 1, depth, true}, {0.5, 0, depth, true}, {0.6, 1, depth, false}, {1, 0, depth, true}}},
    {"the stand-in takes over once its device's own sentence is silent for the hold-off",
     2,
     {{0, 0, depth, true},
      {1, 1, depth, false},
      {5, 1, depth, false},
      {5.5, 1, depth, true},
      {6, 0, depth, true}}},
    {"a first source's stand-in goes before a second source's own sentence",
     4,
     {{0, 2, depth, true}, {1, 1, depth, false}, {6, 1, depth, true}, {6.5, 2, depth, false}}},
    {"another device's sentence still waits out the hold-off to take back over",
     4,
     {{0, 3, depth, true},
      {1, 0, depth, false},
      {3, 3, depth, true},
      {5.9, 0, depth, false},
      {6, 0, depth, true}}},
};

void run_choice_case(const ChoiceCase& c, std::size_t slots_per_source) {
  SourceChoice choice(c.sources, std::chrono::seconds(5), slots_per_source);
  const auto start = SourceChoice::Clock::time_point{} + std::chrono::hours(1);
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    const auto at = start + std::chrono::duration_cast<SourceChoice::Clock::duration>(
                                std::chrono::duration<double>(step.at));
    EXPECT_EQ(choice.take(step.source, step.quantity, at), step.taken)
        << c.legend << ", step " << i << " (" << step.at << " s, source " << step.source << ")";
    if (step.taken) {
      EXPECT_EQ(choice.chosen(step.quantity), step.source) << c.legend;
    }
  }
}

TEST(SourceChoice, AStandInGivesWayToItsOwnDeviceAtOnce) {
  for (const ChoiceCase& c : stand_in_cases) run_choice_case(c, 2);
}

TEST(SourceChoice, TakesTheFirstSourceThatDeliversWithHoldOff) {
  for (const ChoiceCase& c : choice_cases) run_choice_case(c, 1);
}

TEST(SourceChoice, TheHoldOffIsASetting) {
  SourceChoice choice(2, std::chrono::seconds(1));
  const SourceChoice::Clock::time_point t{};
  EXPECT_EQ(choice.chosen(depth), SourceChoice::none);
  EXPECT_TRUE(choice.take(0, depth, t + std::chrono::seconds(10)));
  EXPECT_FALSE(choice.take(1, depth, t + std::chrono::milliseconds(10500)));
  EXPECT_TRUE(choice.take(1, depth, t + std::chrono::milliseconds(11500)));
  EXPECT_FALSE(choice.take(0, depth, t + std::chrono::milliseconds(12000)));
  EXPECT_TRUE(choice.take(0, depth, t + std::chrono::milliseconds(13000)));
}

}  // namespace
