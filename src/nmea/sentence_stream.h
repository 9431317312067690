// NMEA 0183 over any transport: bytes in, one call per complete line with what it measured.
#pragma once

#include <string_view>

#include "nmea/decoder.h"
#include "nmea/line_framer.h"
#include "nmea/readings.h"

namespace pelorix::nmea {

// The one path from received bytes to readings: framing, the sentence checks, decoding. Every
// consumer (the window, pelorix-readout, the fuzz targets, the benchmarks) feeds bytes here.
class SentenceStream {
 public:
  // Feeds received bytes. For every complete line, in arrival order, calls
  // on_sentence(line, readings), which returns whether to go on (false: the consumer has stopped,
  // and the remaining lines stay unread). Readings are empty for a line that measured nothing.
  template <typename OnSentence>
  void feed(std::string_view bytes, OnSentence&& on_sentence) {
    framer_.append(bytes);
    while (framer_.has_line()) {
      const std::string_view line = framer_.first_line();
      decode(line);
      const bool go_on = on_sentence(line, readings_);
      framer_.consume_line();
      if (!go_on) return;
    }
  }

  // Drops everything received and not yet a line (the source failed or changed).
  void clear() { framer_.clear(); }
  // The characters received and not yet consumed: the start of the next line.
  std::string_view pending() const { return framer_.contents(); }

 private:
  // Which lines are decoded at all is decided here, in one place.
  void decode(std::string_view line);

  LineFramer framer_;
  Readings readings_;
};

}  // namespace pelorix::nmea
