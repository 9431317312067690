// A ring of 86,400 seconds per quantity, indexed by the second itself: adding is one store, and a
// graph of 24 hours reads each second once.
#include "history/history.h"

#include <algorithm>
#include <utility>

namespace pelorix::history {

History::Ring& History::ring(Key key) {
  auto& ring = rings_[index(key)];
  if (!ring) ring = std::make_unique<Ring>();
  return *ring;
}

// Seconds skipped between the newest and `now` had no reading: they become gaps, not what the
// ring held a day ago.
void History::advance(Ring& ring, Seconds now) {
  if (now <= ring.newest) return;
  if (now - ring.newest >= kept_seconds) {
    std::fill(ring.values.begin(), ring.values.end(), no_value);
  } else {
    for (Seconds s = ring.newest + 1; s < now; ++s) ring.values[slot(s)] = no_value;
  }
  ring.newest = now;
}

// The seconds after `now` go, so that the ring ends at now; with them go the unsaved marks of the
// readings that were among them.
void History::cut_after(Ring& ring, Seconds now) {
  if (ring.newest <= now) return;
  if (ring.newest - now >= kept_seconds) {
    std::fill(ring.values.begin(), ring.values.end(), no_value);
  } else {
    for (Seconds s = now + 1; s <= ring.newest; ++s) ring.values[slot(s)] = no_value;
  }
  ring.newest = now;
  constexpr Seconds none = std::numeric_limits<Seconds>::max();
  if (ring.unsaved_from > now) ring.unsaved_from = none;
  if (ring.first_added > now) ring.first_added = none;
}

Seconds History::follow_clock(Seconds now) {
  Seconds back = 0;
  for (const auto& r : rings_) {
    if (!r || r->newest <= now) continue;
    back = std::max(back, r->newest - now);
    cut_after(*r, now);
  }
  return back;
}

void History::add(Key key, double si, Seconds now) {
  if (!std::isfinite(si) || !has_history(key)) return;
  Ring& r = ring(key);
  if (now <= r.newest - kept_seconds) return;  // older than the ring holds
  advance(r, now);
  r.values[slot(now)] = static_cast<float>(si);
  r.unsaved_from = std::min(r.unsaved_from, now);
  r.first_added = std::min(r.first_added, now);
}

float History::at(Key key, Seconds s) const {
  const Ring* r = rings_[index(key)].get();
  if (!r || s > r->newest || s <= r->newest - kept_seconds) return no_value;
  return r->values[slot(s)];
}

namespace {

// The value each second of a column holds: its reading, else the reading before it while that is
// fresh (its quantity's lifetime); a second past that holds nothing.
struct Holding {
  float value = no_value;
  Seconds since = 0;
  int fresh_for = 0;

  template <typename Each>
  void walk(const History& history, Key key, Seconds from, Seconds span, Each each) {
    for (Seconds s = from; s < from + span; ++s) {
      const float v = history.at(key, s);
      if (!std::isnan(v)) {
        value = v;
        since = s;
      } else if (s - since > fresh_for) {
        continue;
      }
      each(value);
    }
  }
};

constexpr double turn = 2 * quantity::pi;

// An angle's difference to `to`, the short way round: in (-half a turn, half a turn].
double bearing_from(double to, double angle) {
  const double d = std::remainder(angle - to, turn);
  return d <= -quantity::pi ? d + turn : d;
}

// An angle in its quantity's own range: (-half a turn, half a turn] for one stored signed (a wind
// angle, negative to port), [0, a turn) for the others (a course, a heading).
double canonical(double angle, bool is_signed) {
  double a = std::remainder(angle, turn);  // [-half, half]
  if (is_signed) return a <= -quantity::pi ? a + turn : a;
  if (a < 0) a += turn;
  return a >= turn ? a - turn : a;
}

Column plain_column(Holding& holding, const History& history, Key key, Seconds from, Seconds span) {
  float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
  double sum = 0;
  int n = 0;
  holding.walk(history, key, from, span, [&](float v) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    sum += v;
    ++n;
  });
  return n == 0 ? Column{} : Column{lo, hi, static_cast<float>(sum / n)};
}

// Angles average as directions: 350° and 10° average to 0°, not to 180°. The mean is the
// direction of the sum of the values as unit vectors, in the quantity's own range. Minimum and
// maximum are the values furthest either side of that mean, the short way round, written as the
// mean plus their difference to it: 350° and 10° give 350° - 360° = -10° and 10° around 0°. So
// minimum <= mean <= maximum always holds and the band between them is the arc the values swept,
// drawn around the line, even where they step past the range's ends (by half a turn at most).
// Values spread evenly round the circle (0°, 120° and 240°) have no mean direction; their column
// takes the middle of the arc from the first value, so it still holds its band.
Column angle_column(Holding& holding, const History& history, Key key, Seconds from, Seconds span) {
  const bool is_signed = quantity::row(key).range.lowest < 0;
  const Holding start = holding;
  double east = 0, north = 0;
  float first = no_value;
  int n = 0;
  holding.walk(history, key, from, span, [&](float v) {
    east += std::sin(v);
    north += std::cos(v);
    if (n++ == 0) first = v;
  });
  if (n == 0) return {};
  // Each pass walks the column's seconds again from where the first began.
  const auto spread_from = [&](double centre) {
    double lo = 0, hi = 0;
    Holding again = start;
    again.walk(history, key, from, span, [&](float v) {
      const double d = bearing_from(centre, v);
      lo = std::min(lo, d);
      hi = std::max(hi, d);
    });
    return std::pair{lo, hi};
  };
  double mean = std::atan2(east, north);
  if (std::hypot(east, north) <= 1e-6 * n) {
    const auto [lo, hi] = spread_from(first);
    mean = first + (lo + hi) / 2;
  }
  mean = canonical(mean, is_signed);
  const auto [lo, hi] = spread_from(mean);
  return {static_cast<float>(mean + lo), static_cast<float>(mean + hi), static_cast<float>(mean)};
}

}  // namespace

