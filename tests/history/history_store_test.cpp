// The history file: what is saved comes back after a restart, 24 hours and no more, nothing dated
// after now; a damaged, locked or read-only file gives an empty history and a reason; a full one
// stops the writing until there is room again; and two writers at once leave a sound file.
#include "history/history_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "history/history_writer.h"

namespace pelorix::history {
namespace {

namespace fs = std::filesystem;
constexpr Seconds t0 = 1'800'000'000;

bool holds_nothing(const History& history) {
  for (const quantity::Row& row : quantity::rows) {
    if (history.has(row.key)) return false;
  }
  return true;
}

class HistoryFile : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/pelorix-history-XXXXXX";
    folder_ = mkdtemp(name);
    path_ = (folder_ / "history.sqlite").string();
  }
  void TearDown() override {
    fs::permissions(folder_, fs::perms::owner_all);
    fs::remove_all(folder_);
  }

  // An hour of depths, one a second, rising a centimetre each.
  static History an_hour_of_depths() {
    History history;
    for (Seconds s = 0; s < 3600; ++s) history.add(Key::depth, 2 + s / 100.0, t0 + s);
    return history;
  }

  // Runs `sql` on the file as another program would, beside the store.
  void run(const std::string& sql) const {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_free(error);
    sqlite3_close(db);
  }

  // A row as something else may have left it: `bytes` long, of `value` where they hold floats.
  void put_row(Key key, Seconds minute, int bytes, float value) const {
    std::vector<float> values(static_cast<std::size_t>(bytes) / sizeof(float) + 1, value);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO history VALUES(?,?,?)", -1, &insert, nullptr);
    const std::string_view word = quantity::row(key).word;
    sqlite3_bind_text(insert, 1, word.data(), static_cast<int>(word.size()), SQLITE_STATIC);
    sqlite3_bind_int64(insert, 2, minute);
    sqlite3_bind_blob(insert, 3, values.data(), bytes, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE) << sqlite3_errmsg(db);
    sqlite3_finalize(insert);
    sqlite3_close(db);
  }

  // Depths for `count` minutes from `first` on, all without a value, as an earlier version wrote
  // them for the minutes a clock skipped.
  void put_empty_rows(Seconds first, int count) const {
    const std::vector<float> none(block_seconds, no_value);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO history VALUES('depth',?,?)", -1, &insert, nullptr);
    for (int i = 0; i < count; ++i) {
      sqlite3_bind_int64(insert, 1, first + i * block_seconds);
      sqlite3_bind_blob(insert, 2, none.data(), block_seconds * sizeof(float), SQLITE_STATIC);
      EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE) << sqlite3_errmsg(db);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    EXPECT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }

  std::int64_t rows(const std::string& where) const {
    sqlite3* db = nullptr;
    sqlite3_open(path_.c_str(), &db);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, ("SELECT count(*) FROM history WHERE " + where).c_str(), -1, &count,
                       nullptr);
    const std::int64_t n = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int64(count, 0) : -1;
    sqlite3_finalize(count);
    sqlite3_close(db);
    return n;
  }

  // Another program's table takes every page the store may have: writing a new page fails as
  // on a full disk, until the table goes and its pages are free to be used again.
  void take_the_room() const {
    run("CREATE TABLE filler(x); INSERT INTO filler VALUES(zeroblob(400000))");
  }
  void give_the_room_back() const { run("DROP TABLE filler"); }

  // What the SQLite library says of the file's structure: "ok" when sound.
  std::string integrity() const {
    sqlite3* db = nullptr;
    sqlite3_open(path_.c_str(), &db);
    std::string result = "no answer";
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* out, int, char** values, char**) {
          *static_cast<std::string*>(out) = values[0] ? values[0] : "";
          return 0;
        },
        &result, nullptr);
    sqlite3_close(db);
    return result;
  }

  fs::path folder_;
  std::string path_;
};

