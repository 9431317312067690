// Cuts the received byte stream into CR LF terminated lines, with a bounded memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pelorix::nmea {

// Holds the characters received and not yet consumed: zero or more complete lines followed by the
// start of the next one. Each byte is one character (Latin-1); only CR LF ends a line, a CR or LF
// on its own is an ordinary character, and an empty line is a line.
class LineFramer {
 public:
  // NMEA sentences are at most 82 characters; a tail this long without CR LF is noise or a device
  // that ends lines differently, and only its newest characters can still become a line.
  static constexpr std::size_t max_unterminated = 4096;

  void append(std::string_view bytes);
  bool has_line() const { return line_end_ != npos; }
  // The first complete line without its CR LF; only valid while has_line().
  std::string_view first_line() const;
  // Drops the first line and its CR LF; does nothing without a complete line.
  void consume_line();
  void clear();

  // What stands in the buffer, complete lines and the unterminated tail.
  std::string_view contents() const { return std::string_view(buffer_).substr(head_); }
  std::size_t size() const { return buffer_.size() - head_; }

 private:
  static constexpr std::size_t npos = std::string::npos;

  void find_line_end();
  void bound_tail();
  void compact();
  void drop_consumed();

  std::string buffer_;
  std::size_t head_ = 0;     // start of the first unconsumed character
  std::size_t scanned_ = 0;  // every byte before this index holds no CR LF start (beyond line_end_)
  std::size_t line_end_ = npos;  // index of the CR of the first line's CR LF
};

}  // namespace pelorix::nmea
