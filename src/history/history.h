// What each quantity measured over the last 24 hours, one value a second, and the same seconds
// down-sampled into columns (minimum, maximum, mean) for a graph of any window. Plain C++: the
// graphs read it, the history store keeps it between runs.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "quantity/quantity.h"

namespace pelorix::history {

using quantity::Key;
using Seconds = std::int64_t;  // since 1970, UTC

inline constexpr Seconds kept_seconds = 24 * 3600;
// The store keeps a minute to a row: one row read is 60 seconds of values.
inline constexpr Seconds block_seconds = 60;

inline constexpr float no_value = std::numeric_limits<float>::quiet_NaN();

// One column of a graph: the values of its seconds, or empty where the quantity had none.
struct Column {
  float min = no_value;
  float max = no_value;
  float mean = no_value;
  bool empty() const { return std::isnan(mean); }
};

// The values of one quantity for the minute starting at `start` (a multiple of block_seconds),
// no_value where there was none; what the store writes and reads.
struct Block {
  Key key = Key::depth;
  Seconds start = 0;
  std::array<float, block_seconds> values{};
};

// Whether a quantity has a history: an amount that changes over time, not a moment (the date), a
// name (a waypoint's id) or a yes or no (arrived).
constexpr bool has_history(Key key) {
  return quantity::is_amount(quantity::row(key).dimension);
}

class History {
 public:
  // The memory a quantity takes once it has a value: one float a second for 24 hours. Nothing is
  // taken for a quantity that never arrives.
  static constexpr std::size_t bytes_per_quantity = kept_seconds * sizeof(float);

  // A reading of `key` in SI units during second `now`; the latest in a second is kept. A
  // quantity without a history (has_history) is not kept.
  void add(Key key, double si, Seconds now);

  // The values of seconds [from, from + span * count) of `key`, `span` seconds to a column. A
  // second without a reading still holds the value before it while that is fresh (its
  // quantity's lifetime), as the read-out does; after that it is a gap, never a zero.
  void columns(Key key, Seconds from, Seconds span, std::span<Column> out) const;

  // The value of `key` at second `at`, or no_value.
  float at(Key key, Seconds at) const;
  // Whether `key` has ever had a value in the kept 24 hours.
  bool has(Key key) const { return rings_[index(key)] != nullptr; }

  // The clock reads `now`. Where it went back (set back by hand, or put right after it ran ahead),
  // every quantity drops what it held for the seconds after `now` and goes on from there: a graph
  // ends at now and would never show them, and readings would go in among older ones or, the
  // clock a day and more back, nowhere. Returns how far the clock went back, 0 when it did not.
  Seconds follow_clock(Seconds now);

  // The minutes with values added since the last call, to be written; each once. Only minutes
  // that hold a value and lie within the kept day: a clock that jumped ahead leaves nothing to
  // write for the time it skipped.
  std::vector<Block> take_unsaved();
  // Values read back from the store: each fills a second that has no value yet, so that what
  // arrived since the start wins over what was kept.
  void put(const Block& block);
  // What the store kept, put into a history of its own away from the window's thread, taken in
  // as put() would take its blocks: a quantity with no reading since the start takes the kept
  // seconds whole (its ring changes hands), one with readings keeps them over the kept values.
  // Costs the window's thread the seconds read since the start, not the day kept.
  void take_in(History&& kept);

  // Bytes held for values now.
  std::size_t bytes_held() const;

 private:
  struct Ring {
    std::vector<float> values = std::vector<float>(kept_seconds, no_value);
    Seconds newest = never;
    Seconds unsaved_from = std::numeric_limits<Seconds>::max();
    Seconds first_added = std::numeric_limits<Seconds>::max();  // by add(), not by put()
  };
  // Before any value: far enough from the ends that a day's arithmetic never overflows.
  static constexpr Seconds never = std::numeric_limits<Seconds>::min() / 4;
  static constexpr std::size_t index(Key k) { return static_cast<std::size_t>(k); }
  static std::size_t slot(Seconds s) {
    return static_cast<std::size_t>(((s % kept_seconds) + kept_seconds) % kept_seconds);
  }
  Ring& ring(Key key);
  static void advance(Ring& ring, Seconds now);
  static void cut_after(Ring& ring, Seconds now);
  static void overlay(Ring& kept, const Ring& own);

  std::array<std::unique_ptr<Ring>, quantity::count> rings_{};
};

// The minute `s` falls in.
constexpr Seconds block_start(Seconds s) {
  return s - (((s % block_seconds) + block_seconds) % block_seconds);
}

}  // namespace pelorix::history
