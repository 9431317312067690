// Walking the comma-separated fields of one sentence in place, without copying or allocating.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "nmea/decimal.h"
#include "nmea/line_scan.h"

namespace pelorix::nmea {

// Reads a number the way the instrument always has: optional sign, digits, "." and decimals,
// optional exponent; blanks, tabs and line feeds are skipped wherever they stand, and reading
// stops at the first character that does not fit. "." is the decimal mark whatever the locale.
// No digit at all, or a value beyond the range of a double, is no number (std::nullopt); a value
// too small for a double reads as 0.
std::optional<Decimal> read_decimal(std::string_view text);

// A cursor over the fields of one line (without its CR LF). Positions are 0-based indexes into
// the line. Decoding never leaves the line: once a comma search fails, that field and every later
// one are missing, whatever follows in the receive buffer. The commas come from the line's scan.
class FieldCursor {
 public:
  static constexpr std::size_t missing = std::string_view::npos;

  FieldCursor(std::string_view line, const LineScan& scan) : line_(line), scan_(scan) {}

  // Puts the cursor on the first comma of the line (the one behind the formatter).
  void to_first_comma() {
    pos_ = -1;
    lost_ = false;
    advance_field();
  }
  // Moves to the next comma and returns the first index of the field behind it, or missing.
  std::size_t advance_field() {
    if (lost_) return missing;
    const std::size_t comma = next_comma();
    if (comma == missing) {
      lost_ = true;
      return missing;
    }
    pos_ = static_cast<std::ptrdiff_t>(comma);
    return comma + 1;
  }
  // The cursor plus an offset, or missing when the cursor is lost.
  std::size_t at(std::size_t offset) const {
    return lost_ ? missing : static_cast<std::size_t>(pos_ + static_cast<std::ptrdiff_t>(offset));
  }

  // Up to n characters from `start`; empty for a missing start or one past the line's end.
  std::string_view text_at(std::size_t start, std::size_t n) const {
    if (start == missing || start >= line_.size()) return {};
    return line_.substr(start, n);
  }
  std::optional<Decimal> number_at(std::size_t start) const {
    if (start == missing || start >= line_.size()) return std::nullopt;
    return read_decimal(line_.substr(start));
  }

 private:
  // The first comma behind the cursor, from the scan.
  std::size_t next_comma() const { return scan_.comma_from(static_cast<std::size_t>(pos_ + 1)); }

  std::string_view line_;
  const LineScan& scan_;
  std::ptrdiff_t pos_ = -1;  // the comma the cursor stands on; -1 before the line's first character
  bool lost_ = false;        // a comma search failed: no later field exists
};

}  // namespace pelorix::nmea

namespace pelorix::nmea {

// The fields of one line by number, as the sentences' tables count them: field 1 follows the
// address. Split once, in place, up to the "*" of the checksum; fields past `most` are missing.
// Reads numbers strictly: a field is a number only when all of it is one ("-1.-3" is none), as a
// value from a newer sentence must be either right or absent.
class FieldList {
 public:
  static constexpr std::size_t most = 40;

  explicit FieldList(std::string_view line);
  // The same from the line's scan, which the stream made once for the checksum.
  FieldList(std::string_view line, const LineScan& scan);

  // Field n (1-based); empty when the line has no such field.
  std::string_view operator[](std::size_t n) const {
    if (n >= count_) return {};
    return line_.substr(ends_[n] + 1u, static_cast<std::size_t>(ends_[n + 1] - ends_[n] - 1));
  }
  std::size_t size() const { return count_ == 0 ? 0 : count_ - 1; }
  // Field n's one character (a unit's or a side's letter); '\0' for a field that is not one
  // character long.
  char letter(std::size_t n) const {
    if (n >= count_ || ends_[n + 1] - ends_[n] != 2) return '\0';
    return line_[static_cast<std::size_t>(ends_[n] + 1)];
  }
  // Field n as a number, or none for an empty field or one that is not wholly a number.
  std::optional<Decimal> number(std::size_t n) const;
  // Two sentences run together in one line ("$SDVLW,$SDVLW,,N,..."): a "$" past the first byte.
  bool spliced() const { return spliced_; }

 private:
  std::string_view line_;
  // Where each field ends: field n lies between ends_[n] + 1 and ends_[n + 1]; ends_[0] is -1,
  // before the address. Left uninitialised beyond count_: a line is split at every sentence.
  std::array<int, most + 2> ends_;
  std::size_t count_ = 0;
  bool spliced_ = false;
};

// Whether all of `text` is a plain decimal number: an optional sign, digits and at most one point.
bool is_plain_number(std::string_view text);
// `text` as a number when it is a plain one; none otherwise.
std::optional<Decimal> plain_number(std::string_view text);

}  // namespace pelorix::nmea
