// The history store on a thread of its own, so that a slow card, a locked file or a full disk
// never holds up the display: the caller hands over work and hears what became of the file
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

// What became of the history file, for the data monitor.
struct Notice {
  enum class Kind {
    not_kept,  // it cannot be opened or read: nothing of this run is saved (why)
    stopped,   // a batch could not be written; it goes again with the next (at, why)
    resumed,   // a batch was written again after it stopped (at)
    ahead,     // rows dated after the start were left out or deleted (ahead)
  };
  Kind kind = Kind::not_kept;
  Seconds at = 0;
  std::string why;
  HistoryStore::Ahead ahead;
};

class HistoryWriter {
 public:
  // Called twice: with the quantities asked for first, then with the rest (`whole_day` true).
  using Loaded = std::function<void(std::unique_ptr<History> kept, bool whole_day)>;
  using Told = std::function<void(const Notice& notice)>;

  // Opens the store at `path` on the writer's thread, sorts out the rows dated after `now`, reads
  // the last 24 hours before it back into a history of their own there and hands that to
  // `loaded`, so that whoever takes it in takes finished rings, not a day of values. The
  // quantities `first` (those the graphs on the face draw) are read and handed over before the
  // others, so that the graphs do not wait for a day of every quantity. `told` hears of the rows
  // ahead, a file that cannot be kept (once), and each stop and resumption of the writing.
  HistoryWriter(std::string path, HistoryStore::Options options, Seconds now,
                std::vector<Key> first, Loaded loaded, Told told);
  // Writes what was handed over, then ends the thread.
  ~HistoryWriter();
  HistoryWriter(const HistoryWriter&) = delete;
  HistoryWriter& operator=(const HistoryWriter&) = delete;

  // Queues one batch; returns at once. A batch that cannot be written is kept and goes again with
  // the next, the last 24 hours of it at most.
  void save(std::vector<Block> blocks, Seconds now);
  // Waits until everything handed over so far is written (or failed).
  void drain();

 private:
  void post(std::function<void()> work);
  void run();
  void write(std::vector<Block> blocks, Seconds now);
  void tell_if_not_kept();

  std::unique_ptr<HistoryStore> store_;
  Told told_;
  bool not_kept_told_ = false;
  std::vector<Block> unwritten_;  // the writer's thread's alone
  bool stopped_ = false;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> queue_;
  bool busy_ = false;
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace pelorix::history
