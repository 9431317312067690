// A read-out's age against its own rhythm, with a clock the test moves.
#include "watch/value_age.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace pelorix::watch;
using std::chrono::milliseconds;

// A fixed origin for a clock the test moves by hand: every instant below is t0 plus a count of
// milliseconds.
const Clock::time_point t0{};

struct AgeCase {
  const char* legend;
  std::vector<int> renewals_ms;  // when the value was written
  int now_ms;
  bool stale;
};

class ValueAgeTable : public ::testing::TestWithParam<AgeCase> {};

// The cases show the rule: stale only once the age since the last write exceeds the larger of 3 s
// and twice the usual interval; a value never written is never stale.
TEST_P(ValueAgeTable, IsStaleOnlyWellPastItsUsualInterval) {
  ValueAge age;
  for (int at : GetParam().renewals_ms) age.renewed(t0 + milliseconds(at));
  EXPECT_EQ(age.stale(t0 + milliseconds(GetParam().now_ms)), GetParam().stale) << GetParam().legend;
}

// Worked: writes every 5 s, last at 10000 ms, so the limit is max(3000, 2 × 5000) and the value
// turns stale just after 20000 ms.
INSTANTIATE_TEST_SUITE_P(
    Rhythms, ValueAgeTable,
    ::testing::Values(
        AgeCase{"never written: nothing to dim", {}, 100000, false},
        AgeCase{"one write: stale after 3 s", {0}, 3000, false},
        AgeCase{"one write, 3.001 s on", {0}, 3001, true},
        AgeCase{"every second: not stale at 3 s", {0, 1000, 2000, 3000}, 6000, false},
        AgeCase{"every second: stale after 3 s", {0, 1000, 2000, 3000}, 6001, true},
        AgeCase{"every 5 s: not stale at 4 s", {0, 5000, 10000}, 14000, false},
        AgeCase{"every 5 s: not stale at 10 s", {0, 5000, 10000}, 20000, false},
        AgeCase{"every 5 s: stale past twice its interval", {0, 5000, 10000}, 20001, true},
        AgeCase{"one late value does not change the usual interval",
                {0, 1000, 2000, 3000, 9000, 10000, 11000},
                14001,
                true},
        AgeCase{
            "ten times a second: still at least 3 s", {0, 100, 200, 300, 400, 500}, 3400, false},
        AgeCase{"renewed: fresh again", {0, 1000, 2000, 9000}, 9500, false}));

TEST(ValueAge, ForgottenWhenItsPageBlanksAndFreshOnTheNextWrite) {
  ValueAge age;
  age.renewed(t0);
  age.renewed(t0 + milliseconds(1000));
  ASSERT_TRUE(age.stale(t0 + milliseconds(5000)));
  // After forget, nothing is stale however much time passes, and the next write starts the rhythm
  // afresh without counting the blank gap.
  age.forget();
  EXPECT_FALSE(age.stale(t0 + milliseconds(60000)));
  age.renewed(t0 + milliseconds(61000));
  EXPECT_FALSE(age.stale(t0 + milliseconds(64000)));
  EXPECT_TRUE(age.stale(t0 + milliseconds(64001)));
  // The gap while the page was blank is no interval of the value's: its rhythm stays 1 s.
  EXPECT_EQ(age.usual_interval(), milliseconds(1000));
}

// Each tick gives the sentences counted since the previous tick per second of elapsed time; the
// first tick has no interval and gives 0.
TEST(SentenceRate, CountsBetweenTicks) {
  SentenceRate rate;
  EXPECT_EQ(rate.tick(t0), 0);
  for (int i = 0; i < 12; ++i) rate.sentence();
  EXPECT_DOUBLE_EQ(rate.tick(t0 + milliseconds(1000)), 12);
  for (int i = 0; i < 3; ++i) rate.sentence();
  // Three sentences over 500 ms make 6 per second.
  EXPECT_DOUBLE_EQ(rate.tick(t0 + milliseconds(1500)), 6);
  EXPECT_DOUBLE_EQ(rate.tick(t0 + milliseconds(2500)), 0);
}

}  // namespace
