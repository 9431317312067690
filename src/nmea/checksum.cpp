// Reading and comparing a sentence's checksum.
#include "nmea/checksum.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace pelorix::nmea {
namespace {

// The value of each character as a hex digit, either case; -1 for one that is none.
constexpr std::array<std::int8_t, 256> hex_values = [] {
  std::array<std::int8_t, 256> values{};
  values.fill(-1);
  for (int i = 0; i < 10; ++i) values['0' + i] = static_cast<std::int8_t>(i);
  for (int i = 0; i < 6; ++i) {
    values['A' + i] = static_cast<std::int8_t>(10 + i);
    values['a' + i] = static_cast<std::int8_t>(10 + i);
  }
  return values;
}();

std::optional<unsigned> hex_digit(char c) {
  const int value = hex_values[static_cast<unsigned char>(c)];
  if (value < 0) return std::nullopt;
  return static_cast<unsigned>(value);
}

// The value of the one or two hex digits that open `text`, or nullopt when `text` holds no
// checksum of a form that any device sends.
std::optional<unsigned> written_checksum(std::string_view text) {
  // As nearly every sentence ends: two digits and the line's end.
  if (text.size() == 2) {
    const int high = hex_values[static_cast<unsigned char>(text[0])];
    const int low = hex_values[static_cast<unsigned char>(text[1])];
    if (high >= 0 && low >= 0) return static_cast<unsigned>(high * 16 + low);
  }
  unsigned value = 0;
  std::size_t digits = 0;
  while (digits < text.size()) {
    const std::optional<unsigned> digit = hex_digit(text[digits]);
    if (!digit) break;
    value = value * 16 + *digit;
    ++digits;
  }
  const bool stray_star = text.find('*', digits) != std::string_view::npos;
  if (digits == 0 || digits > 2 || stray_star) return std::nullopt;
  return value;
}

bool is_sentence(std::string_view line) {
  return !line.empty() && (line.front() == '$' || line.front() == '!');
}

}  // namespace

Checksum check_checksum(std::string_view line) {
  if (!is_sentence(line)) return Checksum::absent;
  return check_checksum(line, LineScan(line));
}

Checksum check_checksum(std::string_view line, const LineScan& scan) {
  if (!is_sentence(line) || scan.star() == LineScan::npos) return Checksum::absent;
  const std::optional<unsigned> written = written_checksum(line.substr(scan.star() + 1));
  return written && scan.printable() && *written == scan.sum() ? Checksum::good : Checksum::wrong;
}

}  // namespace pelorix::nmea
