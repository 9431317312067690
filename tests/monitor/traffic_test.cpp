// The data monitor's model: marks, the bounded line ring, visible bytes and the counts per type.
#include "monitor/traffic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelorix::monitor {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const Clock::time_point start = Clock::time_point{} + seconds(1000);

// A small capture with one line of each kind, as a port delivers it.
const std::string fixture =
    "$SDDBT,22.3,f,6.8,M,3.7,F*3F\r\n"  // a depth with a good checksum
    "$IIMWV,045.0,R,10.2,N,A*0F\r\n"    // true wind: no read-out of this display
    "$SDDBT,22.3,f,6.8,M,3.7,F*38\r\n"  // damaged on the line: the checksum of 1.8
    "\xF8\x80x\x1E\r\n"                 // a wrong baud rate
    "$SDMTW,18.5,C\r\n";                // no checksum at all, as many bridges send

struct Fed {
  Traffic traffic;
  std::vector<std::string> shown_lines;
};

Fed feed(const std::string& bytes, bool accept_wrong = false) {
  Fed fed;
  nmea::SentenceStream stream;
  stream.accept_wrong_checksums(accept_wrong);
  Clock::time_point at = start;
  stream.feed(bytes, [&](const nmea::Received& received) {
    fed.traffic.add_line(received.line, mark_of(received), at);
    at += milliseconds(100);
    return true;
  });
  return fed;
}

TEST(Traffic, EachLineOfTheFixtureCarriesWhatBecameOfIt) {
  for (const bool accept_wrong : {false, true}) {
    const Traffic traffic = feed(fixture, accept_wrong).traffic;
    const std::vector<Mark> expected = {Mark::shown, Mark::not_shown, Mark::wrong_checksum,
                                        Mark::not_a_sentence, Mark::shown};
    ASSERT_EQ(traffic.line_count(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      // Accepted or not, a damaged line is marked as damaged.
      EXPECT_EQ(traffic.line(i).mark, expected[i]) << "line " << i << " accept " << accept_wrong;
    }
    EXPECT_EQ(traffic.line(3).text, "\xF8\x80x\x1E");
    EXPECT_EQ(visible(traffic.line(3).text), "<F8><80>x<1E>");
  }
}

TEST(Traffic, TheTableCountsEachTypeAndItsWrongChecksumsButNoNoise) {
  const Traffic traffic = feed(fixture).traffic;
  ASSERT_EQ(traffic.rows().size(), 3u);
  struct Row {
    const char* name;
    unsigned long long count;
    unsigned long long wrong;
    int last_line;  // the line whose time is the row's last_seen
  };
  const Row expected[] = {{"SDDBT", 2, 1, 2}, {"IIMWV", 1, 0, 1}, {"SDMTW", 1, 0, 4}};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const SentenceCount& row = traffic.rows()[i];
    EXPECT_EQ(row.name, expected[i].name);
    EXPECT_EQ(row.count, expected[i].count) << row.name;
    EXPECT_EQ(row.wrong_checksums, expected[i].wrong) << row.name;
    EXPECT_EQ(row.last_seen, start + milliseconds(100) * expected[i].last_line) << row.name;
  }
}

TEST(Traffic, ALineSaysHowManyOfItsValuesTheDecoderRefused) {
  Traffic traffic;
  traffic.add_line("$HCHDG,90.0,,,200.0,E*12", Mark::shown, start, 0, 1);
  traffic.add_line("$IIXDR,C,C,10.7,C,AIRTEMP*2A", Mark::shown, start, 0, 3);
  traffic.add_line("$SDDBT,22.3,f,6.8,M,3.7,F*3F", Mark::shown, start);
  EXPECT_EQ(traffic.line(0).text, "$HCHDG,90.0,,,200.0,E*12 (1 value refused)");
  EXPECT_EQ(traffic.line(1).text, "$IIXDR,C,C,10.7,C,AIRTEMP*2A (3 values refused)");
  EXPECT_EQ(traffic.line(2).text, "$SDDBT,22.3,f,6.8,M,3.7,F*3F");
  EXPECT_EQ(traffic.line(0).name(), "HCHDG");
  ASSERT_EQ(traffic.rows().size(), 3u);
  EXPECT_EQ(traffic.rows()[1].name, "IIXDR");
}

TEST(Traffic, KeepsOnlyTheNewestLinesOldestFirst) {
  Traffic traffic;
  for (int i = 0; i < 1000; ++i) traffic.add_line(std::to_string(i), Mark::not_a_sentence, start);
  ASSERT_EQ(traffic.line_count(), Traffic::line_capacity);
  EXPECT_EQ(traffic.line(0).text, std::to_string(1000 - Traffic::line_capacity));
  EXPECT_EQ(traffic.line(Traffic::line_capacity - 1).text, "999");
  EXPECT_EQ(traffic.added(), 1000u);

  const std::string endless(10000, 'x');  // a wrong baud rate can make a line of any length
  traffic.add_line(endless, Mark::not_a_sentence, start);
  EXPECT_EQ(traffic.line(Traffic::line_capacity - 1).text.size(), Traffic::max_line_length);
}

