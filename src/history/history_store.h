// The history kept between runs: an SQLite file with a row per quantity and minute. Every fault
// ends in fault(), never in an exception or a wait longer than the busy timeout: a damaged,
// locked or read-only file in an empty history and a closed store; a batch that cannot be written
// (a full disk) in nothing of it written and the store open for the next. Plain C++ over
// libsqlite3; it blocks, so the program calls it from its own thread (history/history_writer.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "history/history.h"

struct sqlite3;
struct sqlite3_stmt;

namespace pelorix::history {

class HistoryStore {
 public:
  struct Options {
    int busy_ms = 2000;  // how long to wait for another Pelorix that is writing
    // Pages the file may grow to; unset: as large as the disk allows. Tests fill it with this.
    std::optional<int> max_page_count;
  };

  // Opens `path`, creating it and its table when missing. A fault leaves the store closed.
  explicit HistoryStore(const std::string& path, Options options);
  explicit HistoryStore(const std::string& path) : HistoryStore(path, Options{}) {}
  ~HistoryStore();
  HistoryStore(const HistoryStore&) = delete;
  HistoryStore& operator=(const HistoryStore&) = delete;

  // The rows dated after a given time.
  struct Ahead {
    std::int64_t kept = 0;   // holding values: left out of load(), kept in the file
    Seconds latest = 0;      // the minute of the latest of those
    std::int64_t empty = 0;  // holding no value: deleted
  };
  // Sorts out the rows dated after `now`. Either the clock was ahead when they were saved, or it
  // is behind now (a computer without a clock of its own, started before the GPS or the network
  // sets it): which one, nobody here can tell, so those holding values are kept for a start with
  // the clock right. Those holding no value are what an earlier version wrote for every minute a
  // clock skipped, up to a year's worth: they go, and when they were most of the file, it gives
  // back the room they took.
  Ahead sort_out_ahead(Seconds now);
  // The 24 hours up to `now` of the quantities `keys`, put into a history of their own as each
  // row is read; an empty history after a fault. Nothing dated after `now` is read: a ring that
  // stood ahead of the clock would take no reading until the clock caught up with it.
  History load(Seconds now, std::span<const Key> keys);
  // The same for every quantity that has a history.
  History load(Seconds now);
  // Writes the blocks in one transaction and drops rows older than 24 hours before `now`. False
  // after a fault, with nothing of this batch written; the store stays open, so that the same
  // blocks can be handed again once there is room.
  bool save(const std::vector<Block>& blocks, Seconds now);

  // False after a fault that ends the history file's use for the run (open or read).
  bool is_open() const { return db_ != nullptr; }
  // Why the history is not kept or the last batch was not written, for the data monitor; empty
  // while all is kept.
  const std::string& fault() const { return fault_; }

 private:
  bool run(const char* sql);
  bool switch_to_wal(int busy_ms);
  // Puts the rows of `key` kept in the day before `now` into `into`; false on a read fault.
  static bool read_rows(sqlite3_stmt* select, Key key, Seconds now, History& into);
  bool write(const std::vector<Block>& blocks, Seconds now);
  std::int64_t delete_empty_ahead(Seconds now);
  Ahead count_ahead(Seconds now);
  void give_back_room();
  bool fail(const std::string& what);
  void close();

  std::string path_;
  sqlite3* db_ = nullptr;
  std::string fault_;
};

// Where the history lives: $XDG_STATE_HOME/pelorix/history.sqlite, by default under
// ~/.local/state. The folder is made when missing.
std::string default_history_path();

}  // namespace pelorix::history
