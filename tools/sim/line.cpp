// Pacing and noise for pelorix-sim's line.
#include "line.h"

#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "stop.h"

namespace pelorix::sim {

namespace {

double now_s() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

Line::Line(const Options& o, Output& out)
    : noise_(o.noise),
      baud_(static_cast<double>(o.baud)),
      fast_(o.fast),
      out_(out),
      random_(o.seed ^ 0x5eed),
      start_(now_s()) {}

bool Line::send(std::string_view bytes) {
  const std::string wire = noise_ > 0 ? with_noise(bytes) : std::string(bytes);
  for (const std::string& part : split(wire)) {
    if (!out_.write_all(part)) return false;
    sent_ += part.size();
    if (!fast_) wait_for_line();
  }
  return !stop_requested();
}

// Until the line would have carried what was sent: measured from the start, so that a late wake-up
// is made up for by the next wait instead of adding up.
void Line::wait_for_line() const {
  const double due = start_ + line_time();
  for (double left = due - now_s(); left > 0 && !stop_requested(); left = due - now_s()) {
    ::usleep(static_cast<useconds_t>(std::min(left, 0.2) * 1e6));
  }
}

std::string Line::with_noise(std::string_view bytes) {
  std::uniform_real_distribution<double> chance(0, 1);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string out;
  for (char c : bytes) {
    if (chance(random_) >= noise_) {
      out += c;
      continue;
    }
    switch (byte(random_) % 4) {
      case 0:  // corrupted
        out += static_cast<char>(byte(random_));
        break;
      case 1:  // a CR or an LF dropped
        if (c != '\r' && c != '\n') out += c;
        break;
      case 2:  // garbage inserted
        out += c;
        for (int k = byte(random_) % 8; k >= 0; --k) out += static_cast<char>(byte(random_));
        break;
      default:
        out += c;
        break;
    }
  }
  return out;
}

std::vector<std::string> Line::split(const std::string& bytes) {
  if (noise_ <= 0 || bytes.size() < 2) return {bytes};
  std::uniform_int_distribution<std::size_t> at(1, bytes.size() - 1);
  const std::size_t cut = at(random_);
  return {bytes.substr(0, cut), bytes.substr(cut)};
}

}  // namespace pelorix::sim
