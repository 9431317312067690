// Number patterns and read-out recipes; pure functions, no locale state.
#include "nmea/format.h"

#include <algorithm>
#include <cstdint>

#include "nmea/ranges.h"

namespace pelorix::nmea {

namespace {

struct Pattern {
  int integer_digits = 0;  // "0"s before the point: the integer part is padded to this many
  int decimals = 0;
};

constexpr Pattern parse_pattern(std::string_view pattern) {
  Pattern p;
  bool after_point = false;
  for (char c : pattern) {
    if (c == '.') {
      after_point = true;
    } else if (after_point) {
      ++p.decimals;
    } else if (c == '0') {
      ++p.integer_digits;
    }
  }
  return p;
}

// Rounds to `decimals` places, halves away from zero; returns false when nothing significant is
// left (the value rounds to zero).
bool round_digits(Decimal& v, int decimals) {
  const int keep = v.point + decimals;
  if (keep >= v.count) return true;
  if (keep < 0) {
    v.count = 0;
    return false;
  }
  const bool up = v.digits[keep] >= '5';
  v.count = static_cast<std::uint8_t>(keep);
  if (up) {
    int i = keep - 1;
    while (i >= 0 && v.digits[i] == '9') v.digits[i--] = '0';
    if (i >= 0) {
      ++v.digits[i];
    } else {
      for (int j = v.count; j > 0; --j) v.digits[j] = v.digits[j - 1];
      v.digits[0] = '1';
      ++v.count;
      ++v.point;
    }
  }
  for (int i = 0; i < v.count; ++i) {
    if (v.digits[i] != '0') return true;
  }
  return false;
}

char digit_at(const Decimal& v, int index) {
  return index >= 0 && index < v.count ? v.digits[index] : '0';
}

// A read-out's text is put together in a buffer on the stack and appended to its string at once:
// a read-out is a few dozen bytes, and an append for each of its pieces cost more than working out
// its number. Callers make sure that what they add fits.
class Text {
 public:
  static constexpr std::size_t room = 96;

  void add(char c) { data_[size_++] = c; }
  // A byte at a time: the pieces are a few bytes, shorter than a call to memcpy pays for.
  void add(std::string_view piece) {
    for (char c : piece) data_[size_++] = c;
  }
  // Bytes 0x80 to 0xFF as their two-byte UTF-8 form, ASCII as it is.
  void add_latin1(std::string_view latin1) {
    for (char c : latin1) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x80) {
        add(c);
      } else {
        add(static_cast<char>(0xC0 | (byte >> 6)));
        add(static_cast<char>(0x80 | (byte & 0x3F)));
      }
    }
  }
  // A whole number, zero-padded to `width` digits.
  void add_whole(int n, int width) {
    char digits[12];
    int length = 0;
    do {
      digits[length++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n > 0);
    for (int i = length; i < width; ++i) add('0');
    while (length > 0) add(digits[--length]);
  }
  char* end() { return data_ + size_; }
  void end_at(char* end) { size_ = static_cast<std::size_t>(end - data_); }
  std::string_view view() const { return {data_, size_}; }
  void append_to(std::string& out) const { out.append(data_, size_); }

 private:
  char data_[room];
  std::size_t size_ = 0;
};

// The quick way writes numbers of at most this many digits once rounded, with a decimal point of
// at most a few bytes: every number a read-out shows.
constexpr int quick_digits = 18;
constexpr std::size_t quick_decimal_point = 8;
// The most a number written the quick way takes: a sign, the integer part (one digit more after a
// carry) or its padding, the point and the decimals.
constexpr std::size_t quick_number_room =
    1 + (quick_digits + 1) + quick_decimal_point + quick_digits;

constexpr std::uint64_t powers_of_ten[] = {1,
                                           10,
                                           100,
                                           1000,
                                           10000,
                                           100000,
                                           1000000,
                                           10000000,
                                           100000000,
                                           1000000000,
                                           10000000000,
                                           100000000000,
                                           1000000000000,
                                           10000000000000,
                                           100000000000000,
                                           1000000000000000,
                                           10000000000000000,
                                           100000000000000000,
                                           1000000000000000000};
static_assert(std::size(powers_of_ten) == quick_digits + 1);

// Whether the quick way writes `value` in pattern `p`.
bool quick(const Decimal& value, const Pattern& p, std::string_view decimal_point) {
  return value.point + p.decimals <= quick_digits && p.integer_digits <= quick_digits &&
         p.decimals <= quick_digits && decimal_point.size() <= quick_decimal_point &&
         (value.count == 0 || value.digits[0] != '0');
}

// The value rounded to the pattern's decimals, halves away from zero, as one whole number:
// |value| * 10^decimals. Only for values that quick() takes.
std::uint64_t scaled_and_rounded(const Decimal& v, int decimals) {
  const int keep = v.point + decimals;  // the digits that stay, counted from the first
  if (keep < 0 || v.count == 0) return 0;
  const int taken = std::min(keep, static_cast<int>(v.count));
  std::uint64_t scaled = 0;
  for (int i = 0; i < taken; ++i)
    scaled = scaled * 10 + static_cast<std::uint64_t>(v.digits[i] - '0');
  if (keep > taken) return scaled * powers_of_ten[keep - taken];
  return v.digits[keep] >= '5' ? scaled + 1 : scaled;
}

// The number of digits of `n`, at least one.
int digit_count(std::uint64_t n) {
  int count = 1;
  while (count <= quick_digits && n >= powers_of_ten[count]) ++count;
  return count;
}

// Writes `value` in pattern `p` at `w`, the quick way, and returns the end. Reads the same as the
// digit-by-digit way below: the integer part padded with zeros, no sign on a value that rounds to
// zero. Written from the last digit back, the padding being the number's own leading zeros.
char* write_number(char* w, const Decimal& value, const Pattern& p,
                   std::string_view decimal_point) {
  std::uint64_t scaled = scaled_and_rounded(value, p.decimals);
  if (value.negative && scaled != 0) *w++ = '-';
  const int integer_length = scaled == 0 ? 0 : std::max(digit_count(scaled) - p.decimals, 0);
  const int digits = std::max(integer_length, p.integer_digits) + p.decimals;
  char* const end = w + digits + (p.decimals > 0 ? decimal_point.size() : 0);
  char* c = end;
  for (int i = 0; i < p.decimals; ++i, scaled /= 10) *--c = static_cast<char>('0' + scaled % 10);
  if (p.decimals > 0) {
    c -= decimal_point.size();
    for (std::size_t i = 0; i < decimal_point.size(); ++i) c[i] = decimal_point[i];
  }
  for (; c > w; scaled /= 10) *--c = static_cast<char>('0' + scaled % 10);
  return end;
}

}  // namespace

