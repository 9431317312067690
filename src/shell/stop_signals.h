// How Pelorix meets the signals that end or break a run: SIGTERM, SIGHUP and SIGINT close the
// window, as the user would, so that a recording is written out and synced before the program
// ends; SIGPIPE is ignored, so that a reader that goes away is a failed write, never the end.
#pragma once

#include <QObject>
#include <csignal>
#include <functional>
#include <iterator>

class QSocketNotifier;

namespace pelorix {

// For the whole process, before anything writes: a pipe or socket whose reader left makes the
// write fail (EPIPE) instead of killing Pelorix.
void ignore_broken_pipes();

// While it lives, SIGTERM, SIGHUP and SIGINT call `stop` from the event loop. The handler only
// writes a byte into a pipe (async-signal-safe); the loop reads it and does the work. A signal
// that Pelorix was started with ignored stays ignored (nohup, a background job of a script). One
// at a time; the destructor gives the signals back what they had.
class StopSignals : public QObject {
 public:
  explicit StopSignals(std::function<void()> stop);
  ~StopSignals() override;
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  void on_signal_byte();

  static constexpr int handled_[] = {SIGTERM, SIGHUP, SIGINT};

  std::function<void()> stop_;
  struct sigaction before_[std::size(handled_)] = {};
  int pipe_[2] = {-1, -1};
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace pelorix
