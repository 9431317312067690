// Signals and errors that end a run of pelorix-sim.
#include "stop.h"

#include <cerrno>
#include <csignal>
#include <cstring>

namespace pelorix::sim {

namespace {

volatile std::sig_atomic_t stop_flag = 0;

void on_stop_signal(int) {
  stop_flag = 1;
}

}  // namespace

bool stop_requested() {
  return stop_flag != 0;
}

// SIGHUP too: closing the terminal that started the simulator in the background sends it.
// No SA_RESTART, so that a sleep or a poll returns at once and its loop sees the flag.
void stop_on_signals() {
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
  ::signal(SIGPIPE, SIG_IGN);  // a reader that goes away shows as a failed write instead
}

void refuse(const std::string& message) {
  throw Failure{2, message};
}

void fail(const std::string& message) {
  throw Failure{1, message};
}

void fail_with_errno(int status, const std::string& message) {
  throw Failure{status, message + ": " + std::strerror(errno)};
}

}  // namespace pelorix::sim
