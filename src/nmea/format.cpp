// Number patterns and read-out recipes; pure functions, no locale state.
#include "nmea/format.h"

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

}  // namespace

namespace {

// The patterns of the read-outs, parsed once at compile time rather than on every read-out.
constexpr Pattern tenths = parse_pattern("#0.0");
constexpr Pattern three_digits = parse_pattern("000");
constexpr Pattern minutes_pattern = parse_pattern("00.00");

void append_number(std::string& out, const Decimal& value, const Pattern& p,
                   std::string_view decimal_point) {
  if (!value.finite) {
    out += placeholder;
    return;
  }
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

void append_position_text(std::string& out, std::string_view degrees,
                          std::string_view degrees_pattern, std::optional<Decimal> minutes,
                          std::string_view hemisphere, std::string_view dp) {
  // Without a fix a receiver sends empty fields: the degrees are then commas, not digits.
  if (!all_digits(degrees, degrees_pattern.size()) || !minutes || !minutes->finite) {
    out += placeholder;
    return;
  }
  int whole_degrees = whole_number(degrees);
  std::string shown_minutes;
  append_number(shown_minutes, *minutes, minutes_pattern, dp);
  // 59.996' reads as a full degree more, not as "60.00'"; minutes of 60 or more as received are
  // shown as they are.
  if (below_sixty(*minutes) && shown_minutes.starts_with("60")) {
    ++whole_degrees;
    shown_minutes.clear();
    append_number(shown_minutes, 0, minutes_pattern, dp);
  }
  if (beyond_range(whole_degrees, shown_minutes, degrees_pattern.size())) {
    out += placeholder;
    return;
  }
  append_whole(out, whole_degrees, static_cast<int>(degrees_pattern.size()));
  out += degree_sign;
  out += ' ';
  out += shown_minutes;
  out += "' ";
  append_latin1(out, hemisphere);
}

namespace {

// The common shape of the one-number recipes: prefix, number, suffix, or the placeholder.
void append_value(std::string& out, const std::optional<Decimal>& value, const Pattern& pattern,
                  std::string_view prefix, std::string_view suffix, std::string_view dp) {
  if (!value || !value->finite) {
    out += placeholder;
    return;
  }
  out += prefix;
  append_number(out, *value, pattern, dp);
  out += suffix;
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
  append_value(out, temperature, tenths, "", "\u00B0 ", dp);
  if (temperature && temperature->finite) append_latin1(out, unit);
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
