// Walking the comma-separated fields of one sentence in place, without copying or allocating.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "nmea/decimal.h"

namespace pelorix::nmea {

// Reads a number the way the instrument always has: optional sign, digits, "." and decimals,
// optional exponent; blanks, tabs and line feeds are skipped wherever they stand, and reading
// stops at the first character that does not fit. "." is the decimal mark whatever the locale.
// No digit at all, or a value beyond the range of a double, is no number (std::nullopt); a value
// too small for a double reads as 0.
std::optional<Decimal> read_decimal(std::string_view text);

// A cursor over the fields of one line (without its CR LF). Positions are 0-based indexes into
// the line. Decoding never leaves the line: once a comma search fails, that field and every later
// one are missing, whatever follows in the receive buffer.
class FieldCursor {
 public:
  static constexpr std::size_t missing = std::string_view::npos;

  explicit FieldCursor(std::string_view line) : line_(line) {}

  // Index of the first "," at or after `from`, or missing.
  std::size_t find_comma(std::size_t from) const;
  // Puts the cursor on the first comma of the line (the one behind the formatter).
  void to_first_comma();
  // Moves to the next comma and returns the first index of the field behind it, or missing.
  std::size_t advance_field();
  // The cursor plus an offset, or missing when the cursor is lost.
  std::size_t at(std::size_t offset) const {
    return lost_ ? missing : static_cast<std::size_t>(pos_ + static_cast<std::ptrdiff_t>(offset));
  }

  // Up to n characters from `start`; empty for a missing start or one past the line's end.
  std::string_view text_at(std::size_t start, std::size_t n) const;
  std::optional<Decimal> number_at(std::size_t start) const;

 private:
  std::string_view line_;
  std::ptrdiff_t pos_ = -1;  // the comma the cursor stands on; -1 before the line's first character
  bool lost_ = false;        // a comma search failed: no later field exists
};

}  // namespace pelorix::nmea