TEST_F(HistoryFile, ARestartShowsTheHistoryAsItWas) {
  History before = an_hour_of_depths();
  before.add(Key::apparent_wind_speed, 7.5, t0 + 1800);
  {
    HistoryStore store(path_);
    ASSERT_TRUE(store.is_open()) << store.fault();
    // Two batches, as the ten-second timer would write them.
    std::vector<Block> first = before.take_unsaved();
    ASSERT_TRUE(store.save(first, t0 + 3600));
    before.add(Key::depth, 9, t0 + 3600);
    ASSERT_TRUE(store.save(before.take_unsaved(), t0 + 3601));
  }
  HistoryStore store(path_);
  const History after = store.load(t0 + 3700);
  EXPECT_TRUE(store.fault().empty());
  for (Seconds s = 0; s <= 3600; ++s) {
    ASSERT_EQ(after.at(Key::depth, t0 + s), before.at(Key::depth, t0 + s)) << s;
  }
  EXPECT_FLOAT_EQ(after.at(Key::apparent_wind_speed, t0 + 1800), 7.5F);
  EXPECT_TRUE(std::isnan(after.at(Key::apparent_wind_speed, t0 + 1801)));
}

TEST_F(HistoryFile, OnlyTheLast24HoursAreKeptAndReadBack) {
  History history;
  history.add(Key::depth, 1, t0);
  history.add(Key::depth, 2, t0 + 2 * 3600);
  HistoryStore store(path_);
  ASSERT_TRUE(store.save(history.take_unsaved(), t0 + 2 * 3600));
  // A day after the second value the first is gone from the file as well as from what is read.
  History later;
  later.add(Key::depth, 3, t0 + 25 * 3600);
  ASSERT_TRUE(store.save(later.take_unsaved(), t0 + 25 * 3600 + 30));
  const History read = store.load(t0 + 25 * 3600 + 30);
  EXPECT_TRUE(std::isnan(read.at(Key::depth, t0)));
  EXPECT_EQ(read.at(Key::depth, t0 + 2 * 3600), 2);
  EXPECT_EQ(read.at(Key::depth, t0 + 25 * 3600), 3);

  sqlite3* db = nullptr;
  sqlite3_open(path_.c_str(), &db);
  sqlite3_stmt* count = nullptr;
  sqlite3_prepare_v2(db, "SELECT count(*) FROM history WHERE minute = ?", -1, &count, nullptr);
  sqlite3_bind_int64(count, 1, t0);
  ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(count, 0), 0) << "the minute of a day ago is pruned";
  sqlite3_finalize(count);
  sqlite3_close(db);
}

TEST_F(HistoryFile, ADamagedFileGivesAnEmptyHistoryAndAReason) {
  {
    HistoryStore store(path_);
    History history = an_hour_of_depths();
    ASSERT_TRUE(store.save(history.take_unsaved(), t0 + 3600));
  }
  // Overwrite the start of the file, header and first pages, as a failing card might.
  {
    std::fstream file(path_, std::ios::in | std::ios::out | std::ios::binary);
    const std::string junk(8192, '\x5a');
    file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  fs::remove(path_ + "-wal");
  fs::remove(path_ + "-shm");
  HistoryStore store(path_);
  EXPECT_TRUE(holds_nothing(store.load(t0 + 3600)));
  EXPECT_FALSE(store.fault().empty());
  EXPECT_FALSE(store.save(an_hour_of_depths().take_unsaved(), t0 + 3600));
}

TEST_F(HistoryFile, AFileOfAnotherKindIsNotTouched) {
  { std::ofstream(path_) << "these are the skipper's notes, not a database\n"; }
  const auto size = fs::file_size(path_);
  HistoryStore store(path_);
  EXPECT_TRUE(holds_nothing(store.load(t0)));
  EXPECT_NE(store.fault().find("not a database"), std::string::npos) << store.fault();
  EXPECT_FALSE(store.save(an_hour_of_depths().take_unsaved(), t0 + 3600));
  EXPECT_EQ(fs::file_size(path_), size);
}

TEST_F(HistoryFile, AFileLockedByAnotherProgramGivesAReasonWithinTheBusyTimeout) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "CREATE TABLE t(x); BEGIN EXCLUSIVE; INSERT INTO t VALUES(1)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Opening waits once for the busy timeout, not once for each step that meets the lock.
  const auto start = std::chrono::steady_clock::now();
  HistoryStore store(path_, {.busy_ms = 1500, .max_page_count = std::nullopt});
  EXPECT_TRUE(holds_nothing(store.load(t0)));
  EXPECT_NE(store.fault().find("locked"), std::string::npos) << store.fault();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2600));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
}

