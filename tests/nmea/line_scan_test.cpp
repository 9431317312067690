// The one pass over a line against the same facts found a byte at a time: where its commas and
// its first "*" stand, the checksum's sum and whether the characters are printable.
#include "nmea/line_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using pelorix::nmea::LineScan;

struct Random {
  std::uint64_t state;
  std::uint64_t operator()(std::uint64_t n) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return (state >> 33) % n;
  }
};

std::size_t comma_from_by_bytes(const std::string& line, std::size_t from) {
  for (std::size_t i = from; i < line.size(); ++i) {
    if (line[i] == ',') return i;
  }
  return LineScan::npos;
}

bool is_printable(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x20 && byte <= 0x7e;
}

// Lines of every length up to past the marked bytes, so that each byte falls at every place of a
// chunk and of the last, overlapping one; commas, stars and bytes outside ASCII anywhere.
TEST(LineScan, FindsWhatAByteAtATimeFinds) {
  Random random{2026};
  const char alphabet[] = {',', ',',  ',',    '*',    '$',    'A',    '1', '.',
                           ' ', '\0', '\x1f', '\x7f', '\x80', '\xff', '~'};
  for (int i = 0; i < 4000; ++i) {
    const std::size_t length = random(4) == 0 ? random(LineScan::covered + 40) : random(90);
    std::string line = random(2) == 0 ? "$" : "";
    while (line.size() < length) {
      line +=
          random(3) == 0 ? alphabet[random(sizeof alphabet)] : static_cast<char>('B' + random(20));
    }
    const LineScan scan(line);
    for (std::size_t from = 0; from <= line.size() + 1; ++from) {
      ASSERT_EQ(scan.comma_from(from), comma_from_by_bytes(line, from))
          << "from " << from << " in a line of " << line.size();
    }
    const std::size_t star = line.find('*');
    ASSERT_EQ(scan.star(), star) << line.size();
    const std::size_t end = star == std::string::npos ? line.size() : star;
    unsigned sum = 0;
    bool printable = true;
    for (std::size_t k = 0; k < end; ++k) {
      if (k > 0) sum ^= static_cast<unsigned char>(line[k]);
      printable = printable && is_printable(line[k]);
    }
    EXPECT_EQ(scan.sum(), sum) << "a line of " << line.size() << ", star " << star;
    EXPECT_EQ(scan.printable(), printable) << "a line of " << line.size() << ", star " << star;
  }
}

}  // namespace
