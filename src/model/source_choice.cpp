// The choice is made reading by reading: nothing runs while no reading comes, and a silent source
// is found silent when another one delivers.
#include "model/source_choice.h"

namespace pelorix::model {

SourceChoice::SourceChoice(std::size_t source_count, std::chrono::milliseconds hold_off,
                           std::size_t slots_per_source)
    : source_count_(source_count),
      slots_per_source_(slots_per_source),
      hold_off_(hold_off),
      deliveries_(source_count * nmea::quantity_count),
      chosen_(nmea::quantity_count, none) {}

SourceChoice::Delivery& SourceChoice::delivery(std::size_t source, nmea::Quantity quantity) {
  return deliveries_[source * nmea::quantity_count + static_cast<std::size_t>(quantity)];
}

bool SourceChoice::silent(const Delivery& d, Clock::time_point now) const {
  return !d.ever || now - d.last > hold_off_;
}

std::size_t SourceChoice::chosen(nmea::Quantity quantity) const {
  return chosen_[static_cast<std::size_t>(quantity)];
}

bool SourceChoice::take(std::size_t source, nmea::Quantity quantity, Clock::time_point now) {
  if (source >= source_count_) return false;
  Delivery& d = delivery(source, quantity);
  if (silent(d, now)) d.since = now;  // a run of readings starts anew after a silence
  d.ever = true;
  d.last = now;
  std::size_t& current = chosen_[static_cast<std::size_t>(quantity)];
  if (source == current) return true;
  // The source shown went silent: whoever delivers now takes over at once.
  const bool current_silent = current == none || silent(delivery(current, quantity), now);
  // A more wanted source takes back over once it has delivered for the hold-off without a
  // silence, so one that flickers never does.
  const bool same_device = source / slots_per_source_ == current / slots_per_source_;
  const bool earned = source < current && (same_device || now - d.since >= hold_off_);
  if (!current_silent && !earned) return false;
  current = source;
  return true;
}

}  // namespace pelorix::model
