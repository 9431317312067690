// One row per quantity and minute keeps a full day at 1,440 rows a quantity, so that reading it
// back at start-up costs milliseconds, not the seconds that a row per value would.
#include "history/history_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

namespace pelorix::history {

namespace {

constexpr const char* schema =
    "CREATE TABLE IF NOT EXISTS history("
    " quantity TEXT NOT NULL,"   // the quantity's word, stable between versions
    " minute INTEGER NOT NULL,"  // its first second since 1970
    " seconds BLOB NOT NULL,"    // 60 floats in this machine's order, NaN for no value
    " PRIMARY KEY(quantity, minute)) WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS history_by_minute ON history(minute);";

constexpr int blob_bytes = block_seconds * sizeof(float);

// A prepared statement that finalizes itself.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return stmt_; }
  explicit operator bool() const { return stmt_ != nullptr; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

HistoryStore::HistoryStore(const std::string& path, Options options) : path_(path) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    fail("cannot open it");
    return;
  }
  sqlite3_busy_timeout(db_, options.busy_ms);
  if (sqlite3_db_readonly(db_, "main") == 1) {
    fault_ = path_ + " is read-only: the graphs show this run only, and it is not saved";
    close();
    return;
  }
  // WAL lets a second Pelorix read while this one writes; NORMAL syncs at checkpoints only, so a
  // batch costs no wait on a slow card. A crash loses at most the last batches, never the file.
  if (!switch_to_wal(options.busy_ms) || !run("PRAGMA synchronous=NORMAL") || !run(schema)) return;
  if (options.max_page_count) {
    run(("PRAGMA max_page_count=" + std::to_string(*options.max_page_count)).c_str());
  }
}

HistoryStore::~HistoryStore() {
  close();
}

void HistoryStore::close() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

// The reason names the file, as the data monitor shows it alone, and SQLite's own words when it
// has any to add.
bool HistoryStore::fail(const std::string& what) {
  std::string reason = path_ + ": " + what;
  if (db_ && sqlite3_errcode(db_) != SQLITE_OK) {
    reason += ": ";
    reason += sqlite3_errmsg(db_);
  }
  fault_ = reason;
  close();
  return false;
}

// Switching a new file to WAL turns a read lock into a write lock within one statement. SQLite
// answers "locked" at once there instead of calling the busy handler, as waiting could deadlock;
// so two programs that open the same new file together would lose the history of one. Trying
// again is what the busy handler would have done; each try waits only for what is left of the
// busy timeout, so that a file another program holds is given up on within it, as elsewhere.
bool HistoryStore::switch_to_wal(int busy_ms) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point give_up = Clock::now() + std::chrono::milliseconds(busy_ms);
  int result = SQLITE_BUSY;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(give_up - Clock::now());
    sqlite3_busy_timeout(db_, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    result = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if ((result & 0xff) != SQLITE_BUSY || Clock::now() >= give_up) break;
    sqlite3_sleep(5);
  }
  sqlite3_busy_timeout(db_, busy_ms);
  if (result == SQLITE_OK) return true;
  fault_ = path_ + ": " + sqlite3_errmsg(db_);
  close();
  return false;
}

bool HistoryStore::run(const char* sql) {
  if (!db_) return false;
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
  fault_ = path_ + ": " + (error ? error : "failed");
  sqlite3_free(error);
  close();
  return false;
}

HistoryStore::Ahead HistoryStore::sort_out_ahead(Seconds now) {
  if (!db_) return {};
  const std::int64_t empty = delete_empty_ahead(now);
  if (empty > 0) give_back_room();
  Ahead ahead = count_ahead(now);
  ahead.empty = empty;
  return ahead;
}

// A minute without a value, as an earlier version wrote it: 60 times the float no_value, bit for
// bit. A delete that fails (a full disk) leaves the rows where they are; they are not read.
std::int64_t HistoryStore::delete_empty_ahead(Seconds now) {
  Block empty{};
  empty.values.fill(no_value);
  Statement drop(db_, "DELETE FROM history WHERE minute > ? AND seconds = ?");
  sqlite3_bind_int64(drop.get(), 1, now);
  sqlite3_bind_blob(drop.get(), 2, empty.values.data(), blob_bytes, SQLITE_STATIC);
  if (!drop || sqlite3_step(drop.get()) != SQLITE_DONE) return 0;
  return sqlite3_changes(db_);
}

HistoryStore::Ahead HistoryStore::count_ahead(Seconds now) {
  Statement count(db_, "SELECT count(*), max(minute) FROM history WHERE minute > ?");
  sqlite3_bind_int64(count.get(), 1, now);
  if (!count || sqlite3_step(count.get()) != SQLITE_ROW) return {};
  return {.kept = sqlite3_column_int64(count.get(), 0),
          .latest = sqlite3_column_int64(count.get(), 1),
          .empty = 0};
}

