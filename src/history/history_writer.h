// The history store on a thread of its own, so that a slow card, a locked file or a full disk
// never holds up the display: the caller hands over work and gets the store's faults back
// through a callback (on the writer's thread).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "history/history_store.h"

namespace pelorix::history {

class HistoryWriter {
 public:
  // Called twice: with the quantities asked for first, then with the rest (`whole_day` true).
  using Loaded = std::function<void(std::unique_ptr<History> kept, bool whole_day)>;
  using Fault = std::function<void(const std::string& why)>;

  // Opens the store at `path` on the writer's thread, reads the last 24 hours before `now` back
  // into a history of their own there and hands that to `loaded`, so that whoever takes it in
  // takes finished rings, not a day of values; on a fault, `fault` is told why, once. The
  // quantities `first` (those the graphs on the face draw) are read and handed over before the
  // others, so that the graphs do not wait for a day of every quantity.
  HistoryWriter(std::string path, HistoryStore::Options options, Seconds now,
                std::vector<Key> first, Loaded loaded, Fault fault);
  // Writes what was handed over, then ends the thread.
  ~HistoryWriter();
  HistoryWriter(const HistoryWriter&) = delete;
  HistoryWriter& operator=(const HistoryWriter&) = delete;

  // Queues one batch; returns at once.
  void save(std::vector<Block> blocks, Seconds now);
  // Waits until everything handed over so far is written (or failed).
  void drain();

 private:
  void post(std::function<void()> work);
  void run();
  void report();

  std::unique_ptr<HistoryStore> store_;
  Fault fault_;
  bool fault_told_ = false;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> queue_;
  bool busy_ = false;
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace pelorix::history