// The superuser writes to a read-only file all the same: as the superuser, the file is opened by
// a child process as the user "nobody". Answers whether the history read is empty, and the fault.
std::pair<bool, std::string> open_as_ordinary_user(const std::string& path, Seconds now) {
  const auto open = [&] {
    HistoryStore store(path);
    return std::pair{holds_nothing(store.load(now)), store.fault()};
  };
  if (geteuid() != 0) return open();
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {false, "no pipe"};
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    constexpr uid_t nobody = 65534;
    if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(1);
    const auto [empty, fault] = open();
    const std::string answer = (empty ? "empty\n" : "held\n") + fault;
    _exit(write(pipe_ends[1], answer.data(), answer.size()) == ssize_t(answer.size()) ? 0 : 1);
  }
  close(pipe_ends[1]);
  std::string answer;
  char buffer[512];
  for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, n);
  close(pipe_ends[0]);
  waitpid(child, nullptr, 0);
  const std::size_t line_end = answer.find('\n');
  if (line_end == std::string::npos) return {false, "no answer from the child"};
  return {answer.substr(0, line_end) == "empty", answer.substr(line_end + 1)};
}

// The reason says what happens, in words: not SQLite's "not an error" for a file it opened
// read-only without a fault.
TEST_F(HistoryFile, AReadOnlyFileGivesAnEmptyHistoryAndSaysWhatHappens) {
  {
    HistoryStore store(path_);
    ASSERT_TRUE(store.save(an_hour_of_depths().take_unsaved(), t0 + 3600));
  }
  using fs::perms;
  const perms read_only = perms::owner_read | perms::group_read | perms::others_read;
  fs::permissions(path_, read_only);
  fs::permissions(folder_, read_only | perms::owner_exec | perms::group_exec | perms::others_exec);
  const auto [empty, fault] = open_as_ordinary_user(path_, t0 + 3600);
  EXPECT_TRUE(empty);
  EXPECT_EQ(fault, path_ + " is read-only: the graphs show this run only, and it is not saved");
}

TEST_F(HistoryFile, AFileNobodyMayWriteGivesAReason) {
  // Nobody writes to /proc/version, not even the superuser.
  HistoryStore store("/proc/version");
  EXPECT_FALSE(store.is_open());
  EXPECT_NE(store.fault().find("/proc/version"), std::string::npos) << store.fault();
  EXPECT_TRUE(holds_nothing(store.load(t0)));
  EXPECT_FALSE(store.save(an_hour_of_depths().take_unsaved(), t0 + 3600));
}

// A file that may not grow past the pages it has stands for a full disk: SQLite answers both
// alike. The store stays open, and the same batch goes in once there is room.
TEST_F(HistoryFile, AFullDiskStopsTheWritingUntilThereIsRoomAgain) {
  HistoryStore(path_).is_open();  // makes the file
  take_the_room();
  HistoryStore store(path_, {.busy_ms = 200, .max_page_count = 8});
  ASSERT_TRUE(store.is_open()) << store.fault();
  const std::vector<Block> hour = an_hour_of_depths().take_unsaved();
  EXPECT_FALSE(store.save(hour, t0 + 3600));
  EXPECT_NE(store.fault().find("full"), std::string::npos) << store.fault();
  EXPECT_TRUE(store.is_open());
  EXPECT_EQ(integrity(), "ok");
  EXPECT_FALSE(store.save(hour, t0 + 3600)) << "still full";

  give_the_room_back();
  ASSERT_TRUE(store.save(hour, t0 + 3600)) << store.fault();
  EXPECT_EQ(store.fault(), "");
  const History read = store.load(t0 + 3600);
  EXPECT_FLOAT_EQ(read.at(Key::depth, t0), 2.0F);
  EXPECT_FLOAT_EQ(read.at(Key::depth, t0 + 3599), 2 + 3599 / 100.0F);
  EXPECT_EQ(integrity(), "ok");
}

// The same with the system refusing the write, as it does on a full disk: a file size limit lets
// the write-ahead log grow no further. SQLite says "disk I/O error" here instead of "full".
TEST_F(HistoryFile, AWriteTheSystemRefusesGoesInOnceTheFileMayGrow) {
  HistoryStore store(path_);
  ASSERT_TRUE(store.is_open()) << store.fault();
  History history;
  for (Seconds s = 0; s < kept_seconds; ++s) history.add(Key::depth, 2 + s / 1000.0, t0 + s);
  const std::vector<Block> day = history.take_unsaved();
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto signal_before = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool saved = store.save(day, t0 + kept_seconds);
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, signal_before);
  EXPECT_FALSE(saved);
  EXPECT_FALSE(store.fault().empty());
  EXPECT_TRUE(store.is_open());

  ASSERT_TRUE(store.save(day, t0 + kept_seconds)) << store.fault();
  const History read = store.load(t0 + kept_seconds);
  EXPECT_FLOAT_EQ(read.at(Key::depth, t0 + 1), 2.001F);
  EXPECT_FLOAT_EQ(read.at(Key::depth, t0 + kept_seconds - 1), 2 + (kept_seconds - 1) / 1000.0F);
  EXPECT_EQ(integrity(), "ok");
}

