// The share's own lines coming back in: a program on this machine (a multiplexer, a Signal K
// server's relay, a chart plotter's output) that reads the share and sends what it read to one of
// Pelorix's sources hands each line back a moment later. Read again, such an echo would renew a
// value whose instrument has fallen silent, and passed on again it would go round without end.
// Plain C++, on a clock the caller reads.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <unordered_map>

namespace pelorix::share {

// Every line passed on is remembered for a short window; a line arriving from a source that
// another program can feed, byte for byte one passed on within the window and not yet come back,
// is its echo. Each line passed on accounts for one echo only, so an instrument that sends the
// same line again and again is still read at least every other time: its value never goes stale
// for the guard's sake.
class EchoGuard {
 public:
  using Clock = std::chrono::steady_clock;

  // A relay on this machine hands a line back within milliseconds; the window leaves it a
  // hundred times that. It stays below the once a second at which most instruments repeat
  // themselves, so that a line that repeats unchanged at that rate is never taken for an echo.
  static constexpr Clock::duration window = std::chrono::milliseconds(500);
  // Lines remembered at most, whatever a flood passes on: about 5 MB.
  static constexpr std::size_t capacity = 65536;

  // `line` was passed on at `now`.
  void passed_on(std::string_view line, Clock::time_point now);
  // Whether `line`, arriving at `now`, is the echo of a line passed on within the window; if so,
  // that line has come back and accounts for no other.
  bool came_back(std::string_view line, Clock::time_point now);

 private:
  struct Passed {
    std::uint64_t hash;
    Clock::time_point at;
  };
  // The lines of one hash in the window, and how many of them came back: always the oldest, so
  // that the line forgotten first is one that came back, while any did.
  struct Count {
    std::uint32_t passed = 0;
    std::uint32_t back = 0;
  };

  void forget_before(Clock::time_point cutoff);
  void forget_oldest();

  std::deque<Passed> passed_;  // oldest first
  std::unordered_map<std::uint64_t, Count> counts_;
};

}  // namespace pelorix::share
