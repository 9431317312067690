// The serial line as pelorix-sim plays it: paced at the baud rate, with noise on demand.
#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "options.h"
#include "output.h"

namespace pelorix::sim {

// A byte on the line is a start bit, 8 data bits and a stop bit.
constexpr double bits_per_byte = 10;

class Line {
 public:
  Line(const Options& o, Output& out);

  // Sends bytes as the line would carry them; false once the run must stop.
  bool send(std::string_view bytes);

  // Seconds the line has been running: the bytes sent at the baud rate. The boat's clock.
  double line_time() const { return static_cast<double>(sent_) * bits_per_byte / baud_; }

 private:
  void wait_for_line() const;
  std::string with_noise(std::string_view bytes);
  std::vector<std::string> split(const std::string& bytes);

  double noise_;
  double baud_;
  bool fast_;
  Output& out_;
  std::mt19937_64 random_;
  double start_;
  std::size_t sent_ = 0;
};

}  // namespace pelorix::sim