// A row of another length than a minute of values, or not on a minute, was not written by this
// program: it is skipped, never read past its end, and the rows beside it are read.
TEST_F(HistoryFile, ARowOfAnotherLengthIsSkippedAndTheRowsBesideItAreRead) {
  HistoryStore(path_).is_open();  // makes the file
  constexpr int minute_bytes = block_seconds * sizeof(float);
  put_row(Key::depth, t0 + 60, minute_bytes, 4.0F);
  const struct {
    const char* legend;
    int bytes;
    Seconds minute;
  } cases[] = {
      {"four values", 16, t0},
      {"a value short", minute_bytes - 4, t0},
      {"a byte short", minute_bytes - 1, t0},
      {"a value long", minute_bytes + 4, t0},
      {"empty", 0, t0},
      {"a minute's values, but not on a minute", minute_bytes, t0 + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.legend);
    run("DELETE FROM history WHERE minute < " + std::to_string(t0 + 60));
    put_row(Key::depth, c.minute, c.bytes, 6.5F);
    HistoryStore store(path_);
    const History read = store.load(t0 + 120);
    for (Seconds s = t0; s < t0 + 60; ++s) {
      ASSERT_TRUE(std::isnan(read.at(Key::depth, s))) << s - t0;
    }
    EXPECT_EQ(read.at(Key::depth, t0 + 60), 4.0F);
    EXPECT_EQ(store.fault(), "");
  }
}

// Rows dated after now: the clock was ahead when they were saved, or is behind now. Those with
// values are left out of what is read, counted and kept for a start with the clock right; an
// empty one, as an earlier version wrote for every minute a clock skipped, is deleted. The day
// before now reads back as it was, without the seconds after now in the minute of now.
TEST_F(HistoryFile, RowsDatedAfterNowAreLeftOutAndTheEmptyOnesDeleted) {
  const Seconds now = t0 + 3600 + 30;
  {
    HistoryStore store(path_);
    ASSERT_TRUE(store.save(an_hour_of_depths().take_unsaved(), t0 + 3600));
  }
  constexpr int minute_bytes = block_seconds * sizeof(float);
  const Seconds year = 365 * kept_seconds;
  put_row(Key::depth, t0 + 3600, minute_bytes, 9.0F);
  put_row(Key::depth, t0 + year, minute_bytes, 9.0F);
  put_row(Key::apparent_wind_speed, t0 + 3660, minute_bytes, 9.0F);
  put_row(Key::depth, t0 + 7200, minute_bytes, no_value);

  HistoryStore store(path_);
  const HistoryStore::Ahead ahead = store.sort_out_ahead(now);
  EXPECT_EQ(ahead.kept, 2);
  EXPECT_EQ(ahead.latest, t0 + year);
  EXPECT_EQ(ahead.empty, 1);
  EXPECT_EQ(rows("minute > " + std::to_string(now)), 2);
  EXPECT_EQ(store.sort_out_ahead(now).empty, 0);

  History read = store.load(now);
  EXPECT_FLOAT_EQ(read.at(Key::depth, t0 + 3599), 2 + 3599 / 100.0F);
  EXPECT_EQ(read.at(Key::depth, now), 9.0F);
  EXPECT_FALSE(read.has(Key::apparent_wind_speed));
  // The ring ends at now: a reading a second later is the newest, nothing after it is.
  read.add(Key::depth, 1, now + 1);
  EXPECT_TRUE(std::isnan(read.at(Key::depth, now + 2))) << "a second after now was read";
  EXPECT_EQ(store.fault(), "");
}

