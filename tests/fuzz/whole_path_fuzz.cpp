// libFuzzer target: a byte stream through framing, decoder and formatting, as the display runs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "decoder.h"
#include "line_framer.h"
#include "readout_shapes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pelorix::LineFramer framer;
  pelorix::nmea::Decoded decoded;
  // Chunks of 7 bytes, like a slow port delivering a few characters at a time.
  for (std::size_t at = 0; at < size; at += 7) {
    framer.append(std::string_view(reinterpret_cast<const char*>(data + at),
                                   std::min<std::size_t>(7, size - at)));
    while (framer.has_line()) {
      const std::string line(framer.first_line());
      pelorix::nmea::decode_sentence(framer.first_line(), ".", decoded);
      for (int i = 0; i < decoded.write_count; ++i) {
        const std::string problem = pelorix::fuzz::check_write(decoded.writes[i], line);
        if (!problem.empty()) {
          std::fprintf(stderr, "invariant broken: %s\n", problem.c_str());
          std::abort();
        }
      }
      framer.consume_line();
    }
    if (framer.size() > pelorix::LineFramer::max_unterminated) std::abort();
  }
  return 0;
}