// A year of empty minutes written while the clock was ahead leaves a file of 160 MB that holds a
// day's rows once they are deleted; their pages would stay on the card for good. A file whose
// pages are mostly free is copied afresh, which costs the rows it still holds. A failure leaves it
// as it was. No statement may be open meanwhile, or SQLite refuses.
void HistoryStore::give_back_room() {
  const auto pragma = [this](const char* sql) {
    Statement get(db_, sql);
    return get && sqlite3_step(get.get()) == SQLITE_ROW ? sqlite3_column_int64(get.get(), 0) : 0;
  };
  constexpr std::int64_t worth_it = 256;  // pages: a megabyte at SQLite's page size
  const std::int64_t free_pages = pragma("PRAGMA freelist_count");
  if (free_pages < worth_it || free_pages * 2 < pragma("PRAGMA page_count")) return;
  sqlite3_exec(db_, "VACUUM", nullptr, nullptr, nullptr);
}

// Each quantity's rows are one range of the table's own order (quantity, then minute), read
// front to back: through the index by minute each row would be a look-up of its own, about three
// times slower on a full day. Each row goes into the history at once, so that a day's 16 MB of
// values is never held twice.
History HistoryStore::load(Seconds now, std::span<const Key> keys) {
  History history;
  if (!db_) return history;
  Statement select(db_,
                   "SELECT minute, seconds FROM history"
                   " WHERE quantity = ? AND minute > ? AND minute <= ?");
  if (!select) {
    fail("cannot read it");
    return {};
  }
  for (const Key key : keys) {
    if (!read_rows(select.get(), key, now, history)) {
      fail("cannot read it");
      return {};
    }
  }
  return history;
}

History HistoryStore::load(Seconds now) {
  std::vector<Key> keys;
  for (const quantity::Row& row : quantity::rows) {
    if (has_history(row.key)) keys.push_back(row.key);
  }
  return load(now, keys);
}

bool HistoryStore::read_rows(sqlite3_stmt* select, Key key, Seconds now, History& into) {
  const std::string_view word = quantity::row(key).word;
  sqlite3_reset(select);
  sqlite3_bind_text(select, 1, word.data(), static_cast<int>(word.size()), SQLITE_STATIC);
  sqlite3_bind_int64(select, 2, now - kept_seconds - block_seconds);
  sqlite3_bind_int64(select, 3, now);
  int step;
  while ((step = sqlite3_step(select)) == SQLITE_ROW) {
    const Seconds minute = sqlite3_column_int64(select, 0);
    // The blob first, then its length, the order SQLite documents as safe: the length is then
    // that of the bytes pointed at. A row of another length is not ours to read: it is skipped.
    const void* seconds = sqlite3_column_blob(select, 1);
    if (!seconds || sqlite3_column_bytes(select, 1) != blob_bytes) continue;
    if (minute != block_start(minute)) continue;
    Block b{key, minute, {}};
    std::memcpy(b.values.data(), seconds, blob_bytes);
    // The minute of `now` may hold seconds after it, written before the clock went back.
    for (Seconds i = std::max<Seconds>(now - minute + 1, 0); i < block_seconds; ++i) {
      b.values[static_cast<std::size_t>(i)] = no_value;
    }
    into.put(b);
  }
  return step == SQLITE_DONE;
}

bool HistoryStore::save(const std::vector<Block>& blocks, Seconds now) {
  if (!db_) return false;
  if (write(blocks, now)) {
    fault_.clear();
    return true;
  }
  fault_ = path_ + ": cannot write: " + sqlite3_errmsg(db_);
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

bool HistoryStore::write(const std::vector<Block>& blocks, Seconds now) {
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  Statement upsert(db_, "INSERT OR REPLACE INTO history(quantity, minute, seconds) VALUES(?,?,?)");
  Statement prune(db_, "DELETE FROM history WHERE minute <= ?");
  bool ok = upsert && prune;
  for (const Block& b : blocks) {
    if (!ok) break;
    const std::string_view word = quantity::row(b.key).word;
    sqlite3_bind_text(upsert.get(), 1, word.data(), static_cast<int>(word.size()), SQLITE_STATIC);
    sqlite3_bind_int64(upsert.get(), 2, b.start);
    sqlite3_bind_blob(upsert.get(), 3, b.values.data(), blob_bytes, SQLITE_STATIC);
    ok = sqlite3_step(upsert.get()) == SQLITE_DONE;
    sqlite3_reset(upsert.get());
  }
  if (ok) {
    sqlite3_bind_int64(prune.get(), 1, now - kept_seconds - block_seconds);
    ok = sqlite3_step(prune.get()) == SQLITE_DONE;
  }
  return ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string default_history_path() {
  namespace fs = std::filesystem;
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  fs::path folder = state && *state ? fs::path(state)
                    : home          ? fs::path(home) / ".local" / "state"
                                    : fs::temp_directory_path();
  folder /= "pelorix";
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  return (folder / "history.sqlite").string();
}

}  // namespace pelorix::history
