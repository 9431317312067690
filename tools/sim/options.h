// What the command line asks of pelorix-sim, and its --help text.
#pragma once

#include <cstdint>
#include <string>

#include "boat.h"

namespace pelorix::sim {

struct Options {
  enum class Target { port, device, standard_output } target = Target::port;
  int port = 1;
  std::string device;
  bool force = false;
  std::uint64_t seed = 1;
  BoatState start;
  std::string replay;
  bool loop = false;
  // 64 bits also where long has 32 (armhf): --count takes up to 2^52, as --seed does.
  std::int64_t count = -1;  // sentences of the boat, or passes of a replay; -1: no limit given
  long baud = 4800;
  bool fast = false;
  double noise = 0;
  double dropout = 0;
  bool no_fix = false;
  std::string trace;
  bool help = false;
  bool version = false;
};

// Throws Failure (status 2) for anything it cannot make sense of, before anything is created.
Options parse_options(int argc, char* argv[]);

extern const char* const usage;
extern const char* const version;

}  // namespace pelorix::sim
