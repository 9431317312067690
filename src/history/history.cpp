// A ring of 86,400 seconds per quantity, indexed by the second itself: adding is one store, and a
// graph of 24 hours reads each second once.
#include "history/history.h"

#include <algorithm>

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

void History::add(Key key, double si, Seconds now) {
  if (!std::isfinite(si) || !has_history(key)) return;
  Ring& r = ring(key);
  if (now <= r.newest - kept_seconds) return;  // older than the ring holds
  advance(r, now);
  r.values[slot(now)] = static_cast<float>(si);
  r.unsaved_from = std::min(r.unsaved_from, now);
}

float History::at(Key key, Seconds s) const {
  const Ring* r = rings_[index(key)].get();
  if (!r || s > r->newest || s <= r->newest - kept_seconds) return no_value;
  return r->values[slot(s)];
}

void History::columns(Key key, Seconds from, Seconds span, std::span<Column> out) const {
  const int fresh_for = quantity::row(key).lifetime;
  // The value held at `from`: the latest reading within the lifetime before it.
  float held = no_value;
  Seconds held_at = from - fresh_for - 1;
  for (Seconds back = fresh_for; back >= 1; --back) {
    const float v = at(key, from - back);
    if (!std::isnan(v)) {
      held = v;
      held_at = from - back;
    }
  }
  Seconds s = from;
  for (Column& column : out) {
    float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
    double sum = 0;
    int n = 0;
    for (const Seconds end = s + span; s < end; ++s) {
      const float v = at(key, s);
      if (!std::isnan(v)) {
        held = v;
        held_at = s;
      } else if (s - held_at > fresh_for) {
        continue;
      }
      lo = std::min(lo, held);
      hi = std::max(hi, held);
      sum += held;
      ++n;
    }
    column = n == 0 ? Column{} : Column{lo, hi, static_cast<float>(sum / n)};
  }
}

std::vector<Block> History::take_unsaved() {
  std::vector<Block> blocks;
  for (std::size_t k = 0; k < rings_.size(); ++k) {
    Ring* r = rings_[k].get();
    if (!r || r->unsaved_from > r->newest) continue;
    for (Seconds start = block_start(r->unsaved_from); start <= r->newest; start += block_seconds) {
      Block& b = blocks.emplace_back();
      b.key = static_cast<Key>(k);
      b.start = start;
      for (Seconds i = 0; i < block_seconds; ++i) {
        b.values[static_cast<std::size_t>(i)] = at(b.key, start + i);
      }
    }
    r->unsaved_from = std::numeric_limits<Seconds>::max();
  }
  return blocks;
}

void History::put(const Block& block) {
  Ring& r = ring(block.key);
  for (Seconds i = 0; i < block_seconds; ++i) {
    const float v = block.values[static_cast<std::size_t>(i)];
    const Seconds s = block.start + i;
    if (std::isnan(v) || s <= r.newest - kept_seconds) continue;
    advance(r, s);
    float& kept = r.values[slot(s)];
    if (std::isnan(kept)) kept = v;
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
