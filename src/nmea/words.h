// Eight characters at a time: the checksum and the field splitter read a line a word at once.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pelorix::nmea {

// The same byte in all eight places: each_byte * ',' is eight commas.
inline constexpr std::uint64_t each_byte = 0x0101010101010101;

// The top bit of each byte.
inline constexpr std::uint64_t top_bits = 0x8080808080808080;

// The eight bytes at `p`, the first in the lowest byte whatever the machine's byte order.
inline std::uint64_t word_at(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// The top bit of each byte of `word` that equals `c`, and no other bit: exact, with no borrow from
// one byte into the next.
inline std::uint64_t bytes_equal(std::uint64_t word, char c) {
  constexpr std::uint64_t low_bits = ~top_bits;
  const std::uint64_t x = word ^ (each_byte * static_cast<unsigned char>(c));
  return ~(((x & low_bits) + low_bits) | x | low_bits);
}

// The index within a word of the byte of the lowest bit set in `bits`.
inline std::size_t first_byte(std::uint64_t bits) {
  return static_cast<std::size_t>(std::countr_zero(bits)) / 8;
}

// The first n bytes of a word (0 to 7) all ones, the others zeros.
inline std::uint64_t first_bytes(std::size_t n) {
  return (std::uint64_t{1} << (8 * n)) - 1;
}

}  // namespace pelorix::nmea
