// NMEA 0183 over any transport: bytes in, one call per complete line with what it measured.
#pragma once

#include <string_view>

#include "nmea/checksum.h"
#include "nmea/decoder.h"
#include "nmea/line_framer.h"
#include "nmea/readings.h"

namespace pelorix::nmea {

// One complete line as the stream read it.
struct Received {
  std::string_view line;  // without its line end
  Checksum checksum;
  // Not decoded, for its wrong checksum.
  bool dropped;
  // What the line measured; empty for a line that measured nothing or was dropped.
  const Readings& readings;
};

// The one path from received bytes to readings: framing, the sentence checks, decoding. Every
// consumer (the window, pelorix-readout, the fuzz targets, the benchmarks) feeds bytes here.
class SentenceStream {
 public:
  // Feeds received bytes. For every complete line, in arrival order, calls
  // on_sentence(const Received&), which returns whether to go on (false: the consumer has stopped,
  // and the remaining lines stay unread).
  template <typename OnSentence>
  void feed(std::string_view bytes, OnSentence&& on_sentence) {
    framer_.append(bytes);
    while (framer_.has_line()) {
      const std::string_view line = framer_.first_line();
      const bool dropped = !decode(line);
      const bool go_on = on_sentence(Received{line, checksum_, dropped, readings_});
      framer_.consume_line();
      if (!go_on) return;
    }
  }

  // A sentence whose checksum says it was damaged changes nothing on display, unless the user
  // asked for the old way for a device whose checksums are broken.
  void accept_wrong_checksums(bool accept) { accept_wrong_checksums_ = accept; }
  // Which sentences give the quantities of the default pages (nmea/decoder.h); by default the
  // seven that always did.
  void set_face_sources(FaceSources sources) { face_sources_ = sources; }
  // Lines with a wrong checksum so far, whether dropped or accepted.
  unsigned long long wrong_checksums() const { return wrong_checksums_; }

  // Which line ends end a line (nmea/line_framer.h); CR LF alone by default.
  void set_line_ends(LineFramer::Ends ends) { framer_.set_ends(ends); }
  LineFramer::Ends line_ends() const { return framer_.ends(); }

  // Drops everything received and not yet a line (the source failed or changed).
  void clear() { framer_.clear(); }
  // The characters received and not yet consumed: the start of the next line.
  std::string_view pending() const { return framer_.contents(); }
  // Bytes received since the last line end (nmea/line_framer.h).
  unsigned long long unterminated() const { return framer_.unterminated(); }

 private:
  // Which lines are decoded at all is decided here, in one place.
  // Checks `line`'s checksum into checksum_ and decodes it into readings_; false when its checksum
  // drops it.
  bool decode(std::string_view line);

  LineFramer framer_;
  Checksum checksum_ = Checksum::absent;
  Readings readings_;
  bool accept_wrong_checksums_ = false;
  FaceSources face_sources_ = FaceSources::original_sentences;
  unsigned long long wrong_checksums_ = 0;
};

}  // namespace pelorix::nmea