// An earlier version wrote a year of empty minutes ahead of a clock that had been ahead: deleted,
// they leave a file of free pages, which gives back the room.
TEST_F(HistoryFile, AFileMostlyOfEmptyRowsAheadShrinksOnceTheyAreDeleted) {
  const Seconds now = t0 + 3600;
  {
    HistoryStore store(path_);
    ASSERT_TRUE(store.save(an_hour_of_depths().take_unsaved(), now));
  }
  put_empty_rows(now + 60, 20000);
  const auto bloated = fs::file_size(path_);
  ASSERT_GT(bloated, 4'000'000U);
  {
    HistoryStore store(path_);
    EXPECT_EQ(store.sort_out_ahead(now).empty, 20000);
    EXPECT_FLOAT_EQ(store.load(now).at(Key::depth, t0 + 3599), 2 + 3599 / 100.0F);
  }
  EXPECT_LT(fs::file_size(path_), 256U * 1024);
  EXPECT_EQ(integrity(), "ok");
}

// A batch the full disk refused goes again with the next, and the monitor hears when the writing
// stopped and when it resumed, once each: nothing handed over meanwhile is lost.
TEST_F(HistoryFile, TheWriterTellsWhenTheWritingStoppedAndResumedAndLosesNothing) {
  HistoryStore(path_).is_open();  // makes the file
  take_the_room();
  std::vector<Notice> told;
  HistoryWriter writer(
      path_, {.busy_ms = 200, .max_page_count = 8}, t0, {}, [](std::unique_ptr<History>, bool) {},
      [&](const Notice& notice) { told.push_back(notice); });
  History history;
  for (Seconds s = 0; s < 1800; ++s) history.add(Key::depth, s / 100.0, t0 + s);
  writer.save(history.take_unsaved(), t0 + 1800);
  for (Seconds s = 1800; s < 3600; ++s) history.add(Key::depth, s / 100.0, t0 + s);
  writer.save(history.take_unsaved(), t0 + 3600);
  writer.drain();
  ASSERT_EQ(told.size(), 1U);
  EXPECT_EQ(told[0].kind, Notice::Kind::stopped);
  EXPECT_EQ(told[0].at, t0 + 1800);
  EXPECT_NE(told[0].why.find("full"), std::string::npos) << told[0].why;

  give_the_room_back();
  writer.save({}, t0 + 3610);
  writer.drain();
  ASSERT_EQ(told.size(), 2U);
  EXPECT_EQ(told[1].kind, Notice::Kind::resumed);
  EXPECT_EQ(told[1].at, t0 + 3610);
  const History read = HistoryStore(path_).load(t0 + 3610);
  for (Seconds s = 0; s < 3600; ++s) {
    ASSERT_FLOAT_EQ(read.at(Key::depth, t0 + s), s / 100.0F) << s;
  }
}

TEST_F(HistoryFile, TwoWritersAtOnceLeaveASoundFileWithBothHistories) {
  auto write = [this](Key key, int batches) {
    HistoryStore store(path_);
    History history;
    for (int b = 0; b < batches; ++b) {
      for (Seconds s = 0; s < 10; ++s) history.add(key, b + s / 10.0, t0 + b * 10 + s);
      EXPECT_TRUE(store.save(history.take_unsaved(), t0 + b * 10 + 10)) << store.fault();
    }
  };
  std::thread first(write, Key::depth, 200);
  std::thread second(write, Key::apparent_wind_speed, 200);
  first.join();
  second.join();
  EXPECT_EQ(integrity(), "ok");
  HistoryStore store(path_);
  const History read = store.load(t0 + 2000);
  EXPECT_FLOAT_EQ(read.at(Key::depth, t0 + 1999), 199.9F);
  EXPECT_FLOAT_EQ(read.at(Key::apparent_wind_speed, t0 + 1999), 199.9F);
}

// Two programs started together both make the new file theirs: the one that switches it to WAL
// second waits for the first, as it does for a write, instead of being told "locked".
TEST_F(HistoryFile, TwoProgramsOpeningANewFileTogetherBothKeepIt) {
  for (int round = 0; round < 40; ++round) {
    const std::string path = (folder_ / ("new-" + std::to_string(round) + ".sqlite")).string();
    std::atomic<int> ready = 0;
    auto open = [&](std::string& fault) {
      ++ready;
      while (ready < 2) std::this_thread::yield();
      HistoryStore store(path);
      fault = store.fault();
    };
    std::string first_fault, second_fault;
    std::thread first(open, std::ref(first_fault));
    std::thread second(open, std::ref(second_fault));
    first.join();
    second.join();
    ASSERT_EQ(first_fault + second_fault, "") << "round " << round;
  }
}

