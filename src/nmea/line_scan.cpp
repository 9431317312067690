// The one pass over a line: sixteen bytes at a time, the commas, the "*" and the sum found
// together.
#include "nmea/line_scan.h"

#include <cstring>

namespace pelorix::nmea {

namespace {

// Sixteen bytes handled as one: GCC's and Clang's vector extension, which the compiler turns into
// the machine's vector instructions (SSE2, NEON) or, without them, into plain ones. A comparison
// gives 0xff in each byte where it holds and 0 elsewhere.
using Bytes = unsigned char __attribute__((vector_size(16)));

Bytes load(const char* p) {
  Bytes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Where the bytes of a mask are set, as two words, the first byte lowest whatever the machine's
// byte order.
struct Marks {
  std::uint64_t low;
  std::uint64_t high;

  explicit Marks(Bytes mask) {
    char bytes[16];
    std::memcpy(bytes, &mask, sizeof bytes);
    low = word_at(bytes);
    high = word_at(bytes + 8);
  }
  bool any() const { return (low | high) != 0; }
  std::size_t first() const { return low != 0 ? first_byte(low) : 8 + first_byte(high); }
};

// Sixteen set bytes, then sixteen clear ones: its sixteen bytes from 16 - n on set the first n
// bytes, and from n on (of the second table) the last n.
alignas(16) constexpr unsigned char first_set[32] = {
    0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
alignas(16) constexpr unsigned char last_set[32] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};

Bytes first_bytes_set(std::size_t n) {
  return load(reinterpret_cast<const char*>(first_set) + 16 - n);
}
Bytes last_bytes_set(std::size_t n) {
  return load(reinterpret_cast<const char*>(last_set) + n);
}

// The exclusive-or of the characters summed, and whether one of them lies outside 0x20..0x7e,
// gathered over the chunks and read at the end.
struct Sum {
  Bytes sum{};
  Bytes outside{};

  // The bytes of `v` that `taken` marks; the others are summed as nothing and tested as blanks.
  void add(Bytes v, Bytes taken) {
    const Bytes kept = v & taken;
    sum ^= kept;
    const Bytes tested = kept | (~taken & ' ');
    outside |= static_cast<Bytes>((tested < 0x20) | (tested > 0x7e));
  }

  bool printable() const { return !Marks(outside).any(); }
  unsigned folded() const {
    const Marks m(sum);
    std::uint64_t s = m.low ^ m.high;
    s ^= s >> 32;
    s ^= s >> 16;
    s ^= s >> 8;
    return static_cast<unsigned>(s & 0xff);
  }
};

}  // namespace

LineScan::LineScan(std::string_view line)  // NOLINT: marks_ is set as far as it is read
    : line_(line), marked_(std::min(line.size(), covered)) {
  const char* data = line.data();
  const std::size_t size = line.size();
  // A line shorter than a chunk is read from a copy padded with zeros, which are no commas.
  char short_line[16] = {};
  if (size < 16) {
    std::memcpy(short_line, data, size);
    data = short_line;
  }
  Sum sum;
  std::size_t star = npos;
  // Takes in the chunk at `at`, of which the bytes that `fresh` marks are not yet summed.
  const auto take = [&](std::size_t at, Bytes fresh) {
    const Bytes v = load(data + at);
    if (at < covered) {
      const Bytes commas = static_cast<Bytes>(v == ',');
      std::memcpy(marks_ + at, &commas, sizeof commas);
    }
    if (star != npos) return;
    const Marks stars(static_cast<Bytes>(v == '*') & fresh);
    if (stars.any()) {
      star = at + stars.first();
      sum.add(v, fresh & first_bytes_set(star - at));
    } else {
      sum.add(v, fresh);
    }
  };
  if (size < 16) {
    take(0, first_bytes_set(size));
  } else {
    std::size_t at = 0;
    for (; at + 16 <= size; at += 16) take(at, ~Bytes{});
    // The last bytes, fewer than sixteen: the end of the line's last sixteen, whose first ones
    // were taken in already (their commas are marked once more, alike).
    if (at < size) take(size - 16, last_bytes_set(size - at));
  }
  std::memset(marks_ + marked_, 0, 16);
  star_ = star;
  // The first character ("$") is no part of the sum: taken out again.
  sum_ = sum.folded() ^ (size > 0 && star != 0 ? static_cast<unsigned char>(data[0]) : 0u);
  printable_ = sum.printable();
}

std::size_t LineScan::comma_past_marks(std::size_t from) const {
  for (std::size_t i = from; i < line_.size(); ++i) {
    if (line_[i] == ',') return i;
  }
  return npos;
}

}  // namespace pelorix::nmea
