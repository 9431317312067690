// Remembering what the share passed on, by a hash of each line, for the window only.
#include "share/echo_guard.h"

#include <functional>

namespace pelorix::share {

namespace {

// Only the hash is kept for each line, so a line's bytes are not stored, and lines that share a
// hash count as the same line.
std::uint64_t hash_of(std::string_view line) {
  return std::hash<std::string_view>{}(line);
}

}  // namespace

void EchoGuard::passed_on(std::string_view line, Clock::time_point now) {
  // Lines older than the window go first, so that the capacity check counts only lines still in
  // it; a full window still loses its oldest line.
  forget_before(now - window);
  if (passed_.size() == capacity) forget_oldest();
  const std::uint64_t hash = hash_of(line);
  passed_.push_back({hash, now});
  ++counts_[hash].passed;
}

bool EchoGuard::came_back(std::string_view line, Clock::time_point now) {
  forget_before(now - window);
  if (passed_.empty()) return false;
  const auto found = counts_.find(hash_of(line));
  // Not an echo when this hash was never passed on within the window, or when every line of it
  // passed on has already come back.
  if (found == counts_.end() || found->second.back == found->second.passed) return false;
  ++found->second.back;
  return true;
}

void EchoGuard::forget_before(Clock::time_point cutoff) {
  while (!passed_.empty() && passed_.front().at < cutoff) forget_oldest();
}

void EchoGuard::forget_oldest() {
  const auto found = counts_.find(passed_.front().hash);
  passed_.pop_front();
  Count& count = found->second;
  --count.passed;
  // The oldest line of a hash is the one counted as back when any is, so both counts fall together
  // and back never exceeds passed.
  if (count.back > 0) --count.back;
  if (count.passed == 0) counts_.erase(found);
}

}  // namespace pelorix::share