TEST_F(HistoryFile, TheWriterReadsBackOnItsThreadAndWritesWhatItWasHandedBeforeItEnds) {
  History history = an_hour_of_depths();
  int calls = 0;
  {
    HistoryWriter writer(
        path_, {}, t0, {},
        [&](std::unique_ptr<History> kept, bool) {
          ++calls;
          EXPECT_FALSE(kept->has(Key::depth));
        },
        [](const Notice& notice) { ADD_FAILURE() << notice.why; });
    writer.save(history.take_unsaved(), t0 + 3600);
  }  // ends without a drain: the batch is written all the same
  EXPECT_EQ(calls, 2);
  // The hour comes back as a history of its own, built on the writer's thread.
  History loaded;
  HistoryWriter writer(
      path_, {}, t0 + 3600, {},
      [&](std::unique_ptr<History> kept, bool) { loaded.take_in(std::move(*kept)); },
      [](const Notice& notice) { ADD_FAILURE() << notice.why; });
  writer.drain();
  EXPECT_FLOAT_EQ(loaded.at(Key::depth, t0), 2.0F);
  EXPECT_FLOAT_EQ(loaded.at(Key::depth, t0 + 3599), 2 + 3599 / 100.0F);
  EXPECT_TRUE(std::isnan(loaded.at(Key::depth, t0 + 3600)));
}

// The graphs on the face wait only for their own quantities: those come in the first hand-over,
// every other quantity in the second, and each quantity comes once.
TEST_F(HistoryFile, TheWriterHandsOverTheQuantitiesAskedForFirstThenTheRest) {
  History history = an_hour_of_depths();
  for (Seconds s = 0; s < 3600; s += 7) {
    history.add(Key::apparent_wind_speed, 5, t0 + s);
    history.add(Key::speed_over_ground, 3, t0 + s);
  }
  ASSERT_TRUE(HistoryStore(path_).save(history.take_unsaved(), t0 + 3600));

  std::vector<std::pair<std::vector<Key>, bool>> handed;
  HistoryWriter writer(
      path_, {}, t0 + 3600, {Key::speed_over_ground, Key::depth},
      [&](std::unique_ptr<History> kept, bool whole_day) {
        std::vector<Key> keys;
        for (const quantity::Row& row : quantity::rows) {
          if (kept->has(row.key)) keys.push_back(row.key);
        }
        handed.emplace_back(keys, whole_day);
      },
      [](const Notice& notice) { ADD_FAILURE() << notice.why; });
  writer.drain();
  ASSERT_EQ(handed.size(), 2U);
  EXPECT_EQ(handed[0].first, (std::vector<Key>{Key::depth, Key::speed_over_ground}));
  EXPECT_FALSE(handed[0].second);
  EXPECT_EQ(handed[1].first, std::vector<Key>{Key::apparent_wind_speed});
  EXPECT_TRUE(handed[1].second);
}

TEST_F(HistoryFile, TheWriterTellsAFaultOnce) {
  { std::ofstream(path_) << "not a database"; }
  std::vector<Notice> told;
  HistoryWriter writer(
      path_, {}, t0, {Key::depth}, [](std::unique_ptr<History>, bool) {},
      [&](const Notice& notice) { told.push_back(notice); });
  writer.save(an_hour_of_depths().take_unsaved(), t0 + 3600);
  writer.save(an_hour_of_depths().take_unsaved(), t0 + 3600);
  writer.drain();
  ASSERT_EQ(told.size(), 1U);
  EXPECT_EQ(told[0].kind, Notice::Kind::not_kept);
  EXPECT_NE(told[0].why.find("not a database"), std::string::npos) << told[0].why;
}

TEST(HistoryPath, FollowsXdgStateHomeAndFallsBackToTheHomeFolder) {
  char name[] = "/tmp/pelorix-state-XXXXXX";
  const fs::path state = mkdtemp(name);
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  EXPECT_EQ(default_history_path(), (state / "pelorix" / "history.sqlite").string());
  EXPECT_TRUE(fs::is_directory(state / "pelorix"));
  unsetenv("XDG_STATE_HOME");
  setenv("HOME", state.c_str(), 1);
  EXPECT_EQ(default_history_path(),
            (state / ".local" / "state" / "pelorix" / "history.sqlite").string());
  fs::remove_all(state);
}

}  // namespace
}  // namespace pelorix::history
