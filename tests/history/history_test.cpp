// The history's seconds and columns: gaps stay gaps, a reading holds for its lifetime, a window
// down-samples to minimum, maximum and mean, and a day later the old values are gone.
#include "history/history.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace pelorix::history {
namespace {

constexpr Seconds t0 = 1'800'000'000;  // a whole minute: 2027-01-15 08:00 UTC
static_assert(block_start(t0) == t0);

struct Reading {
  Seconds at;  // after t0
  double value;
};

struct ColumnsCase {
  const char* legend;
  std::vector<Reading> readings;
  Seconds from;  // after t0
  Seconds span;
  // Each column as "min/max/mean", or "-" for a gap.
  std::vector<std::string> expected;
};

std::string describe(const Column& c) {
  if (c.empty()) return "-";
  char text[64];
  std::snprintf(text, sizeof text, "%g/%g/%g", c.min, c.max, c.mean);
  return text;
}

class Columns : public testing::TestWithParam<ColumnsCase> {};

TEST_P(Columns, DownSampleAsTheTableSays) {
  const ColumnsCase& c = GetParam();
  History history;
  for (const Reading& r : c.readings) history.add(Key::depth, r.value, t0 + r.at);
  std::vector<Column> columns(c.expected.size());
  history.columns(Key::depth, t0 + c.from, c.span, columns);
  std::vector<std::string> got;
  for (const Column& column : columns) got.push_back(describe(column));
  EXPECT_EQ(got, c.expected) << c.legend;
}

// Depth lives 10 s after its reading.
INSTANTIATE_TEST_SUITE_P(
    History, Columns,
    testing::Values(
        ColumnsCase{"one value a second, a column a second",
                    {{0, 5}, {1, 6}, {2, 7}},
                    0,
                    1,
                    {"5/5/5", "6/6/6", "7/7/7"}},
        ColumnsCase{"three seconds to a column: min, max and mean",
                    {{0, 4}, {1, 8}, {2, 6}, {3, 1}, {4, 2}, {5, 3}},
                    0,
                    3,
                    {"4/8/6", "1/3/2"}},
        ColumnsCase{"a reading every 5 s holds between readings, no gap",
                    {{0, 3}, {5, 4}, {10, 5}},
                    0,
                    5,
                    {"3/3/3", "4/4/4", "5/5/5"}},
        ColumnsCase{"silence past the lifetime is a gap, never a zero",
                    {{0, 3}, {40, 9}},
                    0,
                    10,
                    {"3/3/3", "3/3/3", "-", "-", "9/9/9"}},
        ColumnsCase{
            "a zero depth is a value, not a gap", {{0, 0}, {1, 0}}, 0, 1, {"0/0/0", "0/0/0"}},
        ColumnsCase{"a reading before the window holds into it while fresh",
                    {{0, 2}},
                    5,
                    5,
                    {"2/2/2", "2/2/2", "-"}},
        ColumnsCase{"nothing before the first reading", {{20, 1}}, 0, 10, {"-", "-", "1/1/1"}},
        ColumnsCase{"the latest reading in a second is the second's value",
                    {{0, 1}, {0, 7}},
                    0,
                    1,
                    {"7/7/7"}}));

// Angles down-sample as directions. Each case gives degrees; the history keeps radians.
struct AngleCase {
  const char* legend;
  Key key;
  std::vector<Reading> readings;  // degrees
  Seconds span;
  // Each column as {min, max, mean} in degrees.
  std::vector<std::array<double, 3>> expected;
};

constexpr double degrees_per_radian = 180 / quantity::pi;

// `a - b` the short way round, in degrees: 0 for 359.9999 and 0.
double turn_apart(double a, double b) {
  return std::remainder(a - b, 360.0);
}

class AngleColumns : public testing::TestWithParam<AngleCase> {};

// The mean is checked as a direction and lies in the quantity's own range; minimum and maximum
// are checked by how far they lie either side of it, which also pins that they hold the mean.
TEST_P(AngleColumns, AverageAsDirectionsAndSpanTheArcSwept) {
  const AngleCase& c = GetParam();
  History history;
  for (const Reading& r : c.readings) history.add(c.key, r.value / degrees_per_radian, t0 + r.at);
  std::vector<Column> columns(c.expected.size());
  history.columns(c.key, t0, c.span, columns);
  const double lowest = quantity::row(c.key).range.lowest < 0 ? -180 : 0;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const double min = columns[i].min * degrees_per_radian;
    const double max = columns[i].max * degrees_per_radian;
    const double mean = columns[i].mean * degrees_per_radian;
    const auto [want_min, want_max, want_mean] = c.expected[i];
    SCOPED_TRACE(std::string(c.legend) + ", column " + std::to_string(i) + ": " +
                 std::to_string(min) + "/" + std::to_string(max) + "/" + std::to_string(mean));
    EXPECT_NEAR(turn_apart(mean, want_mean), 0, 0.01);
    // Within float's rounding of the range's ends.
    EXPECT_GE(mean, lowest - 1e-4);
    EXPECT_LE(mean, lowest + 360 + 1e-4);
    EXPECT_NEAR(min - mean, want_min - want_mean, 0.01);
    EXPECT_NEAR(max - mean, want_max - want_mean, 0.01);
  }
}

