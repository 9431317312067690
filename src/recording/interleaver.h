// Several sources into one recording: whole lines only, never bytes of two sources inside one
// line, and a comment line naming the source above each run of its lines. Plain C++.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pelorix::recording {

// With one source the bytes pass through as they came, so that a recording of one source is
// byte for byte what it delivered, as it always was. From the second source on, each source's
// bytes wait until they end a line (CR LF, or LF alone as a network source may end it), and each
// run of lines from one source is headed by
//   # source N: NAME
// (N from 1, in the user's order). Such a line is no NMEA sentence: pelorix-readout and the
// display read nothing from it, so the recording replays as the lines alone would.
class Interleaver {
 public:
  using Write = std::function<void(std::string_view bytes)>;

  // NMEA 0183 sentences are at most 82 characters; a source that sends this much without a line end
  // keeps only its newest bytes, as the display's own framing does (nmea/line_framer.h).
  static constexpr std::size_t max_unterminated = 4096;
  // Whole lines of one source that wait for another source's line to end are held at most this
  // much; the oldest go first.
  static constexpr std::size_t max_waiting = 64 * 1024;

  explicit Interleaver(Write write) : write_(std::move(write)) {}

  // Source `index` (0 the first) is read from now on, under `name` in the comment lines. Naming
  // the second source turns line-by-line interleaving on for good.
  void add_source(std::size_t index, std::string name);
  // Bytes of source `index` as received.
  void write(std::size_t index, std::string_view bytes);
  bool several() const { return several_; }

 private:
  struct Input {
    std::string name;
    std::string pending;  // bytes not yet written: whole lines, then the start of the next
    bool named = false;
  };

  void pass_through(std::string_view bytes);
  void finish_open_line();
  void write_lines(std::size_t index);
  void bound(std::string& pending, bool waiting) const;

  Write write_;
  std::vector<Input> inputs_;
  bool several_ = false;
  // The output ends inside a line of the first source, passed through before a second source
  // came; no other source's line may follow until it ends.
  bool line_open_ = false;
  std::size_t marked_ = static_cast<std::size_t>(-1);  // the source of the newest comment line
};

}  // namespace pelorix::recording