namespace {

// The patterns of the read-outs, parsed once at compile time rather than on every read-out.
constexpr Pattern tenths = parse_pattern("#0.0");
constexpr Pattern three_digits = parse_pattern("000");
constexpr Pattern minutes_pattern = parse_pattern("00.00");

// The digit-by-digit way, for any number in any pattern.
void append_any_number(std::string& out, const Decimal& value, const Pattern& p,
                       std::string_view decimal_point) {
  Decimal v = value;
  if (v.is_zero() || !round_digits(v, p.decimals)) {
    v.count = 0;
    v.point = 0;
    v.negative = false;
  }
  const int integer_length = v.point > 0 ? v.point : 0;
  const int padding = integer_length < p.integer_digits ? p.integer_digits - integer_length : 0;
  const std::size_t length = (v.negative ? 1 : 0) + padding + integer_length +
                             (p.decimals > 0 ? decimal_point.size() + p.decimals : 0);
  const std::size_t start = out.size();
  out.resize(start + length);
  char* w = out.data() + start;
  if (v.negative) *w++ = '-';
  for (int i = 0; i < padding; ++i) *w++ = '0';
  for (int i = 0; i < integer_length; ++i) *w++ = digit_at(v, i);
  if (p.decimals > 0) {
    for (char c : decimal_point) *w++ = c;
    for (int i = 0; i < p.decimals; ++i) *w++ = digit_at(v, v.point + i);
  }
}

void append_number(std::string& out, const Decimal& value, const Pattern& p,
                   std::string_view decimal_point) {
  if (!value.finite) {
    out += placeholder;
  } else if (quick(value, p, decimal_point)) {
    Text text;
    text.end_at(write_number(text.end(), value, p, decimal_point));
    text.append_to(out);
  } else {
    append_any_number(out, value, p, decimal_point);
  }
}

}  // namespace

void append_number(std::string& out, const Decimal& value, std::string_view pattern,
                   std::string_view decimal_point) {
  append_number(out, value, parse_pattern(pattern), decimal_point);
}

void append_latin1(std::string& out, std::string_view latin1) {
  for (char c : latin1) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
}

