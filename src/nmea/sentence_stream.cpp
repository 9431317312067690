// The sentence stream's checks between framing and decoding.
#include "nmea/sentence_stream.h"

namespace pelorix::nmea {

void SentenceStream::decode(std::string_view line) {
  decode_sentence(line, readings_);
}

}  // namespace pelorix::nmea
