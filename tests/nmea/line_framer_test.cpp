// Line framing: the same stream gives the same lines however the port chops it up.
#include "nmea/line_framer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pelorix::nmea::LineFramer;

// Feeds the chunks in order to one framer with the default line ends and drains every complete
// line after each append. Whatever still lacks a line end after the last chunk is never returned.
std::vector<std::string> frame(const std::vector<std::string>& chunks) {
  LineFramer framer;
  std::vector<std::string> lines;
  for (const auto& chunk : chunks) {
    framer.append(chunk);
    // One chunk can complete several lines, so has_line is asked again after each consume_line,
    // which moves first_line on to the next waiting line.
    while (framer.has_line()) {
      lines.emplace_back(framer.first_line());
      framer.consume_line();
    }
  }
  return lines;
}

// Cuts the stream into pieces of size bytes, with a shorter last piece when size does not divide
// the length: a 10-byte stream in sevens gives 7 and 3. The size must be at least 1, since i
// advances by size. An empty stream gives no chunks.
std::vector<std::string> chunked(const std::string& stream, std::size_t size) {
  std::vector<std::string> chunks;
  for (std::size_t i = 0; i < stream.size(); i += size) chunks.push_back(stream.substr(i, size));
  return chunks;
}

// The last piece has no CR LF, so it stays in the framer and expected stops before it.
const std::string stream =
    "$GPGLL,4807.038,N,01131.000,E,,A\r\n"
    "\r\n"                         // an empty line is a line
    "lf only\nstill the same\r\n"  // LF alone ends nothing
    "cr only\rstill the same\r\n"  // nor does CR alone
    "$SDDBT,12.1,f,3.7,M,2.0,F\r\n"
    "tail without end";

// Each CR LF is removed, the lone LF and lone CR stay inside their lines, and the empty line comes
// out as an empty string.
const std::vector<std::string> expected = {"$GPGLL,4807.038,N,01131.000,E,,A", "",
                                           "lf only\nstill the same", "cr only\rstill the same",
                                           "$SDDBT,12.1,f,3.7,M,2.0,F"};

// One way of cutting the stream, with a legend that is streamed after a failed comparison to name
// the chunking.
struct Chunking {
  const char* legend;
  std::vector<std::string> chunks;
};

class ChunkingTest : public ::testing::TestWithParam<Chunking> {};

TEST_P(ChunkingTest, EveryChunkingGivesTheSameLines) {
  EXPECT_EQ(frame(GetParam().chunks), expected) << GetParam().legend;
}

// The last chunking puts every CR and its LF in different appends. The expected lines then require
// the framer to keep a trailing CR until the next read shows whether an LF follows.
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

// With LF alone as a line end too (network feeds, logs): each case in every chunking, from byte by
// byte to one read.
struct LfCase {
  const char* legend;
  std::string stream;
  // The complete lines expected, without their line ends.
  std::vector<std::string> lines;
  std::string left;  // what waits for its line end afterwards
};

// The gtest hook that prints a failing parameter, here as its legend.
void PrintTo(const LfCase& c, std::ostream* out) {
  *out << c.legend;
}

class LoneLfTest : public ::testing::TestWithParam<LfCase> {};

TEST_P(LoneLfTest, EndsLinesInEveryChunking) {
  const LfCase& c = GetParam();
  // Tries every chunk size from 1 byte up to the whole stream in one read, each with a fresh
  // framer, so each line end meets many chunk boundaries.
  for (std::size_t size = 1; size <= c.stream.size(); ++size) {
    LineFramer framer;
    framer.set_ends(LineFramer::Ends::cr_lf_or_lf);
    std::vector<std::string> lines;
    for (const std::string& chunk : chunked(c.stream, size)) {
      framer.append(chunk);
      // Drains lines the same way frame() does, but inline, because frame() keeps the default
      // ends.
      for (; framer.has_line(); framer.consume_line()) lines.emplace_back(framer.first_line());
    }
    EXPECT_EQ(lines, c.lines) << c.legend << ", chunks of " << size;
    EXPECT_EQ(framer.contents(), c.left) << c.legend << ", chunks of " << size;
  }
}

// The cases cover CR LF and LF mixed, a lone CR kept inside a line, "\r\r\n" where only the second
// CR belongs to the line end, and a tail ending in CR that stays pending because no LF has come.
INSTANTIATE_TEST_SUITE_P(
    Framing, LoneLfTest,
    ::testing::Values(
        LfCase{"LF alone ends a line",
               "$IIMTW,14.5,C\n$SDDBT,1.0,f\n",
               {"$IIMTW,14.5,C", "$SDDBT,1.0,f"},
               ""},
        LfCase{"CR LF still ends a line, without its CR", "$A\r\n$B\r\n", {"$A", "$B"}, ""},
        LfCase{"both in one stream", "$A\r\n$B\n$C\r\n", {"$A", "$B", "$C"}, ""},
        LfCase{"a CR alone is part of the line", "$A\rB\n", {"$A\rB"}, ""},
        LfCase{"of two CRs before the LF, the first stays", "$A\r\r\n", {"$A\r"}, ""},
        LfCase{"empty lines are lines", "\n\r\n\n", {"", "", ""}, ""},
        LfCase{"the tail waits for its LF", "$A\n$B,1\r", {"$A"}, "$B,1\r"}));