// A course is kept from 0 to 360, a wind angle signed from -180 to 180 (negative to port).
INSTANTIATE_TEST_SUITE_P(
    History, AngleColumns,
    testing::Values(
        AngleCase{"350 and 10 average to north, not to south",
                  Key::course_over_ground,
                  {{0, 350}, {1, 10}},
                  2,
                  {{-10, 10, 0}}},
        AngleCase{"a course wandering across north",
                  Key::course_over_ground,
                  {{0, 355}, {1, 5}, {2, 15}},
                  3,
                  {{-5, 15, 5}}},
        AngleCase{"a mean just west of north is near 360, not below 0",
                  Key::course_over_ground,
                  {{0, 350}, {1, 5}},
                  2,
                  {{350, 365, 357.5}}},
        AngleCase{"away from north an angle averages as a number does",
                  Key::course_over_ground,
                  {{0, 80}, {1, 100}, {2, 90}},
                  3,
                  {{80, 100, 90}}},
        AngleCase{"a course of 360 is north",
                  Key::course_over_ground,
                  {{0, 360}, {1, 360}},
                  2,
                  {{0, 0, 0}}},
        AngleCase{"a held course crosses into the next column as it was",
                  Key::course_over_ground,
                  {{0, 350}, {3, 10}},
                  3,
                  {{350, 350, 350}, {10, 10, 10}}},
        AngleCase{"courses evenly round the circle have no mean direction: the middle of the arc "
                  "from the first",
                  Key::course_over_ground,
                  {{0, 0}, {1, 120}, {2, 240}},
                  3,
                  {{-120, 120, 0}}},
        AngleCase{"a wind from dead astern, either side: 180, not 0",
                  Key::apparent_wind_angle,
                  {{0, 170}, {1, -170}},
                  2,
                  {{170, 190, 180}}},
        AngleCase{"a wind from ahead, either side, averages as a direction",
                  Key::apparent_wind_angle,
                  {{0, -10}, {1, 10}, {2, 30}},
                  3,
                  {{-10, 30, 10}}},
        AngleCase{"a wind astern more to port stays signed: -175",
                  Key::true_wind_angle,
                  {{0, 170}, {1, -160}},
                  2,
                  {{-190, -160, -175}}}));

TEST(History, ADayLaterTheOldValuesAreGone) {
  History history;
  history.add(Key::depth, 3, t0);
  history.add(Key::depth, 4, t0 + kept_seconds - 1);
  EXPECT_EQ(history.at(Key::depth, t0), 3);
  history.add(Key::depth, 5, t0 + kept_seconds);  // takes the ring slot of t0
  EXPECT_TRUE(std::isnan(history.at(Key::depth, t0)));
  EXPECT_EQ(history.at(Key::depth, t0 + kept_seconds), 5);
  EXPECT_EQ(history.at(Key::depth, t0 + kept_seconds - 1), 4);
}

TEST(History, SecondsSkippedAreGapsNotWhatTheRingHeldADayBefore) {
  History history;
  for (Seconds s = 0; s < 100; ++s) history.add(Key::depth, 7, t0 + s);
  // A day and a bit later: the slots of those seconds come round again with nothing in them.
  history.add(Key::depth, 2, t0 + kept_seconds + 200);
  for (Seconds s = kept_seconds; s < kept_seconds + 100; ++s) {
    EXPECT_TRUE(std::isnan(history.at(Key::depth, t0 + s))) << s;
  }
}

TEST(History, AReadingOlderThanADayIsNotKept) {
  History history;
  history.add(Key::depth, 1, t0 + kept_seconds);
  history.add(Key::depth, 9, t0);
  EXPECT_TRUE(std::isnan(history.at(Key::depth, t0)));
  EXPECT_EQ(history.at(Key::depth, t0 + kept_seconds), 1);
}

