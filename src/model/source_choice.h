// Which of several sources each quantity is taken from: the first in the user's order that
// delivers it, with a hold-off so that a source that flickers does not make values jump between
// sources. Plain C++ with the time passed in, so that a table of cases tests it without waiting.
#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

#include "nmea/readings.h"

namespace pelorix::model {

class SourceChoice {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t none = static_cast<std::size_t>(-1);

  // `source_count` sources (slots), the first the most wanted. `hold_off` is both how long a
  // quantity's source may be silent before the next one takes over, and how long a more wanted
  // source must deliver again before it takes back over (5 s by default, a setting). A source may
  // be split into `slots_per_source` slots, the first the most wanted (a device's own sentences
  // before the newer ones that stand in for them): a slot takes back over from a slot of the same
  // source at once, since one device cannot flicker against itself.
  explicit SourceChoice(std::size_t source_count,
                        std::chrono::milliseconds hold_off = std::chrono::seconds(5),
                        std::size_t slots_per_source = 1);

  // A reading of `quantity` from `source` arrived at `now`: whether it is the one shown (and the
  // readings of other sources for the quantity are not).
  bool take(std::size_t source, nmea::Quantity quantity, Clock::time_point now);

  // A new hold-off, from the next reading on; what each source delivered so far stays.
  void set_hold_off(std::chrono::milliseconds hold_off) { hold_off_ = hold_off; }

  // The source a quantity is taken from now; `none` before any delivered it.
  std::size_t chosen(nmea::Quantity quantity) const;

 private:
  // What one source did with one quantity lately.
  struct Delivery {
    bool ever = false;
    Clock::time_point last{};   // its latest reading
    Clock::time_point since{};  // the start of its run of readings without a silence
  };

  Delivery& delivery(std::size_t source, nmea::Quantity quantity);
  bool silent(const Delivery& d, Clock::time_point now) const;

  std::size_t source_count_;
  std::size_t slots_per_source_;
  std::chrono::milliseconds hold_off_;
  std::vector<Delivery> deliveries_;  // source-major: source * quantity_count + quantity
  std::vector<std::size_t> chosen_;   // per quantity
};

}  // namespace pelorix::model