// The waiting bytes are framed afresh whenever the ends change: "$A\n$B\n$C" holds no line under
// CR LF and two lines under LF.
TEST(LineFramer, ChangingTheLineEndsFramesWhatWaitsAnew) {
  LineFramer framer;
  framer.append("$A\n$B\n$C");
  EXPECT_FALSE(framer.has_line());
  framer.set_ends(LineFramer::Ends::cr_lf_or_lf);
  ASSERT_TRUE(framer.has_line());
  EXPECT_EQ(framer.first_line(), "$A");
  framer.consume_line();
  EXPECT_EQ(framer.first_line(), "$B");
  // "$B" was found but not consumed, yet back under CR LF there is no line until the CR LF
  // appended next.
  framer.set_ends(LineFramer::Ends::cr_lf);
  EXPECT_FALSE(framer.has_line());
  framer.append("\r\n");
  ASSERT_TRUE(framer.has_line());
  // The whole wait, "$B\n$C", becomes one line, and the LF that ended "$B" a moment ago is kept as
  // a byte.
  EXPECT_EQ(framer.first_line(), "$B\n$C");
}

// What the data monitor shows of a source whose line ends the framing does not take: every byte
// since the last line end, also those the bound dropped.
TEST(LineFramer, CountsTheBytesSinceTheLastLineEnd) {
  // 500 lines of 26 bytes each, LF-ended: 13000 bytes.
  const std::string lf_lines = [] {
    std::string lines;
    for (int i = 0; i < 500; ++i) lines += "$SDDBT,12.1,f,3.7,M,2.0,F\n";
    return lines;
  }();
  LineFramer framer;
  framer.append("$A\r\n$B");
  framer.consume_line();
  EXPECT_EQ(framer.unterminated(), 2u);
  framer.append(lf_lines);
  // Under CR LF ends none of these LFs ends a line, so the count reaches 2 + 13000 = 13002.
  // Meanwhile size() is held at max_unterminated, so the count includes bytes the bound dropped.
  EXPECT_EQ(framer.unterminated(), 2u + lf_lines.size());
  EXPECT_EQ(framer.size(), LineFramer::max_unterminated);
  framer.append("\r\n");
  framer.consume_line();
  // The CR LF ends the long line, and consuming it resets the count to zero.
  EXPECT_EQ(framer.unterminated(), 0u);

  // Under LF ends all 500 lines are complete, so after draining them only "$B" counts.
  LineFramer lf;
  lf.set_ends(LineFramer::Ends::cr_lf_or_lf);
  lf.append(lf_lines + "$B");
  for (; lf.has_line(); lf.consume_line()) {
  }
  EXPECT_EQ(lf.unterminated(), 2u);
}

// A line split mid-field across two reads is joined, and the bytes after its CR LF stay as the
// start of the next line.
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
  // Built with an explicit length of 3 so the NUL is kept. Together with every byte from 0x80 to
  // 0xFF, the whole line must come back unchanged.
  std::string line("a\0b", 3);
  for (int b = 0x80; b <= 0xFF; ++b) line += static_cast<char>(b);
  EXPECT_EQ(frame({line + "\r\n"}), std::vector<std::string>{line});
}

// 10000 bytes without a line end exceed the bound, so only the newest max_unterminated bytes
// remain. When the line ends, it is those bytes plus the 12 characters of "$SDDBT,1.0,f", with the
// CR LF removed.
TEST(LineFramer, LongTailWithoutLineEndKeepsOnlyItsNewestCharacters) {
  LineFramer framer;
  const std::string noise(10000, 'x');
  framer.append(noise);
  EXPECT_EQ(framer.size(), LineFramer::max_unterminated);
  // A line that ends later is still decoded from its last characters.
  framer.append("$SDDBT,1.0,f\r\n");
  ASSERT_TRUE(framer.has_line());
  EXPECT_EQ(framer.first_line().size(), LineFramer::max_unterminated + 12);
  // Checks the seam: a kept 'x' directly before the sentence.
  EXPECT_TRUE(framer.first_line().ends_with("x$SDDBT,1.0,f"));
}

// After "$A" is consumed, the 9000-byte tail behind it is expected at the bound, just as a tail
// with no complete line before it is.
TEST(LineFramer, BoundHoldsWhenTheTailFollowsCompleteLines) {
  LineFramer framer;
  framer.append("$A\r\n" + std::string(9000, 'y'));
  ASSERT_TRUE(framer.has_line());
  framer.consume_line();
  EXPECT_EQ(framer.size(), LineFramer::max_unterminated);
}

// "\r", "x", "\n" repeated never forms CR LF, so no line ends. The bound is checked after every
// single append, and 30000 bytes reach it exactly.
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

// clear discards both the complete line and the tail. Afterwards "C" starts a line of its own
// instead of joining the dropped "$B".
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
