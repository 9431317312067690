// What arrived from the source, for the data monitor: the newest lines with what became of each,
// and a count per talker and sentence type (or per Signal K path). Plain C++ and bounded, so
// that the window feeds it every line at almost no cost whether the monitor is open or not.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "nmea/sentence_stream.h"

namespace pelorix::monitor {

using Clock = std::chrono::steady_clock;

// What became of a line.
enum class Mark : std::uint8_t {
  shown,           // it wrote read-outs (or a Signal K value one of them shows)
  not_shown,       // a sentence this display has no read-out for
  wrong_checksum,  // its checksum says it was damaged
  not_a_sentence,  // no "$" or "!" at its start: noise, a wrong baud rate, another protocol
  out_of_range,    // a Signal K value outside its quantity's range: dropped, never shown
  already_shared,  // the share passed this very line on a moment ago: its echo, not read again
};

Mark mark_of(const nmea::Received& received);
// The mark's words in the monitor, all of one width.
std::string_view mark_text(Mark mark);

// `raw` with every byte that is not printable ASCII shown as <XX> in hexadecimal, so that a
// wrong baud rate shows as what it is rather than as blanks.
std::string visible(std::string_view raw);
// The same for text that is UTF-8 (what the monitor lists of a Signal K source): each printable
// character as it is, each byte of a control character or of broken UTF-8 as <XX>.
std::string visible_utf8(std::string_view raw);

// The talker and sentence type of an NMEA line ("GPRMC", "PSTLK"): what lies between its "$" and
// its first "," or "*", at most 8 characters; empty for a line that is no sentence.
std::string_view sentence_name(std::string_view line);

// Which of several sources a line or a row came from: 0 the first, in the session's order.
using SourceIndex = std::uint8_t;

struct SeenLine {
  // As received, cut at max_line_length; behind it "(2 values refused)" where the decoder refused
  // some of an NMEA line's values.
  std::string text;
  Mark mark = Mark::shown;
  SourceIndex source = 0;
  Clock::time_point at;
  // Where in `text` the row's name lies (the sentence name, or a Signal K path).
  std::uint16_t name_start = 0;
  std::uint16_t name_length = 0;

  std::string_view name() const { return std::string_view(text).substr(name_start, name_length); }
};

// One row of the table: a talker and sentence type, or a Signal K path.
struct SentenceCount {
  static constexpr int rate_seconds = 10;  // the rate is taken over this many seconds

  std::string name;
  SourceIndex source = 0;  // the same name from two sources makes two rows
  unsigned long long count = 0;
  unsigned long long wrong_checksums = 0;
  unsigned long long out_of_range = 0;  // Signal K values dropped as out of range
  Clock::time_point first_seen;
  Clock::time_point last_seen;
  // Lines per whole second of the steady clock, the newest at newest_second % rate_seconds.
  std::array<unsigned, rate_seconds> per_second{};
  long long newest_second = 0;

  // Lines per second over the last rate_seconds whole seconds before `now` (fewer while the row
  // is younger than that; in its first second, the lines of that second).
  double rate(Clock::time_point now) const;
};

class Traffic {
 public:
  static constexpr std::size_t line_capacity = 300;
  static constexpr std::size_t max_line_length = 256;  // a line without CR LF can be long
  // Rows of the table for talkers and sentence types; names beyond them (noise that happens to
  // start with "$") count in one row named other_name. A damaged sentence never makes a row of
  // its own, as noise on the address would fill the table with names no device sends: it counts
  // under its type when that row exists, else in one row named damaged_name. These two rows come
  // on top of row_capacity.
  static constexpr std::size_t row_capacity = 64;
  static constexpr std::string_view other_name = "(other)";
  static constexpr std::string_view damaged_name = "(damaged)";

  Traffic();

  // An NMEA line as the sentence stream read it, with how many of its values the decoder refused
  // (out of range, or fields that made no measurement), and a Signal K value as text under its
  // path (shown, or out of range).
  void add_line(std::string_view line, Mark mark, Clock::time_point at, SourceIndex source = 0,
                std::size_t refused = 0);
  void add_value(std::string_view path, std::string_view value, Clock::time_point at,
                 Mark mark = Mark::shown, SourceIndex source = 0);

  // The newest lines, oldest first; i < line_count().
  std::size_t line_count() const { return line_count_; }
  const SeenLine& line(std::size_t i) const;
  const std::vector<SentenceCount>& rows() const { return rows_; }
  // Lines added so far: a viewer repaints only when it moved.
  unsigned long long added() const { return added_; }
  void clear();

 private:
  SeenLine& next_slot(Clock::time_point at);
  std::string_view row_name(std::string_view name, Mark mark, SourceIndex source);
  SentenceCount* find_row(std::string_view name, SourceIndex source);
  SentenceCount& row_named(std::string_view name, Clock::time_point at, SourceIndex source);
  void count(std::string_view name, Mark mark, Clock::time_point at, SourceIndex source);

  std::vector<SeenLine> lines_;
  std::size_t next_ = 0;
  std::size_t line_count_ = 0;
  std::vector<SentenceCount> rows_;
  std::size_t extra_rows_ = 0;  // other_name and damaged_name, when they have been made
  unsigned long long added_ = 0;
};

}  // namespace pelorix::monitor