TEST(History, QuantitiesKeepTheirOwnSeconds) {
  History history;
  history.add(Key::depth, 4, t0);
  history.add(Key::apparent_wind_speed, 6.5, t0);
  EXPECT_EQ(history.at(Key::depth, t0), 4);
  EXPECT_FLOAT_EQ(history.at(Key::apparent_wind_speed, t0), 6.5F);
  EXPECT_FALSE(history.has(Key::latitude));
  EXPECT_TRUE(std::isnan(history.at(Key::latitude, t0)));
}

// Neither a moment, nor a name (a waypoint's id), nor a yes or no (arrived) is an amount to plot.
TEST(History, TheDateTheWaypointAndTheArrivalHaveNoHistory) {
  History history;
  for (Key k : {Key::date_time, Key::waypoint_id, Key::waypoint_arrived}) {
    history.add(k, 1, t0);
    EXPECT_FALSE(history.has(k)) << quantity::row(k).word;
    EXPECT_TRUE(std::isnan(history.at(k, t0))) << quantity::row(k).word;
  }
  EXPECT_EQ(history.bytes_held(), History().bytes_held());
}

TEST(History, MemoryGrowsOnlyWithTheQuantitiesThatArrived) {
  History history;
  const std::size_t empty = history.bytes_held();
  history.add(Key::depth, 4, t0);
  for (Seconds s = 0; s < 3 * kept_seconds; s += 7) history.add(Key::depth, 4, t0 + s);
  EXPECT_LE(history.bytes_held(), empty + History::bytes_per_quantity + 256);
  EXPECT_GE(history.bytes_held(), empty + History::bytes_per_quantity);
}

TEST(History, UnsavedMinutesAreHandedOverOnceAndReadBackIntoEmptySeconds) {
  History history;
  history.add(Key::depth, 3, t0 + 59);
  history.add(Key::depth, 4, t0 + 61);
  std::vector<Block> blocks = history.take_unsaved();
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].start, t0);
  EXPECT_EQ(blocks[0].values[59], 3);
  EXPECT_TRUE(std::isnan(blocks[0].values[58]));
  EXPECT_EQ(blocks[1].start, t0 + 60);
  EXPECT_EQ(blocks[1].values[1], 4);
  EXPECT_TRUE(history.take_unsaved().empty());
  history.add(Key::depth, 5, t0 + 62);
  ASSERT_EQ(history.take_unsaved().size(), 1u);

  // Read back into a history that has a value of its own in one of those seconds: its own wins.
  History restarted;
  restarted.add(Key::depth, 8, t0 + 61);
  for (const Block& b : blocks) restarted.put(b);
  EXPECT_EQ(restarted.at(Key::depth, t0 + 59), 3);
  EXPECT_EQ(restarted.at(Key::depth, t0 + 61), 8);
  EXPECT_TRUE(restarted.take_unsaved().size() == 1u);  // only its own reading is news
}

// The window takes the day read back in as finished rings (take_in); what it then holds must be
// what putting the blocks one by one gave: for a quantity with readings since the start (depth)
// and one without (wind), after a short stop and after one of more than a day.
TEST(History, TakingInAKeptHistoryHoldsWhatPuttingItsBlocksDid) {
  History last_run;
  for (Seconds s = 0; s < 3 * 3600; s += 2) last_run.add(Key::depth, 1 + s % 97 / 10.0, t0 + s);
  for (Seconds s = 0; s < 3 * 3600; s += 3) last_run.add(Key::apparent_wind_speed, s % 13, t0 + s);
  const std::vector<Block> blocks = last_run.take_unsaved();
  for (const Seconds stopped : {Seconds{600}, kept_seconds + 1800}) {
    SCOPED_TRACE("stopped for " + std::to_string(stopped) + " s");
    const Seconds start = t0 + 3 * 3600 + stopped;
    // Depths arrive before the read-back is in.
    const auto restarted = [&] {
      History h;
      for (Seconds s = 0; s < 30; ++s) h.add(Key::depth, 50 + s, start + s);
      return h;
    };
    History put_one_by_one = restarted();
    for (const Block& b : blocks) put_one_by_one.put(b);
    History kept;
    for (const Block& b : blocks) kept.put(b);
    History taken_in = restarted();
    taken_in.take_in(std::move(kept));
    int values = 0;
    for (const Key key : {Key::depth, Key::apparent_wind_speed}) {
      for (Seconds s = t0 - 10; s < start + 40; ++s) {
        const float want = put_one_by_one.at(key, s), got = taken_in.at(key, s);
        values += !std::isnan(got);
        if (std::isnan(want)) {
          ASSERT_TRUE(std::isnan(got)) << s - t0;
        } else {
          ASSERT_EQ(got, want) << s - t0;
        }
      }
    }
    EXPECT_GE(values, 30);
    // Only the readings since the start are news to the file.
    const std::vector<Block> news = taken_in.take_unsaved();
    ASSERT_EQ(news.size(), 1u);
    EXPECT_EQ(news[0].key, Key::depth);
  }
}