TEST(Traffic, NamesBeyondTheTableCountInOneLastRow) {
  Traffic traffic;
  for (int i = 0; i < 100; ++i) {
    traffic.add_line("$X" + std::to_string(i) + ",1", Mark::not_shown, start);
  }
  traffic.add_line("$X5,1", Mark::not_shown, start);  // a row that is in the table still counts
  ASSERT_EQ(traffic.rows().size(), Traffic::row_capacity + 1);
  EXPECT_EQ(traffic.rows()[5].count, 2u);
  EXPECT_EQ(traffic.rows().back().name, Traffic::other_name);
  EXPECT_EQ(traffic.rows().back().count, 100 - Traffic::row_capacity);
}

TEST(Traffic, ALineWithoutAnAddressCountsInTheOtherRowAndADamagedOneInTheDamagedRow) {
  const struct {
    const char* line;
    Mark mark;
    std::string_view row;
  } cases[] = {
      {"$GPGL\xFF,5404.8229,N*6F", Mark::wrong_checksum, Traffic::damaged_name},  // noise in it
      {"$SDDBT,1*00", Mark::wrong_checksum, Traffic::damaged_name},  // no SDDBT row yet
      {"$,1,2", Mark::not_shown, Traffic::other_name},               // no address at all
      {"$gprmc,1,2", Mark::not_shown, Traffic::other_name},          // no address of NMEA
  };
  for (const auto& c : cases) {
    Traffic traffic;
    traffic.add_line(c.line, c.mark, start);
    ASSERT_EQ(traffic.rows().size(), 1u) << c.line;
    EXPECT_EQ(traffic.rows()[0].name, c.row) << c.line;
    EXPECT_EQ(traffic.rows()[0].wrong_checksums, c.mark == Mark::wrong_checksum ? 1u : 0u);
  }
}

// A GPS on a noisy line: noise hits its address again and again (GXRMA, G0RMC, ...), each time
// breaking the checksum; a sounder is connected later and must still get a row of its own.
TEST(Traffic, DamagedSentenceTypesMakeNoRowsAndLeaveRoomForARealInstrument) {
  const std::string rmc = "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A";
  std::string bytes = "$" + rmc + "\r\n";
  for (int i = 0; i < 100; ++i) {
    std::string damaged = rmc;
    damaged[static_cast<std::size_t>(i % 5)] = static_cast<char>('A' + i / 5);
    damaged[static_cast<std::size_t>((i + 1) % 5)] = static_cast<char>('0' + i % 10);
    bytes += "$" + damaged + "\r\n";
  }
  bytes += "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,009.1,W*6A\r\n";
  bytes += "$SDDBT,22.3,f,6.8,M,3.7,F*3F\r\n";  // the sounder

  const Traffic traffic = feed(bytes).traffic;
  ASSERT_EQ(traffic.line_count(), 103u);
  for (std::size_t i = 1; i < 102; ++i) ASSERT_EQ(traffic.line(i).mark, Mark::wrong_checksum) << i;
  struct Row {
    std::string_view name;
    unsigned long long count;
    unsigned long long wrong;
  };
  const Row expected[] = {
      {"GPRMC", 2, 1},                    // its own damaged sentence counts under it
      {Traffic::damaged_name, 100, 100},  // every type that noise made up
      {"SDDBT", 1, 0},
  };
  ASSERT_EQ(traffic.rows().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(traffic.rows()[i].name, expected[i].name);
    EXPECT_EQ(traffic.rows()[i].count, expected[i].count) << expected[i].name;
    EXPECT_EQ(traffic.rows()[i].wrong_checksums, expected[i].wrong) << expected[i].name;
  }
}

TEST(Traffic, TheDamagedAndOtherRowsHaveRoomWhenTheTableIsFull) {
  Traffic traffic;
  for (int i = 0; i < 70; ++i) {
    traffic.add_line("$X" + std::to_string(i) + ",1", Mark::not_shown, start);
  }
  traffic.add_line("$X3,1*00", Mark::wrong_checksum, start);  // its row exists
  traffic.add_line("$X99,1*00", Mark::wrong_checksum, start);
  ASSERT_EQ(traffic.rows().size(), Traffic::row_capacity + 2);
  EXPECT_EQ(traffic.rows()[3].wrong_checksums, 1u);
  EXPECT_EQ(traffic.rows()[Traffic::row_capacity].name, Traffic::other_name);
  EXPECT_EQ(traffic.rows()[Traffic::row_capacity].count, 70 - Traffic::row_capacity);
  EXPECT_EQ(traffic.rows().back().name, Traffic::damaged_name);
  EXPECT_EQ(traffic.rows().back().count, 1u);
}

