// Reading and comparing a sentence's checksum.
#include "nmea/checksum.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "nmea/words.h"

namespace pelorix::nmea {
namespace {

std::optional<unsigned> hex_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  return std::nullopt;
}

// Eight characters at a time: every sentence passes through here. A word's bytes are summed
// together and folded at the end; the tests for bytes outside 0x20..0x7e are the usual
// word-at-a-time ones (a byte with its top bit set; a byte below 0x20; a byte equal to 0x7f).
constexpr std::uint64_t top_bits = 0x8080808080808080;

std::uint64_t outside_printable(std::uint64_t word) {
  const std::uint64_t below_space = (word - each_byte * 0x20) & ~word & top_bits;
  const std::uint64_t del = word ^ (each_byte * 0x7f);
  const std::uint64_t is_del = (del - each_byte) & ~del & top_bits;
  return (word & top_bits) | below_space | is_del;
}

// Fewer than eight characters as one word, the first in the lowest byte, zeros above them.
std::uint64_t bytes_of(std::string_view characters) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    word |= std::uint64_t{static_cast<unsigned char>(characters[i])} << (8 * i);
  }
  return word;
}

// The exclusive-or of `characters`, or nullopt when one of them is no printable ASCII.
std::optional<unsigned> exclusive_or(std::string_view characters) {
  std::uint64_t sum = 0;
  std::uint64_t outside = 0;
  std::size_t at = 0;
  for (; at + 8 <= characters.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, characters.data() + at, sizeof word);
    sum ^= word;
    outside |= outside_printable(word);
  }
  // The last characters, fewer than eight: padded with zeros for the sum, with blanks for the
  // test. They are the end of the line's last eight bytes, which hold them without a copy.
  const std::size_t rest = characters.size() - at;
  if (rest > 0) {
    const std::uint64_t word =
        characters.size() >= 8
            ? word_at(characters.data() + characters.size() - 8) >> (8 * (8 - rest))
            : bytes_of(characters);
    sum ^= word;
    outside |= outside_printable(word | (each_byte * ' ') << (8 * rest));
  }
  if (outside != 0) return std::nullopt;
  sum ^= sum >> 32;
  sum ^= sum >> 16;
  sum ^= sum >> 8;
  return static_cast<unsigned>(sum & 0xff);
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
