// The data monitor's model: a ring of the newest lines and a small table of counts, reused in
// place so that a line costs no allocation once the ring has filled.
#include "monitor/traffic.h"

#include <algorithm>
#include <string>

namespace pelorix::monitor {

namespace {

constexpr std::string_view mark_texts[] = {"shown         ", "not shown     ", "wrong checksum",
                                           "not a sentence", "out of range  ", "already shared"};

bool is_sentence(std::string_view line) {
  return !line.empty() && (line[0] == '$' || line[0] == '!');
}

long long whole_second(Clock::time_point at) {
  return std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
}

void count_in_second(SentenceCount& row, Clock::time_point at) {
  constexpr int n = SentenceCount::rate_seconds;
  const long long second = whole_second(at);
  if (row.count == 0) {
    row.newest_second = second;
    row.per_second = {};
  }
  // Seconds without a line between the newest counted one and this one count nothing.
  for (long long s = row.newest_second + 1; s <= second && s <= row.newest_second + n; ++s) {
    row.per_second[static_cast<std::size_t>(s % n)] = 0;
  }
  row.newest_second = std::max(row.newest_second, second);
  if (second > row.newest_second - n) ++row.per_second[static_cast<std::size_t>(second % n)];
}

}  // namespace

Mark mark_of(const nmea::Received& received) {
  if (!is_sentence(received.line)) return Mark::not_a_sentence;
  if (received.checksum == nmea::Checksum::wrong) return Mark::wrong_checksum;
  return received.readings.empty() ? Mark::not_shown : Mark::shown;
}

std::string_view mark_text(Mark mark) {
  return mark_texts[static_cast<std::size_t>(mark)];
}

namespace {

void append_hex(std::string& text, unsigned char byte) {
  static constexpr char hex[] = "0123456789ABCDEF";
  text += '<';
  text += hex[byte >> 4];
  text += hex[byte & 0xF];
  text += '>';
}

bool is_printable_ascii(unsigned char byte) {
  return byte >= 0x20 && byte < 0x7F;
}

// The length of the well-formed UTF-8 sequence at the start of `text` if it is a printable
// character, else 0: no C0 or C1 control, DEL, overlong form, surrogate or value beyond U+10FFFF.
std::size_t printable_utf8_length(std::string_view text) {
  const auto byte = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  struct Lead {
    unsigned char first, last;  // the lead bytes of this length
    std::size_t length;
    char32_t smallest;  // the first printable code point of this length
  };
  static constexpr Lead leads[] = {
      {0xC2, 0xDF, 2, 0xA0}, {0xE0, 0xEF, 3, 0x800}, {0xF0, 0xF4, 4, 0x10000}};
  if (is_printable_ascii(byte(0))) return 1;
  for (const Lead& lead : leads) {
    if (byte(0) < lead.first || byte(0) > lead.last) continue;
    if (text.size() < lead.length) return 0;
    char32_t code = byte(0) & (0x7F >> lead.length);
    for (std::size_t i = 1; i < lead.length; ++i) {
      if ((byte(i) & 0xC0) != 0x80) return 0;
      code = (code << 6) | (byte(i) & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code >= lead.smallest && code <= 0x10FFFF && !surrogate ? lead.length : 0;
  }
  return 0;
}

}  // namespace

std::string visible(std::string_view raw) {
  std::string text;
  text.reserve(raw.size());
  for (const char c : raw) {
    const auto byte = static_cast<unsigned char>(c);
    if (is_printable_ascii(byte)) {
      text += c;
    } else {
      append_hex(text, byte);
    }
  }
  return text;
}

std::string visible_utf8(std::string_view raw) {
  std::string text;
  text.reserve(raw.size());
  while (!raw.empty()) {
    const std::size_t length = printable_utf8_length(raw);
    if (length > 0) {
      text.append(raw.substr(0, length));
    } else {
      append_hex(text, static_cast<unsigned char>(raw[0]));
    }
    raw.remove_prefix(std::max<std::size_t>(length, 1));
  }
  return text;
}

std::string_view sentence_name(std::string_view line) {
  if (!is_sentence(line)) return {};
  const std::string_view body = line.substr(1);
  const std::size_t end = std::min(body.find_first_of(",*"), std::size_t{8});
  return body.substr(0, end);
}

double SentenceCount::rate(Clock::time_point now) const {
  if (count == 0) return 0;
  const long long second = whole_second(now);
  const long long first = whole_second(first_seen);
  const long long span = std::min<long long>(rate_seconds, second - first);
  const auto in_second = [this](long long s) {
    const bool kept = s <= newest_second && s > newest_second - rate_seconds;
    return kept ? per_second[static_cast<std::size_t>(s % rate_seconds)] : 0u;
  };
  if (span <= 0) return in_second(second);
  unsigned long long lines = 0;
  for (long long s = second - span; s < second; ++s) lines += in_second(s);
  return static_cast<double>(lines) / static_cast<double>(span);
}

Traffic::Traffic() : lines_(line_capacity) {
  rows_.reserve(row_capacity + 2);
}

const SeenLine& Traffic::line(std::size_t i) const {
  const std::size_t oldest = line_count_ < line_capacity ? 0 : next_;
  return lines_[(oldest + i) % line_capacity];
}

SeenLine& Traffic::next_slot(Clock::time_point at) {
  SeenLine& slot = lines_[next_];
  next_ = (next_ + 1) % line_capacity;
  line_count_ = std::min(line_count_ + 1, line_capacity);
  ++added_;
  slot.at = at;
  return slot;
}

namespace {

// Whether `name` can be a talker and sentence type; noise that hit the address, or a line with
// none, is counted in the last row rather than given a row of its own named with its garbage.
bool is_address(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

}  // namespace

void Traffic::add_line(std::string_view line, Mark mark, Clock::time_point at, SourceIndex source,
                       std::size_t refused) {
  SeenLine& slot = next_slot(at);
  slot.text.assign(line.substr(0, max_line_length));
  if (refused > 0) {
    slot.text += " (";
    slot.text += std::to_string(refused);
    slot.text += refused == 1 ? " value refused)" : " values refused)";
  }
  slot.mark = mark;
  slot.source = source;
  const std::string_view name = sentence_name(slot.text);
  slot.name_start = name.empty() ? 0 : 1;
  slot.name_length = static_cast<std::uint16_t>(name.size());
  if (mark != Mark::not_a_sentence) count(row_name(name, mark, source), mark, at, source);
}

void Traffic::add_value(std::string_view path, std::string_view value, Clock::time_point at,
                        Mark mark, SourceIndex source) {
  SeenLine& slot = next_slot(at);
  path = path.substr(0, max_line_length / 2);
  slot.text.assign(path);
  slot.text += ' ';
  slot.text.append(value.substr(0, max_line_length / 2));
  if (mark == Mark::out_of_range) slot.text += " (out of range, not shown)";
  slot.mark = mark;
  slot.source = source;
  slot.name_start = 0;
  slot.name_length = static_cast<std::uint16_t>(path.size());
  count(path, mark, at, source);
}

std::string_view Traffic::row_name(std::string_view name, Mark mark, SourceIndex source) {
  const bool damaged = mark == Mark::wrong_checksum;
  if (!is_address(name)) return damaged ? damaged_name : other_name;
  // Only a sentence whose checksum holds (or that carries none) can name a new row.
  return damaged && find_row(name, source) == nullptr ? damaged_name : name;
}

SentenceCount* Traffic::find_row(std::string_view name, SourceIndex source) {
  const auto row = std::find_if(rows_.begin(), rows_.end(), [name, source](const SentenceCount& r) {
    return r.name == name && r.source == source;
  });
  return row == rows_.end() ? nullptr : &*row;
}

// The two extra rows are kept per source, so that the table says which source sends the noise.
SentenceCount& Traffic::row_named(std::string_view name, Clock::time_point at, SourceIndex source) {
  if (SentenceCount* row = find_row(name, source)) return *row;
  const bool extra = name == other_name || name == damaged_name;
  if (!extra && rows_.size() - extra_rows_ == row_capacity) {
    return row_named(other_name, at, source);
  }
  extra_rows_ += extra ? 1 : 0;
  SentenceCount& row = rows_.emplace_back();
  row.name = name;
  row.source = source;
  row.first_seen = at;
  return row;
}

void Traffic::count(std::string_view name, Mark mark, Clock::time_point at, SourceIndex source) {
  SentenceCount& row = row_named(name, at, source);
  count_in_second(row, at);
  ++row.count;
  if (mark == Mark::wrong_checksum) ++row.wrong_checksums;
  if (mark == Mark::out_of_range) ++row.out_of_range;
  row.last_seen = at;
}

void Traffic::clear() {
  for (SeenLine& slot : lines_) slot.text.clear();
  next_ = 0;
  line_count_ = 0;
  rows_.clear();
  extra_rows_ = 0;
  added_ = 0;
}

}  // namespace pelorix::monitor
