// Which source and sentence each quantity is taken from, as tables of readings over time:
// fail-over at once when the shown source goes silent, return once it delivers steadily again at
// its own pace, no jumping for a flickering one, and one sentence of a source while it delivers.
#include "model/source_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using pelorix::model::SourceChoice;
using Feed = SourceChoice::Feed;
using Rank = SourceChoice::Rank;
using Key = pelorix::nmea::Quantity;

SourceChoice::Clock::time_point at(double seconds) {
  const auto start = SourceChoice::Clock::time_point{} + std::chrono::hours(1);
  return start + std::chrono::duration_cast<SourceChoice::Clock::duration>(
                     std::chrono::duration<double>(seconds));
}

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
      {6, 1, depth, true},  // the second sends every half second
      {11.5, 2, depth, true},
      {12, 0, depth, false},
      {14, 1, depth, false},  // the second is back too, but waits its hold-off
      {17, 0, depth, true},
      {17, 1, depth, false},
      {17, 2, depth, false}}},
    {"a source beyond those given is never taken", 2, {{0, 2, depth, false}, {1, 0, depth, true}}},
};

// Two slots a source, as two of its sentences: the one that always gave the quantity (0, 2, ...),
// leading, and a newer one standing in for it (1, 3, ...).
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

// Each step's `source` is a slot: source slot / slots_per_source, its sentence the rest, and the
// first sentence of each source the leading one.
void run_choice_case(const ChoiceCase& c, std::size_t slots_per_source) {
  SourceChoice choice(c.sources / slots_per_source, std::chrono::seconds(5));
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    const Feed feed{step.source / slots_per_source, step.source % slots_per_source};
    const Rank rank = feed.sentence == 0 ? Rank::leading : Rank::other;
    EXPECT_EQ(choice.take(feed, step.quantity, at(step.at), rank), step.taken)
        << c.legend << ", step " << i << " (" << step.at << " s, slot " << step.source << ")";
    if (step.taken) {
      EXPECT_EQ(choice.chosen(step.quantity), feed) << c.legend;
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
  const Feed first{0, 0};
  const Feed second{1, 0};
  EXPECT_EQ(choice.chosen(depth).source, SourceChoice::none);
  EXPECT_TRUE(choice.take(first, depth, at(10)));
  EXPECT_FALSE(choice.take(second, depth, at(10.5)));
  EXPECT_TRUE(choice.take(second, depth, at(11.5)));
  EXPECT_FALSE(choice.take(first, depth, at(12)));
  EXPECT_TRUE(choice.take(first, depth, at(13)));
}

// ---- Over a stretch of time: sentences sent at their own pace ----

struct Span {
  double from, to;  // seconds, `to` not included
};

// One sentence that sends the quantity every `period` seconds from `first_at` on, except while
// switched off.
struct Schedule {
  Feed feed;
  Rank rank;
  double first_at;
  double period;
  std::vector<Span> off;
};

// From `from` on, the feed whose readings are shown.
struct Shown {
  double from;
  Feed feed;
};

struct Stretch {
  const char* legend;
  double hold_off;
  std::size_t sources;
  std::vector<Schedule> schedules;
  double until;
  std::vector<Shown> shown;
};

struct Sent {
  double at;
  const Schedule* schedule;
};

// Every reading of every schedule before `until`, in time order (a tie in the schedules' order).
std::vector<Sent> readings_of(const Stretch& s) {
  std::vector<Sent> sent;
  for (const Schedule& schedule : s.schedules) {
    for (int i = 0;; ++i) {
      const double t = schedule.first_at + i * schedule.period;
      if (t >= s.until) break;
      const bool off = std::any_of(schedule.off.begin(), schedule.off.end(),
                                   [t](const Span& span) { return t >= span.from && t < span.to; });
      if (!off) sent.push_back({t, &schedule});
    }
  }
  std::stable_sort(sent.begin(), sent.end(),
                   [](const Sent& a, const Sent& b) { return a.at < b.at; });
  return sent;
}

Feed shown_at(const Stretch& s, double t) {
  Feed feed;
  for (const Shown& shown : s.shown) {
    if (shown.from <= t) feed = shown.feed;
  }
  return feed;
}

// Each reading is taken exactly when its feed is the one the stretch says is shown then.
void run_stretch(const Stretch& s) {
  SourceChoice choice(s.sources, std::chrono::milliseconds(std::lround(s.hold_off * 1000)));
  for (const Sent& sent : readings_of(s)) {
    const Feed& feed = sent.schedule->feed;
    const bool expected = feed == shown_at(s, sent.at);
    if (choice.take(feed, depth, at(sent.at), sent.schedule->rank) != expected) {
      ADD_FAILURE() << s.legend << ": at " << sent.at << " s, source " << feed.source
                    << " sentence " << feed.sentence << (expected ? " refused" : " taken");
      return;  // what follows a first wrong choice says nothing more
    }
  }
}

const Feed first{0, 0};
const Feed second{1, 0};

const Stretch pace_stretches[] = {
    {"a sounder every 8 s beside a second one every second, with the 5 s hold-off: the first's "
     "pace is unknown after one reading, so the second takes over at 5.5 s; the first's second "
     "reading tells its pace and its third takes back over, for good; after an outage it comes "
     "back at its third reading again",
     5,
     2,
     {{first, Rank::leading, 0, 8, {{24, 56}}}, {second, Rank::leading, 0.5, 1, {}}},
     120,
     {{0, first}, {5.5, second}, {16, first}, {26.5, second}, {72, first}}},
    {"sources sending every second with a hold-off of half a second: the first is back at its "
     "third reading, and is not given up between two of its readings; after an outage it takes "
     "back over at its second reading, as it has delivered for the hold-off",
     0.5,
     2,
     {{first, Rank::leading, 0, 1, {{10, 15}}}, {second, Rank::leading, 0.6, 1, {}}},
     40,
     {{0, first}, {0.6, second}, {2, first}, {11.6, second}, {16, first}}},
    {"a source that flickers at its own pace of one second still never takes back over",
     5,
     2,
     {{first, Rank::leading, 0, 1, {{3, 9}, {12, 18}, {21, 27}}},
      {second, Rank::leading, 0.5, 1, {}}},
     30,
     {{0, first}, {7.5, second}}},
};

TEST(SourceChoice, ASourceComesBackOnceItDeliversSteadilyAtItsOwnPace) {
  for (const Stretch& s : pace_stretches) run_stretch(s);
}

// Sentences of one source that carry the same quantity (HDG's true heading and VHW's): numbered
// by their address, each the other rank.
const Feed hdg{0, 0};
const Feed vhw{0, 1};
const Feed other_hdt{1, 0};

const Stretch sentence_stretches[] = {
    {"the first sentence to deliver keeps the quantity while it delivers; the other takes over "
     "once it is silent, and keeps it when the first is back",
     5,
     1,
     {{hdg, Rank::other, 0, 1, {{10, 20}}}, {vhw, Rank::other, 0.1, 1, {}}},
     30,
     {{0, hdg}, {14.1, vhw}}},
    {"a second source waits while another sentence of the first still delivers",
     5,
     2,
     {{hdg, Rank::other, 0, 1, {{10, 30}}},
      {vhw, Rank::other, 0.1, 1, {{20, 30}}},
      {other_hdt, Rank::other, 0.05, 1, {}}},
     30,
     {{0, hdg}, {14.1, vhw}, {25.05, other_hdt}}},
    {"a leading sentence takes over from the others of its source at once",
     5,
     1,
     {{vhw, Rank::other, 0, 1, {}}, {hdg, Rank::leading, 4.5, 1, {}}},
     10,
     {{0, vhw}, {4.5, hdg}}},
};

TEST(SourceChoice, OneSentenceOfASourceKeepsAQuantityWhileItDelivers) {
  for (const Stretch& s : sentence_stretches) run_stretch(s);
}

TEST(SourceChoice, NamesEachSentenceOfASourceOnce) {
  SourceChoice choice(2);
  EXPECT_EQ(choice.sentence(0, "IIHDG"), 0u);
  EXPECT_EQ(choice.sentence(0, "IIVHW"), 1u);
  EXPECT_EQ(choice.sentence(0, "IIHDG"), 0u);
  EXPECT_EQ(choice.sentence(1, "IIVHW"), 0u);  // every source numbers its own
  EXPECT_EQ(choice.address({0, 1}), "IIVHW");
  for (int i = 2; i < 40; ++i) choice.sentence(0, "P" + std::to_string(i));
  EXPECT_EQ(choice.sentence(0, "PXYZ"), SourceChoice::sentences_per_source - 1);
  EXPECT_EQ(choice.address({0, SourceChoice::sentences_per_source}), "");
}

TEST(SourceChoice, ListsTheFeedsThatDeliverAQuantityNow) {
  SourceChoice choice(2);
  EXPECT_TRUE(choice.take(hdg, Key::heading_true, at(0), Rank::other));
  EXPECT_FALSE(choice.take(vhw, Key::heading_true, at(0.1), Rank::other));
  EXPECT_FALSE(choice.take(other_hdt, Key::heading_true, at(0.2), Rank::other));
  EXPECT_EQ(choice.delivering(Key::heading_true, at(1)), (std::vector<Feed>{hdg, vhw, other_hdt}));
  EXPECT_TRUE(choice.take(vhw, Key::heading_true, at(5.15), Rank::other));
  EXPECT_EQ(choice.delivering(Key::heading_true, at(5.18)), (std::vector<Feed>{vhw, other_hdt}));
  EXPECT_EQ(choice.delivering(Key::heading_magnetic, at(1)), std::vector<Feed>{});
}

}  // namespace
