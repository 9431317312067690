// Field access and number reading for the sentence decoder.
#include "nmea/fields.h"

#include "nmea/readings.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "nmea/words.h"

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

// Copies the digits from text[i] on into d.digits from `kept` on, as long as there is room;
// returns where the digits end.
std::size_t copy_digits(std::string_view text, std::size_t i, Decimal& d, int& kept) {
  const std::size_t room = d.digits.size() - static_cast<std::size_t>(kept);
  const std::size_t stop = std::min(text.size(), i + room);
  for (; i < stop && is_digit(text[i]); ++i) d.digits[static_cast<std::size_t>(kept++)] = text[i];
  return i;
}

std::size_t skip_zeros(std::string_view text, std::size_t i) {
  while (i < text.size() && text[i] == '0') ++i;
  return i;
}

// The field as nearly every instrument sends it: an optional sign, digits and at most one point,
// ended by a comma, a "*" or the text's end, with at most 16 digits from the first significant
// one. Read in a tight pass into `d`, exactly as the scanner would read it; false for anything
// else (a blank, an exponent, no digit, more digits), which the scanner then reads.
// Inlined into its callers (GCC's attribute): a call for every field cost more than its digits.
[[gnu::always_inline]] inline bool read_plain(std::string_view text, Decimal& d, std::size_t& end) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) d.negative = text[i++] == '-';
  const std::size_t integer_start = i;
  int kept = 0;
  i = copy_digits(text, skip_zeros(text, i), d, kept);
  bool any_digit = i > integer_start;
  int point = kept;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fraction_start = ++i;
    if (kept == 0) {  // leading zeros of a fraction shift the value down
      i = skip_zeros(text, i);
      point -= static_cast<int>(i - fraction_start);
    }
    i = copy_digits(text, i, d, kept);
    any_digit = any_digit || i > fraction_start;
  }
  const bool more_to_read = i < text.size() && (is_digit(text[i]) || is_skipped(text[i]) ||
                                                text[i] == 'E' || text[i] == 'e');
  if (!any_digit || more_to_read) return false;
  while (kept > 0 && d.digits[static_cast<std::size_t>(kept - 1)] == '0')
    d.digits[static_cast<std::size_t>(--kept)] = '\0';
  if (kept > Decimal::max_digits || point <= -300) return false;
  d.count = static_cast<std::uint8_t>(kept);
  d.point = static_cast<std::int16_t>(kept == 0 ? 0 : point);
  end = i;
  return true;
}

}  // namespace

// The scanner's way, out of the quick way's function: its state and frame are paid for only by
// the few fields that need it.
[[gnu::noinline]] std::optional<Decimal> read_by_scanner(std::string_view text) {
  return NumberScanner(text).read();
}

std::optional<Decimal> OtherUnit::number() const {
  if (value || field.empty()) return value;
  return read_decimal(field);
}

std::optional<Decimal> read_decimal(std::string_view text) {
  std::size_t end = 0;
  if (Decimal d; read_plain(text, d, end)) return d;
  return read_by_scanner(text);
}

}  // namespace pelorix::nmea

namespace pelorix::nmea {

FieldList::FieldList(std::string_view line) : FieldList(line, LineScan(line)) {}

FieldList::FieldList(std::string_view line, const LineScan& scan)  // NOLINT: ends_ filled here
    : line_(line) {
  // The fields end at the "*" or where the most fields are full.
  const std::size_t star = std::min(scan.star(), line.size());
  ends_[0] = -1;
  std::size_t end = star;
  scan.for_each_comma_before(star, [&](std::size_t comma) {
    ends_[++count_] = static_cast<int>(comma);
    if (count_ < most) return true;
    end = comma + 1;
    return false;
  });
  ends_[++count_] = static_cast<int>(end);
  spliced_ = end > 1 && line.substr(1, end - 1).find('$') != std::string_view::npos;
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
  // Read on the quick way, the text is a plain number when nothing follows what was read.
  std::size_t end = 0;
  if (Decimal d; read_plain(text, d, end)) {
    if (end != text.size()) return std::nullopt;
    return d;
  }
  if (!is_plain_number(text)) return std::nullopt;
  return read_decimal(text);
}

std::optional<Decimal> FieldList::number(std::size_t n) const {
  return plain_number((*this)[n]);
}

}  // namespace pelorix::nmea
