// The share's echoes on a clock of the test's own: a line passed on comes back once within the
// window, and an instrument that repeats itself is still read.
#include "share/echo_guard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pelorix::share::EchoGuard;
using std::chrono::milliseconds;

constexpr std::string_view depth = "$SDDBT,12.1,f,3.7,M,2.0,F*32";
constexpr std::string_view temperature = "$IIMTW,18.5,C*1F";
const EchoGuard::Clock::time_point start{};

TEST(EchoGuard, a_line_passed_on_comes_back_once_within_the_window) {
  EchoGuard guard;
  guard.passed_on(depth, start);
  EXPECT_FALSE(guard.came_back(temperature, start + milliseconds(5)));
  EXPECT_TRUE(guard.came_back(depth, start + milliseconds(5)));
  EXPECT_FALSE(guard.came_back(depth, start + milliseconds(6)));  // the instrument's own, again
}

TEST(EchoGuard, each_line_passed_on_accounts_for_one_echo) {
  EchoGuard guard;
  guard.passed_on(depth, start);
  guard.passed_on(depth, start + milliseconds(100));
  EXPECT_TRUE(guard.came_back(depth, start + milliseconds(105)));
  EXPECT_TRUE(guard.came_back(depth, start + milliseconds(110)));
  EXPECT_FALSE(guard.came_back(depth, start + milliseconds(115)));
}

TEST(EchoGuard, a_line_older_than_the_window_is_no_echo) {
  EchoGuard guard;
  guard.passed_on(depth, start);
  EXPECT_TRUE(guard.came_back(depth, start + EchoGuard::window));
  guard.passed_on(depth, start + EchoGuard::window);
  EXPECT_FALSE(guard.came_back(depth, start + 2 * EchoGuard::window + milliseconds(1)));
}

// The window forgets the oldest line first; the one that came back was the oldest, so the younger
// one passed on since can still come back after it has gone.
TEST(EchoGuard, the_line_that_came_back_is_the_first_forgotten) {
  EchoGuard guard;
  guard.passed_on(depth, start);
  guard.passed_on(depth, start + milliseconds(400));
  EXPECT_TRUE(guard.came_back(depth, start + milliseconds(410)));
  EXPECT_TRUE(guard.came_back(depth, start + milliseconds(600)));
  EXPECT_FALSE(guard.came_back(depth, start + milliseconds(610)));
}

// An instrument that sends the same line faster than the window, with nothing looping: never two
// of its lines in a row are taken for echoes, so its value is renewed at least every other time.
TEST(EchoGuard, an_instrument_that_repeats_itself_fast_is_still_read) {
  EchoGuard guard;
  int read = 0;
  bool last_was_echo = false;
  for (int i = 0; i < 100; ++i) {
    const auto now = start + milliseconds(100 * i);
    const bool echo = guard.came_back(depth, now);
    EXPECT_FALSE(echo && last_was_echo) << "line " << i;
    last_was_echo = echo;
    if (echo) continue;
    ++read;
    guard.passed_on(depth, now);
  }
  EXPECT_GE(read, 50);
}

// Once a second, as most instruments repeat themselves, nothing is ever taken for an echo.
TEST(EchoGuard, a_line_repeated_once_a_second_is_never_an_echo) {
  EchoGuard guard;
  for (int i = 0; i < 10; ++i) {
    const auto now = start + milliseconds(1000 * i);
    EXPECT_FALSE(guard.came_back(depth, now)) << "second " << i;
    guard.passed_on(depth, now);
  }
}

// However much is passed on at once, only the newest lines are kept.
TEST(EchoGuard, at_most_its_capacity_is_remembered) {
  EchoGuard guard;
  for (std::size_t i = 0; i <= EchoGuard::capacity; ++i) {
    guard.passed_on("$GPTXT,01,01,02," + std::to_string(i), start);
  }
  EXPECT_FALSE(guard.came_back("$GPTXT,01,01,02,0", start));
  EXPECT_TRUE(guard.came_back("$GPTXT,01,01,02,1", start));
  EXPECT_TRUE(guard.came_back("$GPTXT,01,01,02," + std::to_string(EchoGuard::capacity), start));
}

}  // namespace
