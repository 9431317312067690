// Line framing: each received byte is scanned for its line end once, not the whole buffer on every
// read.
#include "nmea/line_framer.h"

#include <cstring>

namespace pelorix::nmea {

void LineFramer::append(std::string_view bytes) {
  // The lines read since the last append are dropped now, when what is left of the buffer is at
  // most the start of a line: dropping them line by line moved the rest of a large read each time.
  drop_consumed();
  buffer_.append(bytes.data(), bytes.size());
  if (!has_line()) find_line_end();
  bound_tail();
}

std::string_view LineFramer::first_line() const {
  if (!has_line()) return {};
  return std::string_view(buffer_).substr(head_, line_end_ - head_);
}

void LineFramer::consume_line() {
  if (!has_line()) return;
  head_ = next_line_;
  line_end_ = npos;
  if (scanned_ < head_) scanned_ = head_;
  find_line_end();
  bound_tail();
}

void LineFramer::clear() {
  buffer_.clear();
  head_ = 0;
  scanned_ = 0;
  line_end_ = npos;
  dropped_ = 0;
}

void LineFramer::set_ends(Ends ends) {
  if (ends == ends_) return;
  ends_ = ends;
  // Lines not yet consumed are framed anew.
  scanned_ = head_;
  line_end_ = npos;
  find_line_end();
  bound_tail();
}

void LineFramer::find_line_end() {
  if (ends_ == Ends::cr_lf_or_lf) return find_lf();
  // A CR at the end of the last scan may meet its LF in this chunk, so step back one byte.
  std::size_t from = scanned_ > head_ ? scanned_ - 1 : head_;
  const char* base = buffer_.data();
  const std::size_t end = buffer_.size();
  while (from + 1 < end) {
    const void* cr = std::memchr(base + from, '\r', end - from - 1);
    if (cr == nullptr) break;
    const std::size_t at = static_cast<const char*>(cr) - base;
    if (base[at + 1] == '\n') {
      line_end_ = at;
      next_line_ = at + 2;
      scanned_ = at;
      dropped_ = 0;
      return;
    }
    from = at + 1;
  }
  scanned_ = end;
}

// Every LF ends a line; the CR of a CR LF stays out of it, even when it came in the read before.
void LineFramer::find_lf() {
  const std::size_t from = scanned_ > head_ ? scanned_ : head_;
  const char* base = buffer_.data();
  const void* lf = std::memchr(base + from, '\n', buffer_.size() - from);
  if (lf == nullptr) {
    scanned_ = buffer_.size();
    return;
  }
  const std::size_t at = static_cast<const char*>(lf) - base;
  line_end_ = at > head_ && base[at - 1] == '\r' ? at - 1 : at;
  next_line_ = at + 1;
  scanned_ = at;
  dropped_ = 0;
}

void LineFramer::bound_tail() {
  if (has_line() || size() <= max_unterminated) return;
  dropped_ += buffer_.size() - max_unterminated - head_;
  head_ = buffer_.size() - max_unterminated;
  if (scanned_ < head_) scanned_ = head_;
  compact();
}

void LineFramer::drop_consumed() {
  if (head_ == 0) return;
  buffer_.erase(0, head_);
  scanned_ -= head_;
  if (line_end_ != npos) {
    line_end_ -= head_;
    next_line_ -= head_;
  }
  head_ = 0;
}

void LineFramer::compact() {
  // Erasing the consumed front costs a move of the rest; do it when it is at least half the
  // buffer, so each byte is moved a bounded number of times.
  if (head_ < buffer_.size() / 2) return;
  drop_consumed();
}

}  // namespace pelorix::nmea
