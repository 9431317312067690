// Cutting noise off the front of a sentence before it is shared.
#include "share/shared_line.h"

#include "nmea/checksum.h"

namespace pelorix::share {

std::optional<std::string_view> line_to_share(std::string_view line) {
  if (line.empty()) return line;
  const char first = line.front();
  if (first == '$' || first == '!' || first == '\\') return line;
  const std::size_t start = line.find_first_of("$!");
  if (start == std::string_view::npos) return line;
  const std::string_view sentence = line.substr(start);
  if (nmea::check_checksum(sentence) != nmea::Checksum::good) return std::nullopt;
  return sentence;
}

}  // namespace pelorix::share
