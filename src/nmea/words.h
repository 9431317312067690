// Eight characters at a time: the checksum and the field splitter read a line a word at once.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace pelorix::nmea {

// The same byte in all eight places: each_byte * ',' is eight commas.
inline constexpr std::uint64_t each_byte = 0x0101010101010101;

// The eight bytes at `p`, the first in the lowest byte whatever the machine's byte order.
inline std::uint64_t word_at(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

}  // namespace pelorix::nmea
