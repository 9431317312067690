// The checksum rule, as the sentence stream applies it: a sentence whose checksum says it was
// damaged changes nothing, unless the user accepts wrong checksums; the forms intact sentences
// really arrive in are read as intact.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "nmea/checksum.h"
#include "nmea/sentence_stream.h"

namespace {

using namespace pelorix::nmea;

// One line and the verdict check_checksum must give it; the same table also drives the stream test
// below, which picks out its depth sentences.
struct Case {
  // Printed with the line when a check fails, so a failure names its case.
  const char* why;
  std::string line;  // without CR LF
  Checksum verdict;
};

// "$SDDBT,12.1,f,3.7,M,2.0,F" sums to 32, "$SDDBT,,f,0.5,M,,F" to 03.
const Case cases[] = {
    {"matching, upper case", "$SDDBT,12.1,f,3.7,M,2.0,F*32", Checksum::good},
    {"matching, lower case digits", "$IIVWR,45.0,R,12.3,N*4e", Checksum::good},
    {"no checksum at all", "$SDDBT,12.1,f,3.7,M,2.0,F", Checksum::absent},
    {"one bit flipped in the value (12.1 -> 1.4 would be 05)", "$SDDBT,1.4,f,3.7,M,2.0,F*32",
     Checksum::wrong},
    {"one digit, leading zero dropped", "$SDDBT,,f,0.5,M,,F*3", Checksum::good},
    {"one digit that does not match", "$SDDBT,,f,0.5,M,,F*4", Checksum::wrong},
    {"stray character after one digit", "$SDDBT,,f,0.5,M,,F*3,", Checksum::good},
    {"stray character after two digits", "$SDDBT,12.1,f,3.7,M,2.0,F*32 ", Checksum::good},
    {"spliced after lost bytes", "$GPRMC,000344.03,A,4808.9992,N,4,02.3*05", Checksum::wrong},
    {"three digits", "$SDDBT,12.1,f,3.7,M,2.0,F*320", Checksum::wrong},
    {"a star with nothing behind it", "$SDDBT,12.1,f,3.7,M,2.0,F*", Checksum::wrong},
    {"no hex digit behind the star", "$SDDBT,12.1,f,3.7,M,2.0,F*G2", Checksum::wrong},
    {"a blank before the digits", "$SDDBT,12.1,f,3.7,M,2.0,F* 32", Checksum::wrong},
    {"a star inside the fields", "$SDDBT,12*1,f,3.7,M,2.0,F*32", Checksum::wrong},
    {"a star inside the fields, no checksum", "$SDDBT,12.1,f,3*7,M", Checksum::wrong},
    {"two equal control bytes of noise cancel out", std::string("$IIMTW,18.5,\x14\x14") + "C*1F",
     Checksum::wrong},
    {"a byte beyond ASCII",
     "$IIMTW,18.5,\xc3\xc3"
     "C*1F",
     Checksum::wrong},
    {"not a sentence", "12.1,f*00", Checksum::absent},
    {"an encapsulated sentence", "!AIVDM,1,1,,A,13aEOK?P00PD2wVMdLDRhgvL289?,0*26", Checksum::good},
};

// Each case is checked on its own, so one failing line does not hide the others.
TEST(Checksum, EachFormHasItsVerdict) {
  for (const Case& c : cases) {
    EXPECT_EQ(check_checksum(c.line), c.verdict) << c.why << ": " << c.line;
  }
}

// Wherever it stands, a character NMEA never sends makes the sentence wrong, and every printable
// one is summed: each position of a sentence longer than a few words is tried.
TEST(Checksum, EveryCharacterIsSummedAndCheckedWhereverItStands) {
  const std::string intact = "$GPGLL,4807.038,N,01131.000,E,235959.00,A,A";
  unsigned sum = 0;
  // The checksum is the XOR of every byte after the '$' and before the '*'.
  for (char c : intact.substr(1)) sum ^= static_cast<unsigned char>(c);
  char digits[3];
  // "%02X" gives two upper-case hex digits; digits has room for those two and the terminating NUL.
  std::snprintf(digits, sizeof digits, "%02X", sum);
  const std::string checksum = std::string("*") + digits;
  ASSERT_EQ(check_checksum(intact + checksum), Checksum::good);
  // Position 0, the '$', is left alone; every position after it is damaged in turn.
  for (std::size_t at = 1; at < intact.size(); ++at) {
    for (const char outside : {'\x00', '\x1f', '\x7f', '\x80', '\xff'}) {
      std::string damaged = intact;
      damaged[at] = outside;
      // The sum made to match, so that only the character can tell.
      const unsigned fixed =
          sum ^ static_cast<unsigned char>(intact[at]) ^ static_cast<unsigned char>(outside);
      // The fixed sum goes into the same buffer; checksum still holds the intact sum for the bit
      // flips below.
      std::snprintf(digits, sizeof digits, "%02X", fixed);
      EXPECT_EQ(check_checksum(damaged + "*" + digits), Checksum::wrong)
          << "byte " << int(static_cast<unsigned char>(outside)) << " at " << at;
    }
    std::string flipped = intact;
    // Flipping bit 0x02 turns a '1' (0x31) into a '3' (0x33), which changes the XOR sum while the
    // line still looks like plain text.
    flipped[at] = static_cast<char>(flipped[at] ^ 0x02);
    // A flip that lands on '*' would start the checksum early, so that position gets no bit-flip
    // check.
    if (flipped[at] == '*') continue;
    EXPECT_EQ(check_checksum(flipped + checksum), Checksum::wrong) << "bit flipped at " << at;
  }
  // Every prefix with its own correct sum must be good; at length 1 the summed part is empty, so
  // "$*00" must read as good.
  for (std::size_t length = 1; length < intact.size(); ++length) {
    unsigned part = 0;
    for (char c : intact.substr(1, length - 1)) part ^= static_cast<unsigned char>(c);
    std::snprintf(digits, sizeof digits, "%02X", part);
    EXPECT_EQ(check_checksum(intact.substr(0, length) + "*" + digits), Checksum::good)
        << "length " << length;
  }
}

// readings starts at -1 so that a callback that never ran shows up as a mismatch rather than as
// zero readings.
struct Seen {
  Checksum verdict = Checksum::absent;
  bool dropped = false;
  int readings = -1;
};

// A fresh stream for each line keeps counts and state from leaking between cases; the callback
// keeps only the last sentence it sees.
Seen feed_one(const std::string& line, bool accept_wrong) {
  SentenceStream sentences;
  sentences.accept_wrong_checksums(accept_wrong);
  Seen seen;
  // The cases hold no CR LF, so it is added here to end the line.
  sentences.feed(line + "\r\n", [&seen](const Received& received) {
    seen = {received.checksum, received.dropped, static_cast<int>(received.readings.size())};
    return true;
  });
  return seen;
}

TEST(Checksum, AWrongChecksumDropsTheSentenceUnlessAccepted) {
  for (const Case& c : cases) {
    // rfind with position 0 tests for a prefix, so only lines starting with "$SDDBT" are used.
    if (c.line.rfind("$SDDBT", 0) != 0) continue;  // depth sentences: each measures one depth
    const Seen strict = feed_one(c.line, false);
    const Seen lenient = feed_one(c.line, true);
    const bool wrong = c.verdict == Checksum::wrong;
    EXPECT_EQ(strict.verdict, c.verdict) << c.why;
    EXPECT_EQ(strict.dropped, wrong) << c.why;
    // Absent and good checksums both keep the depth; only a wrong one leaves no reading.
    EXPECT_EQ(strict.readings, wrong ? 0 : 1) << c.why;
    EXPECT_FALSE(lenient.dropped) << c.why;
    EXPECT_EQ(lenient.readings, 1) << c.why;
  }
}

TEST(Checksum, TheStreamCountsWrongChecksumsAndGoesOnAfterThem) {
  // The same input runs once strictly and once accepting wrong checksums.
  for (const bool accept : {false, true}) {
    SentenceStream sentences;
    sentences.accept_wrong_checksums(accept);
    std::string shown;
    sentences.feed(
        "$SDDBT,1.4,f,3.7,M,2.0,F*32\r\n$IIMTW,18.5,C*1F\r\n$IIMTW,18.5,C*1E\r\n$IIMTW,18.5,C\r\n",
        [&shown](const Received& received) {
          shown += received.readings.empty() ? '-' : '+';
          return true;
        });
    // Two wrong checksums are counted in both modes, so accepting them does not stop the count.
    EXPECT_EQ(sentences.wrong_checksums(), 2u);
    // The pattern shows that the first and third sentences are the dropped ones, and that the
    // fourth, which has no checksum, still gives readings.
    EXPECT_EQ(shown, accept ? "++++" : "-+-+");
  }
}

}  // namespace
