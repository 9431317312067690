// A number as decimal digits, the form in which it arrives in a sentence and leaves on a read-out.
#pragma once

#include <array>
#include <cstdint>

namespace pelorix::nmea {

// value = (negative ? -1 : 1) * 0.d1d2...dn * 10^point, with at most 15 significant digits: what
// a double holds of any decimal text. Keeping a field's own digits spares the display two
// conversions per number and gives exactly what rounding the double's 15-digit form would give.
struct Decimal {
  static constexpr int max_digits = 15;

  bool negative = false;
  bool finite = true;
  std::uint8_t count = 0;  // significant digits; 0 for zero
  std::int16_t point = 0;
  std::array<char, max_digits + 1> digits{};  // one spare for a carry when rounding

  Decimal() = default;
  // The double's 15-significant-digit form. Implicit, so that doubles pass wherever numbers go.
  Decimal(double value);  // NOLINT(google-explicit-constructor)

  double to_double() const;
  bool is_zero() const { return count == 0; }
};

}  // namespace pelorix::nmea
