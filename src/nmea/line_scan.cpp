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
  // A line shorter than a chunk is read from a copy padded with zeros, which are no commas.
  char short_line[16] = {};
  if (size < 16) {
    std::memcpy(short_line, data, size);
    data = short_line;
  }
  Sum sum;
  std::size_t star = npos;
  // Takes in the chunk at `at`, of which the bytes that `fresh` marks are not yet summed.
  const auto take = [&](std::size_t at, Chunk fresh) {
    const Chunk v = load_chunk(data + at);
    if (at < covered) {
      const Chunk commas = static_cast<Chunk>(v == ',');
      std::memcpy(marks_ + at, &commas, sizeof commas);
    }
    if (star != npos) return;
    const ChunkMarks stars(static_cast<Chunk>(v == '*') & fresh);
    if (stars.any()) {
      star = at + stars.first();
      sum.add(v, fresh & first_set(star - at));
    } else {
      sum.add(v, fresh);
    }
  };
  if (size < 16) {
    take(0, first_set(size));
  } else {
    std::size_t at = 0;
    for (; at + 16 <= size; at += 16) take(at, ~Chunk{});
    // The last bytes, fewer than sixteen: the end of the line's last sixteen, whose first ones
    // were taken in already (their commas are marked once more, alike).
    if (at < size) take(size - 16, last_set(size - at));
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
