// Sixteen bytes handled as one, for the loops every sentence passes through: reading a line and
// writing a read-out's number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "nmea/words.h"

namespace pelorix::nmea {

// GCC's and Clang's vector extension, which the compiler turns into the machine's vector
// instructions (SSE2, NEON) or, without them, into plain ones. A comparison gives 0xff in each
// byte where it holds and 0 elsewhere; a byte and a chunk combine byte by byte.
using Chunk = unsigned char __attribute__((vector_size(16)));

inline Chunk load_chunk(const char* p) {
  Chunk c;
  std::memcpy(&c, p, sizeof c);
  return c;
}

inline void store_chunk(char* p, Chunk c) {
  std::memcpy(p, &c, sizeof c);
}

// A chunk of sixteen equal bytes.
inline Chunk chunk_of(char c) {
  return Chunk{} + static_cast<unsigned char>(c);
}

namespace chunk_detail {
// Sixteen set bytes, then sixteen clear ones, then sixteen set ones.
alignas(16) inline constexpr unsigned char set_clear_set[48] = {
    0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
}  // namespace chunk_detail

// The first n bytes set (0 to 16), the others clear.
inline Chunk first_set(std::size_t n) {
  return load_chunk(reinterpret_cast<const char*>(chunk_detail::set_clear_set) + 16 - n);
}

// The last n bytes set (0 to 16), the others clear.
inline Chunk last_set(std::size_t n) {
  return load_chunk(reinterpret_cast<const char*>(chunk_detail::set_clear_set) + 16 + n);
}

// Where the bytes of a comparison's chunk are set, as two words, the first byte lowest whatever the
// machine's byte order.
struct ChunkMarks {
  std::uint64_t low;
  std::uint64_t high;

  explicit ChunkMarks(Chunk marks) {
    char bytes[16];
    store_chunk(bytes, marks);
    low = word_at(bytes);
    high = word_at(bytes + 8);
  }
  bool any() const { return (low | high) != 0; }
  // The index of the first set byte; only when any().
  std::size_t first() const { return low != 0 ? first_byte(low) : 8 + first_byte(high); }
};

}  // namespace pelorix::nmea
