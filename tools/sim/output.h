// Where pelorix-sim's bytes go: a pseudo-terminal linked in Pelorix's ports folder, a serial
// device, or standard output.
#pragma once

#include <memory>
#include <string_view>

#include "options.h"

namespace pelorix::sim {

class Output {
 public:
  virtual ~Output() = default;
  // Writes everything, waiting while the receiver is full; false once the run must stop (a stop
  // was requested, or the receiver went away).
  virtual bool write_all(std::string_view bytes) = 0;
};

// Opens the target the options name; throws Failure when it cannot. A --port output removes its
// link when it is destroyed.
std::unique_ptr<Output> make_output(const Options& o);

}  // namespace pelorix::sim
