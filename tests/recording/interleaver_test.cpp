// Several sources into one recording: one source passes through byte for byte; several make
// whole lines only, each run headed by a comment line naming its source, in any chunking.
#include "recording/interleaver.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace pelorix::recording {
namespace {

struct Recording {
  std::string bytes;
  Interleaver interleaver{[this](std::string_view b) { bytes.append(b); }};
};

// The recording read back: each line under the source the comment line above it names.
std::map<std::string, std::vector<std::string>> lines_by_source(const std::string& recording) {
  std::map<std::string, std::vector<std::string>> lines;
  std::string source = "(before any comment)";
  std::size_t at = 0;
  while (at < recording.size()) {
    const std::size_t end = recording.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "the recording ends inside a line";
    if (end == std::string::npos) break;
    const std::string line = recording.substr(at, end - at);
    if (line.starts_with("# source ")) {
      source = line;
    } else {
      lines[source].push_back(line);
    }
    at = end + 2;
  }
  return lines;
}

TEST(Interleaver, OneSourcePassesThroughAsDelivered) {
  Recording r;
  r.interleaver.add_source(0, "COM1");
  const std::vector<std::string> chunks = {"$SDDBT,22.3,f,6", ".8,M,3.7,F*3F\r", "\n$SDM",
                                           "TW,18.5,C\r\n\r\n", "noise without end"};
  std::string sent;
  for (const std::string& chunk : chunks) {
    r.interleaver.write(0, chunk);
    sent += chunk;
    EXPECT_EQ(r.bytes, sent) << "nothing held back with one source";
  }
  EXPECT_FALSE(r.interleaver.several());
}

// Two sources whose bytes arrive in every kind of chunk, lines split anywhere between them.
TEST(Interleaver, SeveralSourcesMakeWholeLinesUnderTheirSourceInAnyChunking) {
  const std::vector<std::string> first = {
      "$SDDBT,22.3,f,6.8,M,3.7,F*3F", "$SDMTW,18.5,C", "",
      "$IIMWV,045.0,R,10.2,N,A*0F",   "\xF8\x80x\x1E", "$SDDBT,22.0,f,6.7,M,3.6,F*30"};
  const std::vector<std::string> second = {"$GPGLL,4807.038,N,01131.000,E",
                                           "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,"
                                           "230394,003.1,W*6A",
                                           "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48"};
  const auto stream = [](const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
  };
  for (unsigned seed = 1; seed <= 50; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    Recording r;
    r.interleaver.add_source(0, "COM1");
    r.interleaver.add_source(1, "udp://:10110");
    const std::string streams[2] = {stream(first), stream(second)};
    std::size_t sent[2] = {0, 0};
    while (sent[0] < streams[0].size() || sent[1] < streams[1].size()) {
      const std::size_t source = sent[0] == streams[0].size()   ? 1
                                 : sent[1] == streams[1].size() ? 0
                                                                : random() % 2;
      const std::size_t length =
          std::min<std::size_t>(1 + random() % 40, streams[source].size() - sent[source]);
      r.interleaver.write(source, std::string_view(streams[source]).substr(sent[source], length));
      sent[source] += length;
    }
    const auto lines = lines_by_source(r.bytes);
    EXPECT_EQ(lines.count("(before any comment)"), 0u);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines.at("# source 1: COM1"), first);
    EXPECT_EQ(lines.at("# source 2: udp://:10110"), second);
  }
}

TEST(Interleaver, TheFirstSourcesOpenLineEndsBeforeASecondSourcesLine) {
  Recording r;
  r.interleaver.add_source(0, "COM1");
  r.interleaver.write(0, "$SDMTW,18.5,C\r\n$SDDBT,22.3,f,6");
  r.interleaver.add_source(1, "COM2");
  r.interleaver.write(1, "$GPGLL,4807.038,N,01131.000,E\r\n");
  EXPECT_EQ(r.bytes, "$SDMTW,18.5,C\r\n$SDDBT,22.3,f,6") << "the second source's line waits";
  r.interleaver.write(0, ".8,M,3.7,F*3F\r");
  r.interleaver.write(0, "\n$SDMTW,18.6,C\r\n");
  EXPECT_EQ(r.bytes,
            "$SDMTW,18.5,C\r\n$SDDBT,22.3,f,6.8,M,3.7,F*3F\r\n"
            "# source 1: COM1\r\n$SDMTW,18.6,C\r\n"
            "# source 2: COM2\r\n$GPGLL,4807.038,N,01131.000,E\r\n");
}

