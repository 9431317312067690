// Cuts the received byte stream into lines, ended by CR LF (or by LF alone where asked), with a
// bounded memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pelorix::nmea {

// Holds the characters received and not yet consumed: zero or more complete lines followed by the
// start of the next one. Each byte is one character (Latin-1); by default only CR LF ends a line, a
// CR or LF on its own is an ordinary character, and an empty line is a line.
class LineFramer {
 public:
  // Which line ends end a line.
  enum class Ends {
    cr_lf,        // CR LF only: the NMEA interface's own line end
    cr_lf_or_lf,  // LF alone too (network feeds and most logs); a CR before the LF is no part of
                  // the line, a CR alone still is
  };

  // NMEA sentences are at most 82 characters; a tail this long without CR LF is noise or a device
  // that ends lines differently, and only its newest characters can still become a line.
  static constexpr std::size_t max_unterminated = 4096;

  void append(std::string_view bytes);
  bool has_line() const { return line_end_ != npos; }
  // The first complete line without its line end; only valid while has_line().
  std::string_view first_line() const;
  // Drops the first line and its line end; does nothing without a complete line.
  void consume_line();
  void clear();
  // From the first line not yet consumed on; the default is Ends::cr_lf.
  void set_ends(Ends ends);
  Ends ends() const { return ends_; }

  // What stands in the buffer, complete lines and the unterminated tail.
  std::string_view contents() const { return std::string_view(buffer_).substr(head_); }
  std::size_t size() const { return buffer_.size() - head_; }
  // Bytes received since the last line end, those the bound dropped among them: what arrives
  // without a line end this framing knows keeps it growing.
  unsigned long long unterminated() const { return has_line() ? 0 : dropped_ + size(); }

 private:
  static constexpr std::size_t npos = std::string::npos;

  void find_line_end();
  void find_lf();
  void bound_tail();
  void compact();
  void drop_consumed();

  std::string buffer_;
  std::size_t head_ = 0;         // start of the first unconsumed character
  std::size_t scanned_ = 0;      // no byte before this index starts a line end (beyond line_end_)
  std::size_t line_end_ = npos;  // index of the first line's line end: its CR LF's CR, or its LF
  std::size_t next_line_ = 0;    // index just past that line end, while there is a line
  unsigned long long dropped_ = 0;  // bytes the bound dropped since the last line end
  Ends ends_ = Ends::cr_lf;
};

}  // namespace pelorix::nmea
