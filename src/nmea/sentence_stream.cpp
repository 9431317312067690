// The sentence stream's checks between framing and decoding.
#include "nmea/sentence_stream.h"

namespace pelorix::nmea {

bool SentenceStream::decode(std::string_view line) {
  // A line is read once, for its checksum and its fields alike; a line that is no sentence has
  // neither.
  if (line.empty() || (line.front() != '$' && line.front() != '!')) {
    checksum_ = Checksum::absent;
    readings_.clear();
    return true;
  }
  const LineScan scan(line);
  checksum_ = check_checksum(line, scan);
  if (checksum_ == Checksum::wrong) {
    ++wrong_checksums_;
    if (!accept_wrong_checksums_) {
      readings_.clear();
      return false;
    }
  }
  decode_sentence(line, scan, readings_, face_sources_);
  return true;
}

}  // namespace pelorix::nmea
