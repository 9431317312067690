// Reading and comparing a sentence's checksum.
#include "nmea/checksum.h"

#include <cstddef>
#include <optional>

namespace pelorix::nmea {
namespace {

std::optional<unsigned> hex_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  return std::nullopt;
}

// The exclusive-or of `characters`, or nullopt when one of them is no printable ASCII.
std::optional<unsigned> exclusive_or(std::string_view characters) {
  unsigned sum = 0;
  for (char c : characters) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7e) return std::nullopt;
    sum ^= byte;
  }
  return sum;
}

// The value of the one or two hex digits that open `text`, or nullopt when `text` holds no
// checksum of a form that any device sends.
std::optional<unsigned> written_checksum(std::string_view text) {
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

}  // namespace

Checksum check_checksum(std::string_view line) {
  if (line.empty() || (line.front() != '$' && line.front() != '!')) return Checksum::absent;
  const std::size_t star = line.find('*');
  if (star == std::string_view::npos) return Checksum::absent;
  const std::optional<unsigned> written = written_checksum(line.substr(star + 1));
  const std::optional<unsigned> computed = exclusive_or(line.substr(1, star - 1));
  return written && computed && *written == *computed ? Checksum::good : Checksum::wrong;
}

}  // namespace pelorix::nmea
