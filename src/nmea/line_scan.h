// One pass over a received line that finds what every later step needs: where its commas stand,
// where its checksum's "*" stands, and the exclusive-or of the characters in between.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "nmea/words.h"

namespace pelorix::nmea {

// The checksum check and the decoder's field walks read the line through this instead of each
// scanning it again: the line is read once, sixteen bytes at a time.
class LineScan {
 public:
  static constexpr std::size_t npos = std::string_view::npos;
  // The first bytes of a line whose commas are marked: three times what a sentence may have. Past
  // them a comma is searched for a byte at a time.
  static constexpr std::size_t covered = 256;

  explicit LineScan(std::string_view line);

  // The index of the first comma at or after `from`, or npos. Eight marks at a time; the marks
  // behind the marked bytes are zeros.
  std::size_t comma_from(std::size_t from) const {
    for (std::size_t at = from; at < marked_; at += 8) {
      if (const std::uint64_t marks = word_at(marks_ + at); marks != 0) {
        return at + first_byte(marks);
      }
    }
    return line_.size() > marked_ ? comma_past_marks(std::max(from, marked_)) : npos;
  }

  // Calls add(index) for each comma before `end`, in order, as long as it returns true.
  template <typename Add>
  void for_each_comma_before(std::size_t end, Add&& add) const {
    const std::size_t marked_end = std::min(end, marked_);
    for (std::size_t at = 0; at < marked_end; at += 8) {
      // One bit a comma, so that the lowest is cleared at a time.
      for (std::uint64_t marks = word_at(marks_ + at) & top_bits; marks != 0; marks &= marks - 1) {
        const std::size_t comma = at + first_byte(marks);
        if (comma >= end || !add(comma)) return;
      }
    }
    for (std::size_t comma = comma_past_marks(marked_); comma < end;
         comma = comma_past_marks(comma + 1)) {
      if (!add(comma)) return;
    }
  }

  // The index of the line's first "*", or npos.
  std::size_t star() const { return star_; }
  // The exclusive-or of the characters between the line's first one and its first "*" (the whole
  // line without a "*"), and whether every character before the "*" is printable ASCII (0x20 to
  // 0x7e).
  unsigned sum() const { return sum_; }
  bool printable() const { return printable_; }

 private:
  // A byte at a time, past the marked bytes: only a line longer than any sentence comes here.
  std::size_t comma_past_marks(std::size_t from) const;

  std::string_view line_;
  std::size_t marked_ = 0;  // the line's first bytes, up to `covered`, whose commas are marked
  // For each marked byte 0xff where it is a comma, else 0; zeros for sixteen bytes behind them.
  char marks_[covered + 16];
  std::size_t star_ = npos;
  unsigned sum_ = 0;
  bool printable_ = true;
};

}  // namespace pelorix::nmea
