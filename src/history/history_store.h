// The history kept between runs: an SQLite file with a row per quantity and minute. Every fault
// (a damaged, locked, read-only or full file) ends in fault() and an empty or unsaved history,
// never in an exception or a wait longer than the busy timeout. Plain C++ over libsqlite3; it
// blocks, so the program calls it from its own thread (history/history_writer.h).
#pragma once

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

  // The 24 hours before `now` of the quantities `keys`, put into a history of their own as each
  // row is read; an empty history after a fault.
  History load(Seconds now, std::span<const Key> keys);
  // The same for every quantity that has a history.
  History load(Seconds now);
  // Writes the blocks in one transaction and drops rows older than 24 hours before `now`. False
  // after a fault, with nothing of this batch written.
  bool save(const std::vector<Block>& blocks, Seconds now);

  bool is_open() const { return db_ != nullptr; }
  // Why the history is not kept, for the data monitor; empty while it is.
  const std::string& fault() const { return fault_; }

 private:
  bool run(const char* sql);
  bool switch_to_wal(int busy_ms);
  // Puts the rows of `key` kept in the day before `now` into `into`; false on a read fault.
  static bool read_rows(sqlite3_stmt* select, Key key, Seconds now, History& into);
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
