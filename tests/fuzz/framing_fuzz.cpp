// libFuzzer target: arbitrary bytes in arbitrary chunks through the line framing.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "nmea/line_framer.h"

namespace {

using pelorix::nmea::LineFramer;

// Whether the LF at `i` of `stream` ends a line, by the plain definition.
bool ends_line(const std::string& stream, std::size_t i, LineFramer::Ends ends) {
  return stream[i] == '\n' &&
         (ends == LineFramer::Ends::cr_lf_or_lf || (i > 0 && stream[i - 1] == '\r'));
}

// The lines of a stream by the plain definition: up to each line end, without it.
std::vector<std::string> reference_lines(const std::string& stream, LineFramer::Ends ends) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < stream.size(); ++i) {
    if (!ends_line(stream, i, ends)) continue;
    const std::size_t end = i > start && stream[i - 1] == '\r' ? i - 1 : i;
    lines.push_back(stream.substr(start, end - start));
    start = i + 1;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // Each input byte pair: a chunk length (1..16) and then that many stream bytes. The first
  // length byte's high bit, which the length does not use, asks for a lone LF as a line end.
  const auto ends = data[0] & 0x80 ? LineFramer::Ends::cr_lf_or_lf : LineFramer::Ends::cr_lf;
  LineFramer framer;
  framer.set_ends(ends);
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
    if (framer.size() > LineFramer::max_unterminated) std::abort();
  }
  // Without a tail longer than the bound, the framer must give exactly the plain lines. The tail
  // is counted as the framer holds it: from the last line end, a lone CR (or, by default, a lone
  // LF) being an ordinary character (counted from the last LF, a stretch that the bound had
  // rightly cut short passed for an untouched one).
  for (std::size_t i = 0; i < stream.size(); ++i) {
    since_line_end = ends_line(stream, i, ends) ? 0 : since_line_end + 1;
    longest_unterminated = std::max(longest_unterminated, since_line_end);
  }
  if (longest_unterminated < LineFramer::max_unterminated &&
      lines != reference_lines(stream, ends)) {
    std::abort();
  }
  // What the data monitor shows: every byte since the last line end, the bound or not.
  if (framer.unterminated() != since_line_end) std::abort();
  return 0;
}
