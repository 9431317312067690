// The median over a few recent intervals, so that one late or early value does not change what
// counts as usual.
#include "watch/value_age.h"

#include <algorithm>

namespace pelorix::watch {

void ValueAge::renewed(Clock::time_point now) {
  if (last_ && now > *last_) {
    intervals_[next_] = now - *last_;
    next_ = (next_ + 1) % kept_intervals;
    count_ = std::min(count_ + 1, kept_intervals);
  }
  last_ = now;
}

Clock::duration ValueAge::usual_interval() const {
  if (count_ == 0) return Clock::duration::zero();
  std::array<Clock::duration, kept_intervals> sorted = intervals_;
  const auto end = sorted.begin() + static_cast<std::ptrdiff_t>(count_);
  const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(count_ / 2);
  std::nth_element(sorted.begin(), middle, end);
  return *middle;
}

bool ValueAge::stale(Clock::time_point now) const {
  if (!last_) return false;
  return now - *last_ > std::max(2 * usual_interval(), least_stale_age);
}

double SentenceRate::tick(Clock::time_point now) {
  double rate = 0;
  if (since_ && now > *since_) {
    rate = static_cast<double>(count_) / std::chrono::duration<double>(now - *since_).count();
  }
  since_ = now;
  count_ = 0;
  return rate;
}

}  // namespace pelorix::watch