// A network source ends its lines in LF alone as often as not: they are recorded line by line,
// as the display reads them, and not held back for a CR LF that never comes.
TEST(Interleaver, LinesEndingInLfAloneAreRecordedWhole) {
  Recording r;
  r.interleaver.add_source(0, "COM1");
  r.interleaver.add_source(1, "tcp://mux:10110");
  r.interleaver.write(1, "$IIMTW,14.5,C*15\n$IIDBT,");
  r.interleaver.write(0, "$SDMTW,18.5,C\r\n");
  r.interleaver.write(1, "40.3,f,12.3,M\n");
  EXPECT_EQ(r.bytes,
            "# source 2: tcp://mux:10110\r\n$IIMTW,14.5,C*15\n"
            "# source 1: COM1\r\n$SDMTW,18.5,C\r\n"
            "# source 2: tcp://mux:10110\r\n$IIDBT,40.3,f,12.3,M\n");
}

TEST(Interleaver, MemoryStaysBoundedAndNamesCannotBreakTheCommentLine) {
  Recording r;
  r.interleaver.add_source(0, "COM1");
  r.interleaver.add_source(1, "tcp://evil\r\n$GPGLL,1,N,2,E:10110");
  // A source that never ends a line keeps only its newest bytes, as the display's framing does.
  const std::string noise(3 * Interleaver::max_unterminated, 'x');
  r.interleaver.write(1, noise);
  r.interleaver.write(1, "tail\r\n");
  const std::string comment = "# source 2: tcp://evil??$GPGLL,1,N,2,E:10110\r\n";
  ASSERT_TRUE(r.bytes.starts_with(comment));
  const std::string line = r.bytes.substr(comment.size());
  EXPECT_EQ(line.size(), Interleaver::max_unterminated + std::string("tail\r\n").size());
  EXPECT_TRUE(line == std::string(Interleaver::max_unterminated, 'x') + "tail\r\n");
}

// Lines of another source that wait for the first source's open line keep to a bound.
TEST(Interleaver, LinesWaitingForAnOpenLineKeepToTheirBound) {
  Recording r;
  r.interleaver.add_source(0, "COM1");
  r.interleaver.write(0, "$SDDBT,22.3");
  r.interleaver.add_source(1, "COM2");
  const std::string line = "$GPGLL,4807.038,N,01131.000,E\r\n";
  const std::size_t lines = 2 * Interleaver::max_waiting / line.size();
  for (std::size_t i = 0; i < lines; ++i) r.interleaver.write(1, line);
  // The first source's own lines are never dropped, however many come at once with the end of
  // its open line.
  std::string many;
  for (std::size_t i = 0; i < lines; ++i) many += "$SDMTW,18.5,C\r\n";
  r.interleaver.write(0, ",f,6.8,M,3.7,F*3F\r\n" + many);
  const auto recorded = lines_by_source(r.bytes);
  const std::vector<std::string>& kept = recorded.at("# source 2: COM2");
  EXPECT_LE(kept.size() * line.size(), Interleaver::max_waiting);
  EXPECT_GE(kept.size() * line.size(), Interleaver::max_waiting - line.size());
  EXPECT_EQ(recorded.at("(before any comment)"),
            std::vector<std::string>{"$SDDBT,22.3,f,6.8,M,3.7,F*3F"});
  EXPECT_EQ(recorded.at("# source 1: COM1"), std::vector<std::string>(lines, "$SDMTW,18.5,C"));
}

}  // namespace
}  // namespace pelorix::recording
