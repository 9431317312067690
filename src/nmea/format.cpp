// Number patterns and read-out recipes; pure functions, no locale state.
#include "nmea/format.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "nmea/chunk.h"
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

// The quick way writes every number a read-out shows: a value from 10^-16 to below 10^16, at most
// eight places either side of the point, a decimal point of at most eight bytes.
constexpr int quick_point = 16;
constexpr int quick_places = 8;
constexpr std::size_t quick_decimal_point = 8;
// What a number written the quick way may take, its copies included: a sign, up to seventeen
// integer digits (copied as 32 bytes), the point, the decimals (copied as 16).
constexpr std::size_t quick_number_room = 48;

// Whether the quick way writes `value` in pattern `p`.
bool quick(const Decimal& value, const Pattern& p, std::string_view decimal_point) {
  return value.point >= -quick_point && value.point <= quick_point &&
         p.integer_digits <= quick_places && p.decimals <= quick_places &&
         decimal_point.size() <= quick_decimal_point &&
         (value.count == 0 || value.digits[0] != '0');
}

// A value's digits in a row of zeros: the digit of 10^(point - 1 - i) at first_digit + i, so that
// each place of the value down to the one that rounds it is one byte of the row, and its padding
// the row's own zeros.
struct DigitRow {
  static constexpr int first_digit = 24;
  char bytes[80];

  explicit DigitRow(const Decimal& value) {
    const Chunk zeros = chunk_of('0');
    for (int i = 0; i < 80; i += 16) store_chunk(bytes + i, zeros);
    const Chunk digits = first_set(value.count);
    store_chunk(bytes + first_digit,
                (load_chunk(value.digits.data()) & digits) | (~digits & zeros));
  }
};

// Writes `value` in pattern `p` at `w` (quick_number_room bytes), the quick way, and returns the
// end. Reads the same as the digit-by-digit way below: halves rounded away from zero, the integer
// part padded with zeros, no sign on a value that rounds to zero.
char* write_number(char* w, const Decimal& value, const Pattern& p,
                   std::string_view decimal_point) {
  DigitRow row(value);
  char* const z = row.bytes;
  const int units = DigitRow::first_digit + value.point;  // the first place behind the point
  const int dropped = units + p.decimals;                 // the first place not shown
  int first = DigitRow::first_digit;                      // the first place that may be a digit
  const bool up = z[dropped] >= '5';
  if (up) {
    int i = dropped - 1;
    while (z[i] == '9') z[i--] = '0';
    ++z[i];
    first = std::min(first, i);
  }
  // The value's first digit, never a zero, is shown, or the rounding made one.
  if (value.negative && value.count > 0 && (up || dropped > DigitRow::first_digit)) *w++ = '-';
  const int start = std::min(first, units - p.integer_digits);
  std::memcpy(w, z + start, 32);
  w += units - start;
  if (p.decimals > 0) {
    if (decimal_point.size() == 1) {
      *w++ = decimal_point[0];
    } else {
      for (char c : decimal_point) *w++ = c;
    }
    std::memcpy(w, z + units, 16);
    w += p.decimals;
  }
  return w;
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
    char text[quick_number_room];
    out.append(text, static_cast<std::size_t>(write_number(text, value, p, decimal_point) - text));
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

// The long way of a position, for what the quick way does not take (a decimal point longer than
// eight bytes, minutes beyond 10^16, a degrees pattern of another width).
void append_any_position_text(std::string& out, std::string_view degrees, std::size_t width,
                              const Decimal& minutes, std::string_view hemisphere,
                              std::string_view dp) {
  int whole_degrees = whole_number(degrees);
  std::string shown_minutes;
  append_number(shown_minutes, minutes, minutes_pattern, dp);
  if (below_sixty(minutes) && shown_minutes.starts_with("60")) {
    ++whole_degrees;
    shown_minutes.clear();
    append_number(shown_minutes, 0, minutes_pattern, dp);
  }
  if (beyond_range(whole_degrees, shown_minutes, width)) {
    out += placeholder;
    return;
  }
  append_whole(out, whole_degrees, static_cast<int>(width));
  out += degree_sign;
  out += ' ';
  out += shown_minutes;
  out += "' ";
  append_latin1(out, hemisphere);
}

// Bytes 0x80 to 0xFF as their two-byte UTF-8 form, ASCII as it is; returns the end.
char* write_latin1(char* w, std::string_view latin1) {
  for (char c : latin1) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      *w++ = c;
    } else {
      *w++ = static_cast<char>(0xC0 | (byte >> 6));
      *w++ = static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return w;
}

}  // namespace