namespace {

bool all_digits(std::string_view text, std::size_t length) {
  if (text.size() != length) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

int whole_number(std::string_view digits) {
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

// A whole number of degrees, zero-padded to the pattern's width ("00" or "000").
void append_whole(std::string& out, int n, int width) {
  char text[12];
  int length = 0;
  do {
    text[length++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  for (int i = length; i < width; ++i) out += '0';
  while (length > 0) out += text[--length];
}

// Below 60 minutes, judged on the digits.
bool below_sixty(const Decimal& m) {
  if (m.negative || m.is_zero() || m.point < 2) return true;
  return m.point == 2 && m.digits[0] < '6';
}

// The farthest a position reaches, from the quantities' table: 90 degrees of latitude (two-digit
// field), 180 of longitude (three-digit field).
// Taken at compile time, so that this library needs no more of the table than its header.
constexpr int highest_latitude = static_cast<int>(range_of(Quantity::latitude).highest);
constexpr int highest_longitude = static_cast<int>(range_of(Quantity::longitude).highest);

int highest_degrees(std::size_t degrees_width) {
  return degrees_width == 2 ? highest_latitude : highest_longitude;
}

bool shows_zero(std::string_view number) {
  return number.find_first_of("123456789") == std::string_view::npos;
}

// A position beyond 90 degrees of latitude or 180 of longitude, as it would be shown (after the
// carry), is no position: it shows the placeholder, not a value no place has, and never a degrees
// field wider than its pattern ("999° 59.999'" would otherwise read "1000° 00.00'").
bool beyond_range(int whole_degrees, std::string_view shown_minutes, std::size_t degrees_width) {
  const int highest = highest_degrees(degrees_width);
  return whole_degrees > highest || (whole_degrees == highest && !shows_zero(shown_minutes));
}

}  // namespace

namespace {

// The minutes as shown, "07.04": written the quick way into `room` (quick_number_room bytes), or
// the long way into `spill` for a decimal point longer than the quick way takes.
std::string_view minutes_text(const Decimal& minutes, std::string_view dp, char* room,
                              std::string& spill) {
  if (quick(minutes, minutes_pattern, dp)) {
    return {room,
            static_cast<std::size_t>(write_number(room, minutes, minutes_pattern, dp) - room)};
  }
  spill.clear();
  append_any_number(spill, minutes, minutes_pattern, dp);
  return spill;
}

}  // namespace

void append_position_text(std::string& out, std::string_view degrees,
                          std::string_view degrees_pattern, std::optional<Decimal> minutes,
                          std::string_view hemisphere, std::string_view dp) {
  // Without a fix a receiver sends empty fields: the degrees are then commas, not digits.
  if (!all_digits(degrees, degrees_pattern.size()) || !minutes || !minutes->finite) {
    out += placeholder;
    return;
  }
  int whole_degrees = whole_number(degrees);
  char room[quick_number_room];
  std::string spill;
  std::string_view shown_minutes = minutes_text(*minutes, dp, room, spill);
  // 59.996' reads as a full degree more, not as "60.00'"; minutes of 60 or more as received are
  // shown as they are.
  if (below_sixty(*minutes) && shown_minutes.starts_with("60")) {
    ++whole_degrees;
    shown_minutes = minutes_text(Decimal(0.0), dp, room, spill);
  }
  if (beyond_range(whole_degrees, shown_minutes, degrees_pattern.size())) {
    out += placeholder;
    return;
  }
  const std::size_t width = degrees_pattern.size();
  if (width + degree_sign.size() + shown_minutes.size() + 3 + 2 * hemisphere.size() > Text::room) {
    append_whole(out, whole_degrees, static_cast<int>(width));
    out += degree_sign;
    out += ' ';
    out += shown_minutes;
    out += "' ";
    append_latin1(out, hemisphere);
    return;
  }
  Text text;
  text.add_whole(whole_degrees, static_cast<int>(width));
  text.add(degree_sign);
  text.add(' ');
  text.add(shown_minutes);
  text.add("' ");
  text.add_latin1(hemisphere);
  text.append_to(out);
}

namespace {

// The common shape of the one-number recipes: prefix, number, suffix and a letter as received
// (Latin-1), or the placeholder.
void append_value(std::string& out, const std::optional<Decimal>& value, const Pattern& pattern,
                  std::string_view prefix, std::string_view suffix, std::string_view dp,
                  std::string_view latin1_letter = {}) {
  if (!value || !value->finite) {
    out += placeholder;
    return;
  }
  if (!quick(*value, pattern, dp) ||
      prefix.size() + suffix.size() + 2 * latin1_letter.size() > Text::room - quick_number_room) {
    out += prefix;
    append_number(out, *value, pattern, dp);
    out += suffix;
    append_latin1(out, latin1_letter);
    return;
  }
  Text text;
  text.add(prefix);
  text.end_at(write_number(text.end(), *value, pattern, dp));
  text.add(suffix);
  text.add_latin1(latin1_letter);
  text.append_to(out);
}

}  // namespace

void append_course_text(std::string& out, std::optional<Decimal> course, std::string_view dp) {
  append_value(out, course, tenths, "", degree_sign, dp);
}

namespace {

std::string_view unit_suffix(Unit unit) {
  return quantity::unit_row(unit).suffix;
}

}  // namespace

void append_speed_text(std::string& out, std::optional<Decimal> speed, Unit unit,
                       std::string_view dp) {
  append_value(out, speed, tenths, "", unit_suffix(unit), dp);
}

void append_depth_text(std::string& out, std::optional<Decimal> depth, Unit unit,
                       std::string_view dp) {
  append_value(out, depth, tenths, "", unit_suffix(unit), dp);
}

void append_water_temperature_text(std::string& out, std::optional<Decimal> temperature,
                                   std::string_view unit, std::string_view dp) {
  append_value(out, temperature, tenths, "", "\u00B0 ", dp, unit);
}

void append_wind_angle_text(std::string& out, std::optional<Decimal> angle, std::string_view side,
                            std::string_view dp) {
  if (side == "R") {
    append_value(out, angle, three_digits, ">> ", degree_sign, dp);
  } else {
    append_value(out, angle, three_digits, "", "\u00B0 <<", dp);
  }
}

}  // namespace pelorix::nmea
