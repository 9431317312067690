// How a run of pelorix-sim ends early: on a signal, or on an error that unwinds to main().
#pragma once

#include <string>

namespace pelorix::sim {

// Set by SIGINT, SIGTERM and SIGHUP; every wait and write loop polls it, so that the run ends
// through main() and the link to its pseudo-terminal is removed.
bool stop_requested();
void stop_on_signals();

// Thrown, never exit()ed: unwinding runs the destructors that remove the link. Status 2 for a
// request that cannot be carried out (bad arguments, an unusable replay or device), 1 for a
// failure while running.
struct Failure {
  int status;
  std::string message;
};

[[noreturn]] void refuse(const std::string& message);
[[noreturn]] void fail(const std::string& message);
// The message with ": " and strerror(errno) behind it.
[[noreturn]] void fail_with_errno(int status, const std::string& message);

}  // namespace pelorix::sim