void append_position_text(std::string& out, std::string_view degrees,
                          std::string_view degrees_pattern, const std::optional<Decimal>& minutes,
                          std::string_view hemisphere, std::string_view dp) {
  // Without a fix a receiver sends empty fields: the degrees are then commas, not digits.
  if (!all_digits(degrees, degrees_pattern.size()) || !minutes || !minutes->finite) {
    out += placeholder;
    return;
  }
  const std::size_t width = degrees_pattern.size();
  if ((width != 2 && width != 3) || hemisphere.size() > 4 ||
      !quick(*minutes, minutes_pattern, dp)) {
    append_any_position_text(out, degrees, width, *minutes, hemisphere, dp);
    return;
  }
  // "48° 07.04' N", put together on the stack: the minutes first, behind the room for the
  // degrees, their sign and a blank, as they may carry into the degrees.
  char text[96];
  char* const shown = text + width + degree_sign.size() + 1;
  char* end = write_number(shown, *minutes, minutes_pattern, dp);
  int whole_degrees = whole_number(degrees);
  // 59.996' reads as a full degree more, not as "60.00'"; minutes of 60 or more as received are
  // shown as they are.
  if (below_sixty(*minutes) && shown[0] == '6' && shown[1] == '0') {
    ++whole_degrees;
    end = write_number(shown, Decimal(0.0), minutes_pattern, dp);
  }
  if (beyond_range(whole_degrees, {shown, static_cast<std::size_t>(end - shown)}, width)) {
    out += placeholder;
    return;
  }
  for (std::size_t i = width; i-- > 0; whole_degrees /= 10) {
    text[i] = static_cast<char>('0' + whole_degrees % 10);
  }
  std::memcpy(text + width, "\u00B0 ", degree_sign.size() + 1);
  *end++ = '\'';
  *end++ = ' ';
  end = write_latin1(end, hemisphere);
  out.append(text, static_cast<std::size_t>(end - text));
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
  // Put together on the stack and appended at once: a read-out is a few dozen bytes, and an
  // append for each of its pieces cost more than working out its number.
  char text[96];
  if (!quick(*value, pattern, dp) ||
      prefix.size() + suffix.size() + 2 * latin1_letter.size() > sizeof text - quick_number_room) {
    out += prefix;
    append_number(out, *value, pattern, dp);
    out += suffix;
    append_latin1(out, latin1_letter);
    return;
  }
  char* w = std::copy(prefix.begin(), prefix.end(), text);
  w = write_number(w, *value, pattern, dp);
  w = std::copy(suffix.begin(), suffix.end(), w);
  w = write_latin1(w, latin1_letter);
  out.append(text, static_cast<std::size_t>(w - text));
}

}  // namespace

void append_course_text(std::string& out, const std::optional<Decimal>& course,
                        std::string_view dp) {
  append_value(out, course, tenths, "", degree_sign, dp);
}

namespace {

std::string_view unit_suffix(Unit unit) {
  return quantity::unit_row(unit).suffix;
}

}  // namespace

void append_speed_text(std::string& out, const std::optional<Decimal>& speed, Unit unit,
                       std::string_view dp) {
  append_value(out, speed, tenths, "", unit_suffix(unit), dp);
}

void append_depth_text(std::string& out, const std::optional<Decimal>& depth, Unit unit,
                       std::string_view dp) {
  append_value(out, depth, tenths, "", unit_suffix(unit), dp);
}

void append_water_temperature_text(std::string& out, const std::optional<Decimal>& temperature,
                                   std::string_view unit, std::string_view dp) {
  append_value(out, temperature, tenths, "", "\u00B0 ", dp, unit);
}

void append_wind_angle_text(std::string& out, const std::optional<Decimal>& angle,
                            std::string_view side, std::string_view dp) {
  if (side == "R") {
    append_value(out, angle, three_digits, ">> ", degree_sign, dp);
  } else {
    append_value(out, angle, three_digits, "", "\u00B0 <<", dp);
  }
}

}  // namespace pelorix::nmea
