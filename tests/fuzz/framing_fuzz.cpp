// libFuzzer target: arbitrary bytes in arbitrary chunks through the line framing.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "nmea/line_framer.h"

namespace {

// The lines of a stream by the plain definition: up to each CR LF.
std::vector<std::string> reference_lines(const std::string& stream) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = stream.find("\r\n", start)) != std::string::npos; start = at + 2) {
    lines.push_back(stream.substr(start, at - start));
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // Each input byte pair: a chunk length (1..16) and then that many stream bytes.
  pelorix::nmea::LineFramer framer;
  std::string stream;
  stream.reserve(size);
  std::vector<std::string> lines;
  std::size_t longest_unterminated = 0, since_line_end = 0;
  for (std::size_t at = 0; at < size;) {
    const std::size_t length = std::min<std::size_t>(1 + data[at] % 16, size - at - 1);
    const std::string_view chunk(reinterpret_cast<const char*>(data + at + 1), length);
    at += 1 + length;
    stream += chunk;
    framer.append(chunk);
    while (framer.has_line()) {
      lines.emplace_back(framer.first_line());
      framer.consume_line();
    }
    if (framer.size() > pelorix::nmea::LineFramer::max_unterminated) std::abort();
  }
  // Without a tail longer than the bound, the framer must give exactly the plain lines. The tail
  // is counted as the framer holds it: from the last CR LF, a lone CR or LF being an ordinary
  // character (counted from the last LF, a stretch that the bound had rightly cut short passed
  // for an untouched one).
  for (std::size_t i = 0; i < stream.size(); ++i) {
    const bool line_end = stream[i] == '\n' && i > 0 && stream[i - 1] == '\r';
    since_line_end = line_end ? 0 : since_line_end + 1;
    longest_unterminated = std::max(longest_unterminated, since_line_end);
  }
  if (longest_unterminated < pelorix::nmea::LineFramer::max_unterminated &&
      lines != reference_lines(stream)) {
    std::abort();
  }
  return 0;
}
