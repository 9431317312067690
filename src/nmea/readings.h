// What a sentence measured: readings of named quantities, each with what its read-out needs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "nmea/decimal.h"

namespace pelorix::nmea {

enum class Quantity : std::uint8_t {
  depth,
  water_temperature,
  apparent_wind_angle,
  apparent_wind_speed,
  course_over_ground,
  speed_over_ground,
  latitude,
  longitude,
};
inline constexpr std::size_t quantity_count = 8;

// The unit a value arrived in. Letters that the display shows as received (a temperature's "C",
// a hemisphere, a wind side) travel in Reading::letter instead.
enum class Unit : std::uint8_t {
  none,
  metres,
  feet,
  knots,
  degrees,
  fathoms,
  kilometres_per_hour,
  metres_per_second,
};

// The same measurement in another unit, as the sentence sent it too.
struct OtherUnit {
  Unit unit = Unit::none;
  std::optional<Decimal> value;
};

// One measured value. `value` is absent when its field was empty or unreadable: the display must
// never show an unknown value as 0. Views point into the sentence and live as long as its line.
struct Reading {
  Quantity quantity = Quantity::depth;
  Unit unit = Unit::none;
  std::optional<Decimal> value;  // for a position: its minutes
  std::string_view letter;       // hemisphere, wind side or temperature unit, as received
  std::string_view degrees;      // for a position: the degree digits, as received
  // A depth's other two units (DBT sends feet, metres and fathoms), so that a chosen unit shows
  // the sounder's own figure; Unit::none where the sentence sent nothing more.
  std::array<OtherUnit, 2> other_units{};
  // The receiver says it has no fix (status "V", GGA quality 0) yet sent a value: the last one it
  // had, which must not look live.
  bool no_fix = false;
};

// The readings of one sentence, in the order their read-outs are written. Bounded: a sentence
// yields at most four values (RMC: position, course and speed), and a handler that tried to add
// a fifth is a programming error caught at once, not a silent overwrite.
class Readings {
 public:
  static constexpr std::size_t capacity = 4;

  void clear() { count_ = 0; }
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
    r.other_units = {};
    r.no_fix = false;
    return r;
  }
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
};

}  // namespace pelorix::nmea