// After more than a day, only the kept seconds still inside the last day stay; the ring slots of
// the older ones come round again as gaps.
TEST(History, AKeptDayTakenInAfterADayLeavesGapsNotItsOldSeconds) {
  History kept;
  for (Seconds s = 0; s < 3600; ++s) kept.add(Key::depth, 7, t0 + s);
  History now;
  now.add(Key::depth, 2, t0 + kept_seconds + 1800);
  now.take_in(std::move(kept));
  EXPECT_EQ(now.at(Key::depth, t0 + 1801), 7);
  EXPECT_EQ(now.at(Key::depth, t0 + kept_seconds + 1800), 2);
  for (Seconds s = kept_seconds; s < kept_seconds + 1800; ++s) {
    ASSERT_TRUE(std::isnan(now.at(Key::depth, t0 + s))) << s;
  }
}

// A clock set back (by hand, or put right after it ran ahead) leaves the history with seconds
// after now. They go, every quantity's, and the history goes on from now: the graphs show the
// readings that come, and a save writes nothing dated after now.
TEST(History, AClockThatWentBackStartsAgainFromWhereItNowIs) {
  const struct {
    const char* legend;
    Seconds back;
  } cases[] = {{"two days back", 2 * kept_seconds},
               {"two hours back", 2 * 3600},
               {"half a minute back", 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.legend);
    History history;
    const Seconds last = t0 + 3 * 3600;
    for (Seconds s = t0; s <= last; ++s) history.add(Key::depth, 5, s);
    history.add(Key::apparent_wind_speed, 7, last - 5);
    history.take_unsaved();
    history.add(Key::apparent_wind_speed, 8, last - 2);  // not yet saved when the clock goes back

    const Seconds now = last - c.back;
    EXPECT_EQ(history.follow_clock(now), c.back);
    EXPECT_EQ(history.follow_clock(now), 0);
    history.add(Key::depth, 9, now);
    std::array<Column, 1> last_minute;
    history.columns(Key::depth, now - 59, 60, last_minute);
    EXPECT_EQ(last_minute[0].max, 9);

    const std::vector<Block> unsaved = history.take_unsaved();
    ASSERT_EQ(unsaved.size(), 1U) << "the wind's reading after now is gone with its second";
    EXPECT_EQ(unsaved[0].key, Key::depth);
    ASSERT_EQ(unsaved[0].start, block_start(now));
    EXPECT_EQ(unsaved[0].values[static_cast<std::size_t>(now - unsaved[0].start)], 9);

    // When the clock comes round to the dropped seconds again, they are gaps.
    history.add(Key::depth, 3, last + 1);
    for (Seconds s = now + 1; s <= last; ++s) {
      ASSERT_TRUE(std::isnan(history.at(Key::depth, s))) << s - now;
    }
    if (c.back < kept_seconds) {
      EXPECT_EQ(history.at(Key::depth, now - 1), 5) << "the seconds before now stay";
    }
  }
}

// A clock that jumps ahead (set right after it was behind) leaves the time between without
// readings: a save writes the minutes that hold one, not every minute it skipped.
TEST(History, ASaveAfterTheClockJumpedAheadWritesOnlyTheMinutesWithValues) {
  const struct {
    const char* legend;
    Seconds ahead;
    std::vector<Seconds> written;  // minutes, after t0
  } cases[] = {
      {"two hours ahead: the minute before and the one after", 2 * 3600, {0, 2 * 3600}},
      {"a year ahead: the minute before is older than a day",
       365 * kept_seconds,
       {365 * kept_seconds}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.legend);
    History history;
    history.add(Key::depth, 4, t0 + 10);
    history.add(Key::depth, 6, t0 + c.ahead + 10);
    std::vector<Seconds> written;
    for (const Block& b : history.take_unsaved()) written.push_back(b.start - t0);
    EXPECT_EQ(written, c.written);
  }
}

}  // namespace
}  // namespace pelorix::history
