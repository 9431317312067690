// The sentence stream: bytes in any chunking give each complete line once, in order, with its
// readings; a consumer that stops leaves the rest unread.
#include "nmea/sentence_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace pelorix::nmea;

const std::string stream =
    "1.000,E,,A\r\n"  // the tail of a sentence the program started in
    "$SDDBT,12.1,f,3.7,M\r\n"
    "\r\n"
    "$IIVWR,45.0,R,12.3,N\r\n"
    "$GPGLL,4807.038,N,01131.000,E\r\n"
    "$IIMTW,18";

// Each line as "line -> number of readings".
std::vector<std::string> lines_in_chunks(std::size_t chunk) {
  SentenceStream sentences;
  std::vector<std::string> seen;
  for (std::size_t at = 0; at < stream.size(); at += chunk) {
    sentences.feed(std::string_view(stream).substr(at, chunk), [&seen](const Received& received) {
      seen.push_back(std::string(received.line) + " -> " +
                     std::to_string(received.readings.size()));
      return true;
    });
  }
  EXPECT_EQ(sentences.pending(), "$IIMTW,18") << "chunk " << chunk;
  return seen;
}

TEST(SentenceStream, EveryChunkingGivesTheSameLinesWithTheirReadings) {
  const std::vector<std::string> expected = {
      "1.000,E,,A -> 0",           "$SDDBT,12.1,f,3.7,M -> 1",           " -> 0",
      "$IIVWR,45.0,R,12.3,N -> 2", "$GPGLL,4807.038,N,01131.000,E -> 2",
  };
  for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{7}, stream.size()}) {
    EXPECT_EQ(lines_in_chunks(chunk), expected) << "chunk " << chunk;
  }
}

TEST(SentenceStream, AConsumerThatStopsLeavesTheFollowingLinesUnread) {
  SentenceStream sentences;
  int calls = 0;
  sentences.feed("$SDDBT,1.5,f\r\n$SDDBT,2.5,f\r\n", [&calls](const Received&) {
    ++calls;
    return false;
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sentences.pending(), "$SDDBT,2.5,f\r\n");
}

TEST(SentenceStream, ClearDropsTheHalfReceivedLine) {
  SentenceStream sentences;
  std::vector<std::string> seen;
  const auto record = [&seen](const Received& received) {
    seen.emplace_back(received.line);
    return true;
  };
  sentences.feed("$SDDBT,1", record);
  sentences.clear();
  sentences.feed("2.5,f\r\n", record);
  EXPECT_EQ(seen, std::vector<std::string>{"2.5,f"});
}

}  // namespace
