// The one pass over a line: sixteen bytes at a time, the commas, the "*" and the sum found
// together.
#include "nmea/line_scan.h"

#include <cstring>

#include "nmea/chunk.h"

namespace pelorix::nmea {

namespace {

// The exclusive-or of the characters summed, and whether one of them lies outside 0x20..0x7e,
// gathered over the chunks and read at the end.
struct Sum {
  Chunk sum{};
  Chunk outside{};

  void add(Chunk v) {
    sum ^= v;
    outside |= static_cast<Chunk>((v < 0x20) | (v > 0x7e));
  }
  // The bytes of `v` that `taken` marks; the others are summed as nothing and tested as blanks.
  void add(Chunk v, Chunk taken) {
    const Chunk kept = v & taken;
    sum ^= kept;
    const Chunk tested = kept | (~taken & chunk_of(' '));
    outside |= static_cast<Chunk>((tested < 0x20) | (tested > 0x7e));
  }

  bool printable() const { return !ChunkMarks(outside).any(); }
  unsigned folded() const {
    const ChunkMarks m(sum);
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
  Sum sum;
  std::size_t star = npos;
  const auto mark_commas = [this](std::size_t at, Chunk v) {
    if (at < covered) store_chunk(marks_ + at, static_cast<Chunk>(v == ','));
  };
  // Sums the bytes of the chunk `v` at `at` that `fresh` marks, up to the first "*" among them.
  const auto sum_to_star = [&](std::size_t at, Chunk v, Chunk fresh) {
    const ChunkMarks stars(static_cast<Chunk>(v == '*') & fresh);
    if (stars.any()) {
      star = at + stars.first();
      fresh &= first_set(star - at);
    }
    sum.add(v, fresh);
  };
  if (size < 16) {
    // A line shorter than a chunk is read from a copy padded with zeros, which are no commas.
    char short_line[16] = {};
    std::memcpy(short_line, data, size);
    const Chunk v = load_chunk(short_line);
    mark_commas(0, v);
    sum_to_star(0, v, first_set(size));
  } else {
    std::size_t at = 0;
    for (; at + 16 <= size && star == npos; at += 16) {
      const Chunk v = load_chunk(data + at);
      mark_commas(at, v);
      if (ChunkMarks(static_cast<Chunk>(v == '*')).any()) {
        sum_to_star(at, v, ~Chunk{});
      } else {
        sum.add(v);
      }
    }
    for (; at + 16 <= size; at += 16) mark_commas(at, load_chunk(data + at));
    // The last bytes, fewer than sixteen: the end of the line's last sixteen, whose first ones
    // were taken in already (their commas are marked once more, alike).
    if (at < size) {
      const Chunk v = load_chunk(data + size - 16);
      mark_commas(size - 16, v);
      if (star == npos) sum_to_star(size - 16, v, last_set(size - at));
    }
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
