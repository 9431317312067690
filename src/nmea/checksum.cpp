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

// The value of the one or two hex digits that open `text`, or nullopt when `text` holds no
// checksum of a form that any device sends.
std::optional<unsigned> written_checksum(std::string_view text) {
  // As nearly every sentence ends: two digits and the line's end.
  if (text.size() == 2) {
    const std::optional<unsigned> high = hex_digit(text[0]);
    const std::optional<unsigned> low = hex_digit(text[1]);
    if (high && low) return *high * 16 + *low;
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
