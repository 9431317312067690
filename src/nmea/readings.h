// What a sentence measured: readings of named quantities, each with what its read-out needs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "nmea/decimal.h"
#include "nmea/sentences.h"
#include "quantity/quantity.h"

namespace pelorix::nmea {

// The quantities and units have their rows in src/quantity; these names are the decoder's.
using Quantity = quantity::Key;
using Unit = quantity::Unit;
inline constexpr std::size_t quantity_count = quantity::count;

// The same measurement in another unit, as the sentence sent it too. Shown only to a user who
// chose that unit, so a sentence may leave its number unread: `field` is then where the line has
// it, read by number() when asked for (while the line lives).
struct OtherUnit {
  OtherUnit() = default;
  OtherUnit(Unit unit, const std::optional<Decimal>& value, std::string_view field = {})
      : unit(unit), value(value), field(field) {}

  Unit unit = Unit::none;
  std::optional<Decimal> value;
  std::string_view field;  // the line from the unread number on; empty once read or for none

  // The value, read from the field if the sentence left it unread.
  std::optional<Decimal> number() const;
};

// One measured value. `value` is absent when its field was empty or unreadable: the display must
// never show an unknown value as 0. Views point into the sentence and live as long as its line.
struct Reading {
  Quantity quantity = Quantity::depth;
  Unit unit = Unit::none;
  std::optional<Decimal> value;  // for a position: its minutes
  std::string_view letter;       // hemisphere, wind side or temperature unit, as received
  std::string_view degrees;      // for a position: the degree digits, as received
  std::string_view text;         // a name's text as received (quantity::is_name); no value then
  // A depth's other two units (DBT sends feet, metres and fathoms), so that a chosen unit shows
  // the sounder's own figure; Unit::none where the sentence sent nothing more.
  std::array<OtherUnit, 2> other_units{};
  // The receiver says it has no fix (status "V", GGA quality 0) yet sent a value: the last one it
  // had, which must not look live.
  bool no_fix = false;
  // A newer sentence's value of a quantity the seven first sentences always gave (MWV's apparent
  // wind, DPT's depth, VTG's course and speed): shown only while none of those gives it.
  bool stand_in = false;
};

// The readings of one sentence, in the order their read-outs are written. Bounded by the sentence
// that may yield the most (APB: cross-track error, arrival, three bearings, each true or magnetic,
// and the destination's id), and a handler that tried to add one more is a programming error
// caught at once, not a silent overwrite.
class Readings {
 public:
  static constexpr std::size_t capacity = most_readings();

  void clear() {
    count_ = 0;
    refused_ = 0;
  }
  // The new reading, for a handler that has the same value in other units to add.
  Reading& add(Quantity quantity, Unit unit, const std::optional<Decimal>& value,
               std::string_view letter = {}, std::string_view degrees = {}) {
    if (count_ == capacity) std::abort();
    Reading& r = items_[count_++];
    r.quantity = quantity;
    r.unit = unit;
    r.value = value;
    r.letter = letter;
    r.degrees = degrees;
    r.text = {};
    r.other_units = {};
    r.no_fix = false;
    r.stand_in = false;
    return r;
  }
  // Takes back the newest reading, which proved out of range, and counts it as refused.
  void refuse_last() {
    if (count_ > 0) --count_;
    refuse();
  }
  // Counts something the sentence sent that gave no reading, as it could not be one: a value out
  // of its quantity's range, a run of fields that is no well-formed measurement.
  void refuse() {
    if (refused_ < UINT8_MAX) ++refused_;
  }
  std::size_t refused() const { return refused_; }
  // Marks every reading so far as sent without a fix.
  void mark_no_fix() {
    for (std::size_t i = 0; i < count_; ++i) items_[i].no_fix = true;
  }

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const Reading& operator[](std::size_t i) const { return items_[i]; }
  const Reading* begin() const { return items_.data(); }
  const Reading* end() const { return items_.data() + count_; }

 private:
  std::array<Reading, capacity> items_{};
  std::size_t count_ = 0;
  std::uint8_t refused_ = 0;
};

}  // namespace pelorix::nmea
