// How old a read-out is against its own rhythm: a value that usually comes every 5 s is not stale
// at 4 s, one that comes every second is after 3.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>

namespace pelorix::watch {

using Clock = std::chrono::steady_clock;

class ValueAge {
 public:
  // Below this a value never counts as stale, whatever its rhythm.
  static constexpr Clock::duration least_stale_age = std::chrono::seconds(3);
  static constexpr std::size_t kept_intervals = 8;

  // The value was written (renewed) at `now`.
  void renewed(Clock::time_point now);
  // The value is gone (its page blanked): nothing to age until the next renewal. Its rhythm stays.
  void forget() { last_.reset(); }

  // Older than twice the median of its recent intervals, and than least_stale_age.
  bool stale(Clock::time_point now) const;
  // The median of the recent intervals; zero before the second renewal.
  Clock::duration usual_interval() const;

 private:
  std::optional<Clock::time_point> last_;
  std::array<Clock::duration, kept_intervals> intervals_{};
  std::size_t count_ = 0;  // intervals kept, up to kept_intervals
  std::size_t next_ = 0;   // where the next interval goes
};

// Sentences per second, counted between two ticks.
class SentenceRate {
 public:
  void sentence() { ++count_; }
  // Ends a counting period at `now` and returns its rate; 0 for the first period.
  double tick(Clock::time_point now);

 private:
  std::optional<Clock::time_point> since_;
  long count_ = 0;
};

}  // namespace pelorix::watch
