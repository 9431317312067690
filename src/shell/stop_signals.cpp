// The self-pipe: a signal handler may do almost nothing, so it hands the signal to the event loop.
#include "shell/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <iterator>

namespace pelorix {

namespace {

volatile std::sig_atomic_t signal_pipe_input = -1;

// Only write(2), which is async-signal-safe; errno as it was for the code it interrupted. The
// pipe does not block: a full one already holds a byte that stops the run.
void on_stop_signal(int) {
  const int saved_errno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(signal_pipe_input, &byte, 1);
  errno = saved_errno;
}

}  // namespace

void ignore_broken_pipes() {
  ::signal(SIGPIPE, SIG_IGN);
}

StopSignals::StopSignals(std::function<void()> stop) : stop_(std::move(stop)) {
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;  // the signals keep their default
  signal_pipe_input = pipe_[1];
  notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &StopSignals::on_signal_byte);
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  action.sa_flags = SA_RESTART;  // the window's own calls go on as if nothing happened
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(handled_); ++i) {
    ::sigaction(handled_[i], nullptr, &before_[i]);
    if (before_[i].sa_handler != SIG_IGN) ::sigaction(handled_[i], &action, nullptr);
  }
}

StopSignals::~StopSignals() {
  if (pipe_[0] < 0) return;
  for (std::size_t i = 0; i < std::size(handled_); ++i)
    ::sigaction(handled_[i], &before_[i], nullptr);
  signal_pipe_input = -1;
  delete notifier_;
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

void StopSignals::on_signal_byte() {
  char bytes[16];
  while (::read(pipe_[0], bytes, sizeof bytes) > 0) {
  }
  stop_();
}

}  // namespace pelorix