TEST(Traffic, SentenceNamesAreTalkerAndType) {
  const struct {
    const char* line;
    const char* name;
  } cases[] = {
      {"$GPRMC,1,2*00", "GPRMC"},       // the usual
      {"!AIVDM,1,1,,A,x*00", "AIVDM"},  // encapsulated
      {"$SDDBT*00", "SDDBT"},           // no fields
      {"$PSTLKCOMMAND,1", "PSTLKCOM"},  // proprietary, cut to 8
      {"$,1,2", ""},                    // no address at all
      {"GPRMC,1,2", ""},                // no "$": no sentence
      {"", ""},                         // an empty line
  };
  for (const auto& c : cases) EXPECT_EQ(sentence_name(c.line), c.name) << c.line;
}

TEST(Traffic, UnprintableBytesAreShownAsHex) {
  const struct {
    std::string raw;
    const char* shown;
  } cases[] = {
      {"$GPRMC,~", "$GPRMC,~"},            // printable ASCII as it is
      {std::string("a\0b", 3), "a<00>b"},  // a NUL
      {"\t\x7F\xFF", "<09><7F><FF>"},      // control, DEL, high bytes
      {"\xC3\xA9", "<C3><A9>"},            // UTF-8 is no NMEA either
  };
  for (const auto& c : cases) EXPECT_EQ(visible(c.raw), c.shown) << c.shown;
}

TEST(Traffic, Utf8TextShowsItsCharactersAndHexForTheRest) {
  const struct {
    std::string raw;
    const char* shown;
  } cases[] = {
      {"12.4 kn", "12.4 kn"},                            // ASCII as it is
      {"54\u00B0 4.803' N", "54\u00B0 4.803' N"},        // a two-byte character
      {"\u20AC \U0001F6A2", "\u20AC \U0001F6A2"},        // three and four bytes
      {std::string("a\0b\t\x7F", 5), "a<00>b<09><7F>"},  // control characters and DEL
      {"\xC2\x85", "<C2><85>"},                          // a C1 control (NEL)
      {"\xB0 \xC2", "<B0> <C2>"},                        // a lone continuation, a cut lead
      {"\xC0\xB0\xE0\x80\xB0", "<C0><B0><E0><80><B0>"},  // overlong forms
      {"\xED\xA0\x80", "<ED><A0><80>"},                  // a surrogate
      {"\xF4\x90\x80\x80", "<F4><90><80><80>"},          // beyond U+10FFFF
      {"\xC2"
       "A",
       "<C2>A"},  // a lead without its continuation
  };
  for (const auto& c : cases) EXPECT_EQ(visible_utf8(c.raw), c.shown) << c.shown;
}

TEST(Traffic, RateIsLinesPerSecondOverTheLastTenSeconds) {
  Traffic steady;  // 5 a second for 4 seconds
  for (int i = 0; i < 20; ++i)
    steady.add_line("$SDDBT,1", Mark::shown, start + milliseconds(200 * i));
  const SentenceCount& row = steady.rows()[0];
  EXPECT_DOUBLE_EQ(row.rate(start + seconds(4)), 5.0);
  EXPECT_DOUBLE_EQ(row.rate(start + milliseconds(4500)), 5.0);
  // Silence brings it down second by second, to 0 once the window has passed.
  EXPECT_DOUBLE_EQ(row.rate(start + seconds(10)), 2.0);
  EXPECT_DOUBLE_EQ(row.rate(start + seconds(14)), 0.0);
  EXPECT_DOUBLE_EQ(row.rate(start + seconds(60)), 0.0);

  Traffic first_second;
  for (int i = 0; i < 3; ++i)
    first_second.add_line("$GPGLL,1", Mark::shown, start + milliseconds(100 * i));
  EXPECT_DOUBLE_EQ(first_second.rows()[0].rate(start + milliseconds(500)), 3.0);

  Traffic resumed;  // a long gap leaves nothing of the old seconds in the window
  resumed.add_line("$GPGLL,1", Mark::shown, start);
  resumed.add_line("$GPGLL,1", Mark::shown, start + seconds(30));
  resumed.add_line("$GPGLL,1", Mark::shown, start + seconds(31));
  EXPECT_DOUBLE_EQ(resumed.rows()[0].rate(start + seconds(32)), 0.2);
}

TEST(Traffic, SignalKValuesAreCountedByPath) {
  Traffic traffic;
  traffic.add_value("environment.depth.belowTransducer", "12.4 m", start);
  traffic.add_value("environment.depth.belowTransducer", "12.5 m", start + seconds(1));
  traffic.add_value("navigation.position.latitude", "54\u00B0 4.866' N", start + seconds(1));
  ASSERT_EQ(traffic.line_count(), 3u);
  EXPECT_EQ(traffic.line(1).text, "environment.depth.belowTransducer 12.5 m");
  EXPECT_EQ(traffic.line(1).name(), "environment.depth.belowTransducer");
  ASSERT_EQ(traffic.rows().size(), 2u);
  EXPECT_EQ(traffic.rows()[0].count, 2u);
  EXPECT_EQ(traffic.rows()[1].name, "navigation.position.latitude");
}

}  // namespace
}  // namespace pelorix::monitor