void History::columns(Key key, Seconds from, Seconds span, std::span<Column> out) const {
  const int fresh_for = quantity::row(key).lifetime;
  // The value held at `from`: the latest reading within the lifetime before it.
  Holding holding{no_value, from - fresh_for - 1, fresh_for};
  for (Seconds back = fresh_for; back >= 1; --back) {
    const float v = at(key, from - back);
    if (!std::isnan(v)) holding = {v, from - back, fresh_for};
  }
  const auto column =
      quantity::row(key).dimension == quantity::Dimension::angle ? angle_column : plain_column;
  for (Column& c : out) {
    c = column(holding, *this, key, from, span);
    from += span;
  }
}

std::vector<Block> History::take_unsaved() {
  std::vector<Block> blocks;
  for (std::size_t k = 0; k < rings_.size(); ++k) {
    Ring* r = rings_[k].get();
    if (!r || r->unsaved_from > r->newest) continue;
    const Seconds oldest_kept = r->newest - kept_seconds + 1;
    for (Seconds start = block_start(std::max(r->unsaved_from, oldest_kept)); start <= r->newest;
         start += block_seconds) {
      Block& b = blocks.emplace_back();
      b.key = static_cast<Key>(k);
      b.start = start;
      bool any = false;
      for (Seconds i = 0; i < block_seconds; ++i) {
        const float v = at(b.key, start + i);
        b.values[static_cast<std::size_t>(i)] = v;
        any = any || !std::isnan(v);
      }
      if (!any) blocks.pop_back();
    }
    r->unsaved_from = std::numeric_limits<Seconds>::max();
  }
  return blocks;
}

// A day holds whole minutes, so a block's seconds lie side by side in the ring: the ring moves on
// once, to the block's last value, and the values go in without a look-up each.
static_assert(kept_seconds % block_seconds == 0);

void History::put(const Block& block) {
  std::size_t last = block_seconds;
  while (last > 0 && std::isnan(block.values[last - 1])) --last;
  if (last == 0) return;
  Ring& r = ring(block.key);
  advance(r, block.start + static_cast<Seconds>(last) - 1);
  float* const seconds = &r.values[slot(block.start)];
  for (std::size_t i = 0; i < last; ++i) {
    const float v = block.values[i];
    if (std::isnan(v) || block.start + static_cast<Seconds>(i) <= r.newest - kept_seconds) continue;
    if (std::isnan(seconds[i])) seconds[i] = v;
  }
}

// The seconds `own` had readings in go over `kept`, which then stands for both: what is left of
// the kept day past the newer of the two newest seconds is gone, as advance() drops it.
void History::overlay(Ring& kept, const Ring& own) {
  const Seconds newest = std::max(kept.newest, own.newest);
  advance(kept, newest);
  for (Seconds s = std::max(own.first_added, newest - kept_seconds + 1); s <= own.newest; ++s) {
    const float v = own.values[slot(s)];
    if (!std::isnan(v)) kept.values[slot(s)] = v;
  }
  kept.unsaved_from = own.unsaved_from;
  kept.first_added = own.first_added;
}

void History::take_in(History&& kept) {
  for (std::size_t k = 0; k < rings_.size(); ++k) {
    std::unique_ptr<Ring>& from_file = kept.rings_[k];
    if (!from_file) continue;
    if (rings_[k]) overlay(*from_file, *rings_[k]);
    rings_[k] = std::move(from_file);
  }
}

std::size_t History::bytes_held() const {
  std::size_t bytes = sizeof(*this);
  for (const auto& r : rings_) {
    if (r) bytes += sizeof(Ring) + r->values.capacity() * sizeof(float);
  }
  return bytes;
}

}  // namespace pelorix::history
