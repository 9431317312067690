// Field access and number reading for the sentence decoder.
#include "nmea/fields.h"

#include <charconv>
#include <cstring>

namespace pelorix::nmea {

namespace {

bool is_skipped(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Scans the text like a human reads a number and keeps it as 0.d1d2... * 10^point, so that fields
// of hundreds of digits or exponents like 1E999 cost no allocation and cannot overflow. A number
// of up to 15 significant digits keeps its digits as they are; a longer one is rounded as a double
// would round it.
class NumberScanner {
 public:
  explicit NumberScanner(std::string_view text) : text_(text) {}

  std::optional<Decimal> read() {
    const char sign = peek();
    if (sign == '+' || sign == '-') {
      negative_ = sign == '-';
      next();
    }
    read_mantissa();
    if (!any_digit_) return std::nullopt;
    const char e = peek();
    if (e == 'E' || e == 'e') {
      next();
      read_exponent();
    }
    return convert();
  }

 private:
  static constexpr int max_kept = 40;  // far beyond the 17 digits a double can tell apart
  static constexpr long exponent_limit = 100000;

  char peek() {
    // Blanks inside numbers are rare; test for the common case first.
    while (i_ < text_.size()) {
      const char c = text_[i_];
      if (!is_skipped(c)) return c;
      ++i_;
    }
    return '\0';
  }
  void next() { ++i_; }

  void read_mantissa() {
    bool after_point = false;
    for (char c = peek();; c = peek()) {
      if (is_digit(c)) {
        take_digit(c, after_point);
      } else if (c == '.' && !after_point) {
        after_point = true;
      } else {
        return;
      }
      next();
    }
  }

  void take_digit(char c, bool after_point) {
    any_digit_ = true;
    if (kept_ == 0 && c == '0') {
      if (after_point) --point_;  // leading zeros of a fraction shift the value down
      return;
    }
    if (kept_ < max_kept) digits_[kept_++] = c;
    if (!after_point) ++point_;
  }

  void read_exponent() {
    bool negative = false;
    const char sign = peek();
    if (sign == '+' || sign == '-') {
      negative = sign == '-';
      next();
    }
    long exponent = 0;
    for (char c = peek(); is_digit(c); c = peek()) {
      if (exponent < exponent_limit) exponent = exponent * 10 + (c - '0');
      next();
    }
    point_ += negative ? -exponent : exponent;
  }

  std::optional<Decimal> convert() const {
    Decimal d;
    d.negative = negative_;
    int kept = kept_;
    while (kept > 0 && digits_[kept - 1] == '0') --kept;
    if (kept == 0) return d;
    if (kept <= Decimal::max_digits && point_ > -300 && point_ < 300) {
      d.count = static_cast<std::uint8_t>(kept);
      d.point = static_cast<std::int16_t>(point_);
      std::memcpy(d.digits.data(), digits_, static_cast<std::size_t>(kept));
      return d;
    }
    return convert_through_double(kept);
  }

  std::optional<Decimal> convert_through_double(int kept) const {
    const double zero = negative_ ? -0.0 : 0.0;
    if (point_ < -400) return Decimal(zero);
    if (point_ > 400) return std::nullopt;
    char text[max_kept + 16];
    char* p = text;
    *p++ = '0';
    *p++ = '.';
    std::memcpy(p, digits_, static_cast<std::size_t>(kept));
    p += kept;
    *p++ = 'e';
    p = std::to_chars(p, text + sizeof text, point_).ptr;
    double value = 0;
    const auto result = std::from_chars(text, p, value);
    if (result.ec == std::errc::result_out_of_range) {
      if (point_ > 0) return std::nullopt;
      return Decimal(zero);
    }
    return Decimal(negative_ ? -value : value);
  }

  std::string_view text_;
  std::size_t i_ = 0;
  bool negative_ = false;
  bool any_digit_ = false;
  char digits_[max_kept];  // only the first kept_ are ever read
  int kept_ = 0;
  long point_ = 0;
};

}  // namespace

std::optional<Decimal> read_decimal(std::string_view text) {
  return NumberScanner(text).read();
}

std::size_t FieldCursor::find_comma(std::size_t from) const {
  if (from >= line_.size()) return missing;
  return line_.find(',', from);
}

void FieldCursor::to_first_comma() {
  pos_ = -1;
  lost_ = false;
  advance_field();
}

std::size_t FieldCursor::advance_field() {
  if (lost_) return missing;
  const std::size_t comma = find_comma(static_cast<std::size_t>(pos_ + 1));
  if (comma == missing) {
    lost_ = true;
    return missing;
  }
  pos_ = static_cast<std::ptrdiff_t>(comma);
  return comma + 1;
}

std::string_view FieldCursor::text_at(std::size_t start, std::size_t n) const {
  if (start == missing || start >= line_.size()) return {};
  return line_.substr(start, n);
}

std::optional<Decimal> FieldCursor::number_at(std::size_t start) const {
  if (start == missing || start >= line_.size()) return std::nullopt;
  return read_decimal(line_.substr(start));
}

}  // namespace pelorix::nmea

namespace pelorix::nmea {

FieldList::FieldList(std::string_view line) : line_(line) {  // NOLINT: ends_ is filled here
  // One pass, a byte at a time: fields are a few bytes, shorter than a call to memchr pays for.
  ends_[0] = -1;
  std::size_t i = 0;
  for (; i < line.size() && count_ < most; ++i) {
    const char c = line[i];
    if (c == ',') {
      ends_[++count_] = static_cast<int>(i);
    } else if (c == '*') {
      break;
    } else if (c == '$' && i > 0) {
      spliced_ = true;
    }
  }
  ends_[++count_] = static_cast<int>(i);
}

bool is_plain_number(std::string_view text) {
  std::size_t i = 0;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
  bool digit = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (is_digit(text[i])) {
      digit = true;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

std::optional<Decimal> plain_number(std::string_view text) {
  if (!is_plain_number(text)) return std::nullopt;
  return read_decimal(text);
}

std::optional<Decimal> FieldList::number(std::size_t n) const {
  return plain_number((*this)[n]);
}

}  // namespace pelorix::nmea
