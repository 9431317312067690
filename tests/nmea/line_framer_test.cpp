// Line framing: the same stream gives the same lines however the port chops it up.
#include "nmea/line_framer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pelorix::nmea::LineFramer;

std::vector<std::string> frame(const std::vector<std::string>& chunks) {
  LineFramer framer;
  std::vector<std::string> lines;
  for (const auto& chunk : chunks) {
    framer.append(chunk);
    while (framer.has_line()) {
      lines.emplace_back(framer.first_line());
      framer.consume_line();
    }
  }
  return lines;
}

std::vector<std::string> chunked(const std::string& stream, std::size_t size) {
  std::vector<std::string> chunks;
  for (std::size_t i = 0; i < stream.size(); i += size) chunks.push_back(stream.substr(i, size));
  return chunks;
}

const std::string stream =
    "$GPGLL,4807.038,N,01131.000,E,,A\r\n"
    "\r\n"                         // an empty line is a line
    "lf only\nstill the same\r\n"  // LF alone ends nothing
    "cr only\rstill the same\r\n"  // nor does CR alone
    "$SDDBT,12.1,f,3.7,M,2.0,F\r\n"
    "tail without end";

const std::vector<std::string> expected = {"$GPGLL,4807.038,N,01131.000,E,,A", "",
                                           "lf only\nstill the same", "cr only\rstill the same",
                                           "$SDDBT,12.1,f,3.7,M,2.0,F"};

struct Chunking {
  const char* legend;
  std::vector<std::string> chunks;
};

class ChunkingTest : public ::testing::TestWithParam<Chunking> {};

TEST_P(ChunkingTest, EveryChunkingGivesTheSameLines) {
  EXPECT_EQ(frame(GetParam().chunks), expected) << GetParam().legend;
}

INSTANTIATE_TEST_SUITE_P(
    Framing, ChunkingTest,
    ::testing::Values(Chunking{"one big read", {stream}},
                      Chunking{"byte by byte", chunked(stream, 1)},
                      Chunking{"two bytes", chunked(stream, 2)},
                      Chunking{"seven bytes", chunked(stream, 7)},
                      Chunking{"CR and LF in different reads",
                               {"$GPGLL,4807.038,N,01131.000,E,,A\r", "\n\r", "\nlf only\nstill",
                                " the same\r", "\ncr only\rstill the same\r",
                                "\n$SDDBT,12.1,f,3.7,M,2.0,F\r", "\ntail without end"}}));

TEST(LineFramer, KeepsTheUnterminatedTailForTheNextRead) {
  LineFramer framer;
  framer.append("$GPGLL,48");
  EXPECT_FALSE(framer.has_line());
  framer.append("07\r\n$II");
  ASSERT_TRUE(framer.has_line());
  EXPECT_EQ(framer.first_line(), "$GPGLL,4807");
  framer.consume_line();
  EXPECT_FALSE(framer.has_line());
  EXPECT_EQ(framer.contents(), "$II");
}

TEST(LineFramer, NulAndHighBytesPassThrough) {
  std::string line("a\0b", 3);
  for (int b = 0x80; b <= 0xFF; ++b) line += static_cast<char>(b);
  EXPECT_EQ(frame({line + "\r\n"}), std::vector<std::string>{line});
}

TEST(LineFramer, LongTailWithoutLineEndKeepsOnlyItsNewestCharacters) {
  LineFramer framer;
  const std::string noise(10000, 'x');
  framer.append(noise);
  EXPECT_EQ(framer.size(), LineFramer::max_unterminated);
  // A line that ends later is still decoded from its last characters.
  framer.append("$SDDBT,1.0,f\r\n");
  ASSERT_TRUE(framer.has_line());
  EXPECT_EQ(framer.first_line().size(), LineFramer::max_unterminated + 12);
  EXPECT_TRUE(framer.first_line().ends_with("x$SDDBT,1.0,f"));
}

TEST(LineFramer, BoundHoldsWhenTheTailFollowsCompleteLines) {
  LineFramer framer;
  framer.append("$A\r\n" + std::string(9000, 'y'));
  ASSERT_TRUE(framer.has_line());
  framer.consume_line();
  EXPECT_EQ(framer.size(), LineFramer::max_unterminated);
}

TEST(LineFramer, ByteByByteNoiseStaysBounded) {
  LineFramer framer;
  // A device that sends CR and LF apart but never as CR LF.
  const char* bytes[] = {"\r", "x", "\n"};
  for (int i = 0; i < 30000; ++i) {
    framer.append(bytes[i % 3]);
    ASSERT_LE(framer.size(), LineFramer::max_unterminated);
  }
  EXPECT_FALSE(framer.has_line());
  EXPECT_EQ(framer.size(), LineFramer::max_unterminated);
}

TEST(LineFramer, ClearDropsEverything) {
  LineFramer framer;
  framer.append("$A\r\n$B");
  framer.clear();
  EXPECT_FALSE(framer.has_line());
  EXPECT_EQ(framer.size(), 0u);
  framer.append("C\r\n");
  EXPECT_EQ(framer.first_line(), "C");
}

}  // namespace
