// Interleaving by whole lines: each source's bytes are held until their line end, then written as
// one piece, so a line is never split by another source's bytes.
#include "recording/interleaver.h"

#include <algorithm>

namespace pelorix::recording {

namespace {

// The comment line's end, as NMEA 0183 ends a line.
constexpr std::string_view line_end = "\r\n";

// The comment line above a run of one source's lines; a control character in the name could end
// it early or make it a sentence, so it is written as '?'.
std::string comment_line(std::size_t index, std::string_view name) {
  std::string line = "# source " + std::to_string(index + 1) + ": ";
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    line += byte < 0x20 || byte == 0x7F ? '?' : c;
  }
  line += line_end;
  return line;
}

// A line of a source ends at its LF, whether a CR stands before it (NMEA 0183's CR LF) or not (as
// a network source may end it): a CR LF across two reads is whole once its LF has come.
std::size_t after_last_line(std::string_view bytes) {
  const std::size_t end = bytes.rfind('\n');
  return end == std::string_view::npos ? 0 : end + 1;
}

std::size_t after_first_line(std::string_view bytes) {
  const std::size_t end = bytes.find('\n');
  return end == std::string_view::npos ? 0 : end + 1;
}

}  // namespace

void Interleaver::add_source(std::size_t index, std::string name) {
  if (inputs_.size() <= index) inputs_.resize(index + 1);
  Input& input = inputs_[index];
  if (input.named && input.name != name && marked_ == index) marked_ = -1;  // a new source there
  input.name = std::move(name);
  input.named = true;
  const auto named =
      std::count_if(inputs_.begin(), inputs_.end(), [](const Input& in) { return in.named; });
  several_ = several_ || named > 1;
}

void Interleaver::write(std::size_t index, std::string_view bytes) {
  if (bytes.empty()) return;
  if (!several_) return pass_through(bytes);
  if (inputs_.size() <= index) inputs_.resize(index + 1);
  Input& input = inputs_[index];
  input.pending.append(bytes);
  bound(input.pending, line_open_ && index != 0);
  if (line_open_) {
    if (index != 0) return;  // waits for the first source's line to end
    finish_open_line();
    if (line_open_) return;
    for (std::size_t i = 0; i < inputs_.size(); ++i) write_lines(i);
    return;
  }
  write_lines(index);
}

void Interleaver::pass_through(std::string_view bytes) {
  write_(bytes);
  line_open_ = !bytes.ends_with('\n');
}

// The first source's line passed through before: its rest, up to its line end, belongs right here.
void Interleaver::finish_open_line() {
  std::string& pending = inputs_[0].pending;
  const std::size_t end = after_first_line(pending);
  if (end == 0) {
    // Still inside the line: its bytes go on at once, as they did before.
    write_(pending);
    pending.clear();
    return;
  }
  write_(std::string_view(pending).substr(0, end));
  pending.erase(0, end);
  line_open_ = false;
}

void Interleaver::write_lines(std::size_t index) {
  std::string& pending = inputs_[index].pending;
  const std::size_t end = after_last_line(pending);
  if (end == 0) return;
  if (marked_ != index) {
    write_(comment_line(index, inputs_[index].name));
    marked_ = index;
  }
  write_(std::string_view(pending).substr(0, end));
  pending.erase(0, end);
}

void Interleaver::bound(std::string& pending, bool waiting) const {
  const std::size_t lines_end = after_last_line(pending);
  if (pending.size() - lines_end > max_unterminated) {
    pending.erase(lines_end, pending.size() - lines_end - max_unterminated);
  }
  // Lines that wait behind the first source's open line: the oldest whole lines go.
  while (waiting && pending.size() > max_waiting) {
    const std::size_t first_end = after_first_line(pending);
    if (first_end == 0) break;
    pending.erase(0, first_end);
  }
}

}  // namespace pelorix::recording
