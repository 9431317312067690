// The sentence stream's checks between framing and decoding.
#include "nmea/sentence_stream.h"

namespace pelorix::nmea {

bool SentenceStream::decode(std::string_view line, Checksum checksum) {
  if (checksum == Checksum::wrong) {
    ++wrong_checksums_;
    if (!accept_wrong_checksums_) {
      readings_.clear();
      return false;
    }
  }
  decode_sentence(line, readings_, face_sources_);
  return true;
}

}  // namespace pelorix::nmea
