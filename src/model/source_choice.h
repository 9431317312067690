// Which source, and which of its sentences, each quantity is taken from: the first source in the
// user's order that delivers it, with a hold-off so that a source that flickers does not make
// values jump between sources; within one source one sentence while it delivers, so that two
// sentences that carry the same quantity (HDG's true heading and VHW's) do not take turns. Plain
// C++ with the time passed in, so that a table of cases tests it without waiting.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "nmea/readings.h"

namespace pelorix::model {

class SourceChoice {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t none = static_cast<std::size_t>(-1);
  // Sentences told apart per source; any beyond share the last number.
  static constexpr std::size_t sentences_per_source = 32;

  // Who sent a reading: a source (0 the most wanted) and one of its sentences, numbered by
  // sentence().
  struct Feed {
    std::size_t source = none;
    std::size_t sentence = 0;
    friend bool operator==(const Feed&, const Feed&) = default;
  };

  // How a sentence stands among the others of its source for one quantity. The leading ones (the
  // sentences that always gave a default page's quantity, or the one stream of a Signal K
  // source) take over from the others at once and are never kept apart: each of their readings
  // is shown, as it always was. The others stand in while the leading ones are silent, and one of
  // them keeps the quantity for as long as it delivers.
  enum class Rank : unsigned char { leading, other };

  // `source_count` sources, the first the most wanted. `hold_off` is the least time a quantity's
  // source must be silent before another takes over, and how long a more wanted source must
  // deliver again without a silence before it takes back over (5 s by default, a setting).
  explicit SourceChoice(std::size_t source_count,
                        std::chrono::milliseconds hold_off = std::chrono::seconds(5));

  // The number of `source`'s sentence with this address ("IIHDG", at most 8 characters kept;
  // empty for a source without sentences), given the first time it is asked for.
  std::size_t sentence(std::size_t source, std::string_view address);
  // The address a sentence number stands for.
  std::string_view address(const Feed& feed) const;

  // A reading of `quantity` from `feed` arrived at `now`: whether it is the one shown (and the
  // readings of other feeds for the quantity are not).
  bool take(const Feed& feed, nmea::Quantity quantity, Clock::time_point now,
            Rank rank = Rank::leading);

  // A new hold-off, from the next reading on; what each source delivered so far stays.
  void set_hold_off(std::chrono::milliseconds hold_off) { hold_off_ = hold_off; }

  // The feed a quantity is taken from now; source `none` before any delivered it.
  Feed chosen(nmea::Quantity quantity) const;
  // The feeds that deliver `quantity` at `now` (they are not silent), in the user's order of
  // sources and each source's sentences in the order first met.
  std::vector<Feed> delivering(nmea::Quantity quantity, Clock::time_point now) const;

 private:
  // What one sentence of a source did with one quantity lately.
  struct Delivery {
    bool ever = false;
    Rank rank = Rank::leading;
    Clock::time_point last{};   // its latest reading
    Clock::time_point since{};  // the start of its run of readings without a silence
    // Its own pace: the gap before its latest reading; zero while unknown (a single reading, or
    // a gap longer than the quantity's lifetime: an outage, not a pace).
    Clock::duration interval{};
  };
  using Deliveries = std::array<Delivery, nmea::quantity_count>;
  static constexpr std::size_t longest_address = 8;
  struct Sentence {
    std::uint64_t key = 0;  // the address's bytes, so that finding it compares one number
    std::array<char, longest_address> address{};
    std::size_t length = 0;
    Deliveries deliveries{};
  };

  Delivery& delivery(const Feed& feed, nmea::Quantity quantity);
  const Delivery& delivery(const Feed& feed, nmea::Quantity quantity) const;
  void note(Delivery& d, nmea::Quantity quantity, Clock::time_point now, Rank rank) const;
  Clock::duration quiet_limit(const Delivery& d, nmea::Quantity quantity) const;
  bool silent(const Delivery& d, nmea::Quantity quantity, Clock::time_point now) const;
  bool outranks(const Feed& a, const Feed& b, nmea::Quantity quantity) const;
  bool outranked_by_one_delivering(const Feed& feed, nmea::Quantity quantity,
                                   Clock::time_point now) const;
  bool takes_over(const Feed& feed, const Feed& current, nmea::Quantity quantity,
                  Clock::time_point now) const;

  std::size_t source_count_;
  std::chrono::milliseconds hold_off_;
  std::vector<std::vector<Sentence>> sources_;  // each source's sentences, by number
  std::array<Feed, nmea::quantity_count> chosen_{};
};

}  // namespace pelorix::model
