// The boat state: the latest reading of each quantity, in the digits it came with and in SI
// units, and how long it stays fresh. Readings from any source go in; the face, the watch and the
// monitor read what changed and what expired. Plain C++, no allocation.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "nmea/readings.h"
#include "nmea/units.h"
#include "quantity/quantity.h"

namespace pelorix::model {

using quantity::Key;

// A set of quantities, one bit per key.
class QuantitySet {
 public:
  constexpr QuantitySet() = default;
  constexpr QuantitySet(std::initializer_list<Key> keys) {
    for (Key k : keys) insert(k);
  }

  constexpr void insert(Key k) { bits_ |= bit(k); }
  constexpr void erase(Key k) { bits_ &= ~bit(k); }
  constexpr bool contains(Key k) const { return (bits_ & bit(k)) != 0; }
  constexpr bool empty() const { return bits_ == 0; }
  constexpr std::size_t size() const { return static_cast<std::size_t>(std::popcount(bits_)); }
  constexpr bool operator==(const QuantitySet&) const = default;

  // Calls f(key) for each key in the set, in the keys' order.
  template <typename F>
  void for_each(F&& f) const {
    for (std::uint64_t rest = bits_; rest != 0; rest &= rest - 1) {
      f(static_cast<Key>(std::countr_zero(rest)));
    }
  }

 private:
  static_assert(quantity::count <= 64, "one bit per quantity");
  static constexpr std::uint64_t bit(Key k) { return std::uint64_t{1} << static_cast<unsigned>(k); }

  std::uint64_t bits_ = 0;
};

// A few characters cut from a sentence (a hemisphere, a side, a unit letter, degree digits, a
// waypoint's id), kept in place: the reading's view dies with its line.
template <std::size_t n>
class FixedChars {
 public:
  static constexpr std::size_t capacity = n;

  // A byte at a time: the texts are a few bytes, and a call to memcpy costs more than they do.
  void assign(std::string_view text) {
    size_ = static_cast<std::uint8_t>(text.size() < capacity ? text.size() : capacity);
    for (std::size_t i = 0; i < size_; ++i) bytes_[i] = text[i];
  }
  std::string_view view() const { return {bytes_.data(), size_}; }

 private:
  std::array<char, capacity> bytes_{};
  std::uint8_t size_ = 0;
};
using Chars = FixedChars<4>;  // degrees have three digits, letters one
using Name = FixedChars<quantity::longest_name>;

// Where a value came from: an instrument sent it, or Pelorix worked it out from other values
// (model/derived.h). One quantity either way: a true wind angle is the same Signal K path whether
// the wind instrument sent it or Pelorix computed it.
enum class Origin : std::uint8_t { sent, derived };

// What the state keeps of a quantity's latest reading.
struct Latest {
  bool present = false;  // a reading came and has not expired
  nmea::Unit unit = nmea::Unit::none;
  std::optional<nmea::Decimal> value;  // the field's own digits; for a position its minutes
  Chars letter;
  Chars degrees;
  Name text;  // a name's text (quantity/quantity.h: is_name)
  std::array<nmea::OtherUnit, 2> other_units{};
  bool no_fix = false;
  Origin origin = Origin::sent;
  // A derived value, in SI units: it has no digits.
  std::optional<double> number;
  // The value steadied by damping, in SI units, until the next reading.
  std::optional<double> damped;
};

class BoatState {
 public:
  // Keeps each reading as its quantity's latest, renews the freshness it shares (quantity/
  // quantity.h: lifetime, lives_with, renews) and returns the quantities that got a reading: a
  // repeated value counts, as it is news that the value holds.
  QuantitySet apply(const nmea::Readings& readings);

  // The one-second tick: counts each freshness down and returns the quantities that expired now,
  // those with a reading whose freshness had run out before this tick. An expired quantity has no
  // reading until the next one comes.
  QuantitySet tick();

  const Latest& latest(Key k) const { return latest_[index(k)]; }
  bool present(Key k) const { return latest(k).present; }
  // The latest value in SI units (metres, metres a second, radians, kelvin), signed: negative to
  // port, south and west. Absent without a reading or when it carried no usable number. Worked
  // out from the kept digits when asked, so that a sentence costs only the copy of its readings.
  // A damped quantity gives its damped value.
  std::optional<double> si(Key k) const;
  // The latest value as sent or derived, before any damping.
  std::optional<double> undamped_si(Key k) const;
  // The latest reading as the decoder gave it; its views point into this state.
  nmea::Reading reading(Key k) const;
  // Ticks left of the freshness `k` lives with; for a derived value, of its own.
  int ticks_left(Key k) const;
  Origin origin(Key k) const { return latest(k).origin; }

  // Keeps a value Pelorix worked out, in SI units, as `k`'s latest: fresh for `ticks`, what its
  // oldest input has left, so that it never outlives what it was made of. A reading sent for `k`
  // afterwards takes its place.
  void put_derived(Key k, double si, int ticks);
  // Takes back a derived value whose rule no longer holds (a ground wind once the speed through
  // the water is known): `k` has no value until the next. False when `k` had no derived value.
  bool withdraw_derived(Key k);
  // A present value of `k` steadied by damping, in SI units: given in place of the digits until
  // the next reading.
  void put_damped(Key k, double si);
  // The quantities that got a reading within the last `ticks` ticks, expired or not: what this
  // boat sends.
  QuantitySet arrived_within(int ticks) const;

 private:
  static constexpr std::size_t index(Key k) { return static_cast<std::size_t>(k); }
  void keep(const nmea::Reading& r);

  std::array<Latest, quantity::count> latest_{};
  std::array<int, quantity::count> ticks_left_{};  // kept by the quantities others live with
  std::array<int, quantity::count> derived_ticks_left_{};  // each derived value's own
  std::array<int, quantity::count> ticks_since_reading_ = never_read();

  static constexpr int not_read = -1;
  static constexpr std::array<int, quantity::count> never_read() {
    std::array<int, quantity::count> ticks{};
    ticks.fill(not_read);
    return ticks;
  }
};

// The read-out text of `k` from the state: its recipe's text in `units`, or the placeholder when
// the quantity has no reading. Exactly the text place_readings gave for the latest reading.
void append_readout(std::string& out, const BoatState& state, Key k, const nmea::UnitChoice& units,
                    std::string_view decimal_point);

}  // namespace pelorix::model
