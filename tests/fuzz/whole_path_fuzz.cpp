// libFuzzer target: a byte stream through the sentence stream and the read-out table, as the
// display runs.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/readout_table.h"
#include "nmea/line_framer.h"
#include "nmea/sentence_stream.h"
#include "readout_shapes.h"

namespace {

using pelorix::nmea::Checksum;

// The checksum rule the slow and obvious way, one character at a time, for the stream's fast one
// to be compared with.
Checksum plain_checksum(std::string_view line) {
  if (line.empty() || (line[0] != '$' && line[0] != '!')) return Checksum::absent;
  const std::size_t star = line.find('*');
  if (star == std::string_view::npos) return Checksum::absent;
  unsigned sum = 0;
  for (std::size_t i = 1; i < star; ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    if (byte < 0x20 || byte > 0x7e) return Checksum::wrong;
    sum ^= byte;
  }
  unsigned written = 0;
  std::size_t digits = 0;
  for (std::size_t i = star + 1;
       i < line.size() && std::isxdigit(static_cast<unsigned char>(line[i])); ++i, ++digits) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(line[i])));
    written = written * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : c - 'a' + 10);
  }
  if (digits == 0 || digits > 2) return Checksum::wrong;
  if (line.find('*', star + 1 + digits) != std::string_view::npos) return Checksum::wrong;
  return written == sum ? Checksum::good : Checksum::wrong;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pelorix::nmea::SentenceStream sentences;
  pelorix::PageUpdate update;
  // Both ways of treating a wrong checksum, chosen by the input's first byte.
  const bool accept_wrong = size > 0 && (data[0] & 1) != 0;
  sentences.accept_wrong_checksums(accept_wrong);
  // Chunks of 7 bytes, like a slow port delivering a few characters at a time.
  for (std::size_t at = 0; at < size; at += 7) {
    const std::string_view chunk(reinterpret_cast<const char*>(data + at),
                                 std::min<std::size_t>(7, size - at));
    sentences.feed(chunk, [&update, accept_wrong](const pelorix::nmea::Received& received) {
      const std::string_view line = received.line;
      if (received.dropped && (accept_wrong || !received.readings.empty())) {
        std::fprintf(stderr, "a dropped line was decoded or accepted\n");
        std::abort();
      }
      pelorix::place_readings(received.readings, ".", update);
      for (int i = 0; i < update.write_count; ++i) {
        const std::string problem = pelorix::fuzz::check_write(update.writes[i], line);
        if (!problem.empty()) {
          std::fprintf(stderr, "invariant broken: %s\n", problem.c_str());
          std::abort();
        }
      }
      return true;
    });
    if (sentences.pending().size() > pelorix::nmea::LineFramer::max_unterminated) std::abort();
  }
  return 0;
}
