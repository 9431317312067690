// The history's seconds and columns: gaps stay gaps, a reading holds for its lifetime, a window
// down-samples to minimum, maximum and mean, and a day later the old values are gone.
#include "history/history.h"

#include <gtest/gtest.h>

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

TEST(History, TheDateHasNoHistory) {
  History history;
  history.add(Key::date_time, 1.8e9, t0);
  EXPECT_FALSE(history.has(Key::date_time));
  EXPECT_TRUE(std::isnan(history.at(Key::date_time, t0)));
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

}  // namespace
}  // namespace pelorix::history
