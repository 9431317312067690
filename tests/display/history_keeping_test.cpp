// The window's history with its file, on a clock the test sets: rows a year ahead in the file, a
// clock set back or jumping ahead while running, and a disk full for a while. What it comes to is
// what the graphs draw, what the file holds and what the data monitor says.
#include "display/history_keeping.h"

#include <sqlite3.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QtTest>
#include <array>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "history/history_store.h"
#include "model/boat_state.h"

using namespace pelorix;
using history::Seconds;
using quantity::Key;

namespace {

constexpr Seconds t0 = 1'800'000'000;  // 2027-01-15 08:00:00 UTC, a whole minute
constexpr Seconds day = 24 * 3600;

// The clock the history keeping reads: the test moves it.
struct ManualClock {
  Seconds now = t0;
  HistoryKeeping::Clock function() {
    return [this] { return now; };
  }
};

void record_depth(HistoryKeeping& keeping, double metres) {
  model::BoatState state;
  state.put_derived(Key::depth, metres, 10);
  keeping.record(state, {Key::depth});
}

// A reading every second for `seconds`, from the clock's now on; the clock ends on the last.
void record_depths(HistoryKeeping& keeping, ManualClock& clock, Seconds seconds, double metres) {
  for (Seconds s = 0; s < seconds; ++s) {
    if (s > 0) ++clock.now;
    record_depth(keeping, metres);
  }
}

void run_sql(const QString& path, const std::string& sql) {
  sqlite3* db = nullptr;
  QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
  char* error = nullptr;
  const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  const QString why = QString::fromUtf8(error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
  QVERIFY2(result == SQLITE_OK, qPrintable(why));
}

std::int64_t rows_after(const QString& path, Seconds now) {
  sqlite3* db = nullptr;
  sqlite3_open(path.toUtf8().constData(), &db);
  sqlite3_stmt* count = nullptr;
  sqlite3_prepare_v2(db, "SELECT count(*) FROM history WHERE minute > ?", -1, &count, nullptr);
  sqlite3_bind_int64(count, 1, now);
  const std::int64_t n = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int64(count, 0) : -1;
  sqlite3_finalize(count);
  sqlite3_close(db);
  return n;
}

// The bytes the file and its write-ahead log take.
std::uintmax_t bytes_on_disk(const QString& path) {
  namespace fs = std::filesystem;
  std::error_code no_wal;
  const std::uintmax_t wal = fs::file_size(path.toStdString() + "-wal", no_wal);
  return fs::file_size(path.toStdString()) + (no_wal ? 0 : wal);
}

// Standard error, caught into a file for as long as it lives.
class CaughtStderr {
 public:
  CaughtStderr() : file_(std::tmpfile()), saved_(dup(STDERR_FILENO)) {
    std::fflush(stderr);
    dup2(fileno(file_), STDERR_FILENO);
  }
  ~CaughtStderr() {
    release();
    std::fclose(file_);
  }
  QString text() {
    release();
    std::rewind(file_);
    QByteArray bytes;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file_)) {
      bytes.append(buffer, static_cast<qsizetype>(n));
    }
    return QString::fromUtf8(bytes);
  }

 private:
  void release() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }
  std::FILE* file_;
  int saved_;
};

}  // namespace

class HistoryKeepingTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanup();
  void a_row_a_year_ahead_is_left_out_and_the_graphs_show_the_live_run();
  void a_clock_set_back_starts_a_new_stretch_data();
  void a_clock_set_back_starts_a_new_stretch();
  void a_clock_jumping_ahead_writes_only_the_minutes_read();
  void saving_stopped_by_a_full_disk_resumes_and_says_when();

 private:
  QTemporaryDir dir_;
  QString path() const { return dir_.filePath(QStringLiteral("history.sqlite")); }
};

void HistoryKeepingTest::initTestCase() {
  // The notes give local times; the expected ones are written in UTC.
  qputenv("TZ", "UTC");
  tzset();
  QVERIFY(dir_.isValid());
}

void HistoryKeepingTest::cleanup() {
  for (const char* end : {"", "-wal", "-shm"}) QFile::remove(path() + QLatin1String(end));
}

// A clock that was once a year ahead left a row in the file; the next start leaves it out and says
// so, and the run's readings go into the graphs and into the file, which stays small.
void HistoryKeepingTest::a_row_a_year_ahead_is_left_out_and_the_graphs_show_the_live_run() {
  {
    history::HistoryStore store(path().toStdString());
    history::History kept;
    for (Seconds s = t0 - 10 * 3600; s < t0 - 60; ++s) kept.add(Key::depth, 3, s);
    QVERIFY(store.save(kept.take_unsaved(), t0 - 60));
  }
  run_sql(path(), "INSERT INTO history VALUES('depth', " + std::to_string(t0 + 365 * day) +
                      ", zeroblob(240))");
  ManualClock clock;
  CaughtStderr caught;
  {
    HistoryKeeping keeping(path().toStdString(), {}, clock.function(), {Key::depth});
    record_depth(keeping, 12.3);  // the first readings come before the file is read in
    QTRY_VERIFY(keeping.whole_day_in());
    record_depths(keeping, clock, 180, 12.3);
    keeping.save();
    keeping.wait_for_writer();

    QCOMPARE(keeping.history().at(Key::depth, clock.now), 12.3F);
    std::array<history::Column, 2> columns;
    keeping.history().columns(Key::depth, t0 - 3600, 3600, columns);
    QCOMPARE(columns[0].mean, 3.0F);
    QCOMPARE(columns[1].mean, 12.3F);
    QTRY_COMPARE(keeping.notes(),
                 QStringLiteral("History: a minute of values dated 365 days after now left out, "
                                "and kept in the file (the clock is behind them, or was ahead "
                                "when they were saved)"));
  }
  QVERIFY2(caught.text().contains(
               QStringLiteral("pelorix: History: a minute of values dated 365 days after now")),
           qPrintable(caught.text()));
  QCOMPARE(rows_after(path(), t0 + 180), 1);
  QVERIFY2(bytes_on_disk(path()) < 1'000'000, qPrintable(QString::number(bytes_on_disk(path()))));
}

void HistoryKeepingTest::a_clock_set_back_starts_a_new_stretch_data() {
  QTest::addColumn<Seconds>("back");
  QTest::addColumn<QString>("told");
  QTest::newRow("two days") << Seconds{2 * day} << QStringLiteral("2 days, to 2027-01-13 08:10:00");
  QTest::newRow("two hours") << Seconds{2 * 3600} << QStringLiteral("2 h, to 2027-01-15 06:10:00");
}

// Set back while running, the clock stands before what was recorded: the readings after it go
// into the graphs and the file all the same, and the monitor says how far it went back. A start
// at that clock shows them, and leaves out what was saved ahead of it.
void HistoryKeepingTest::a_clock_set_back_starts_a_new_stretch() {
  QFETCH(Seconds, back);
  QFETCH(QString, told);
  ManualClock clock;
  {
    HistoryKeeping keeping(path().toStdString(), {}, clock.function(), {Key::depth});
    QTRY_VERIFY(keeping.whole_day_in());
    record_depths(keeping, clock, 600, 5);
    keeping.save();
    record_depths(keeping, clock, 5, 6);  // not yet saved
    clock.now = t0 + 600 - back;
    record_depths(keeping, clock, 120, 9);
    QCOMPARE(keeping.history().at(Key::depth, clock.now), 9.0F);
    QCOMPARE(keeping.notes(), QStringLiteral("History: the clock went back ") + told +
                                  QStringLiteral("; the graphs start again from there, without "
                                                 "what was recorded after it"));
  }
  HistoryKeeping restarted(path().toStdString(), {}, clock.function(), {Key::depth});
  QTRY_VERIFY(restarted.whole_day_in());
  QCOMPARE(restarted.history().at(Key::depth, clock.now), 9.0F);
  QCOMPARE(restarted.history().at(Key::depth, clock.now - 119), 9.0F);
  QTRY_VERIFY2(restarted.notes().startsWith(QStringLiteral("History: 10 minutes of values dated up "
                                                           "to ")),
               qPrintable(restarted.notes()));
}

// A clock put right from a year behind, a few seconds after the start (a computer without a
// clock of its own, until the GPS or the network sets it): the save writes the minutes that were
// read, not the year between.
void HistoryKeepingTest::a_clock_jumping_ahead_writes_only_the_minutes_read() {
  ManualClock clock;
  {
    HistoryKeeping keeping(path().toStdString(), {}, clock.function(), {Key::depth});
    QTRY_VERIFY(keeping.whole_day_in());
    record_depths(keeping, clock, 5, 4);
    clock.now += 365 * day;
    record_depths(keeping, clock, 5, 4.5);
    keeping.save();
    keeping.wait_for_writer();
    QCOMPARE(keeping.history().at(Key::depth, clock.now), 4.5F);
    QCOMPARE(keeping.notes(), QString());
  }
  QVERIFY2(bytes_on_disk(path()) < 1'000'000, qPrintable(QString::number(bytes_on_disk(path()))));
}

// Another program's table takes every page the file may have, as a full disk would; it goes ten
// seconds later. The next save writes what the failed one held, and the monitor says when the
// saving stopped and when it resumed.
void HistoryKeepingTest::saving_stopped_by_a_full_disk_resumes_and_says_when() {
  history::HistoryStore(path().toStdString()).is_open();  // makes the file
  run_sql(path(), "CREATE TABLE filler(x); INSERT INTO filler VALUES(zeroblob(400000))");
  ManualClock clock;
  {
    HistoryKeeping keeping(path().toStdString(), {.busy_ms = 200, .max_page_count = 8},
                           clock.function(), {Key::depth});
    QTRY_VERIFY(keeping.whole_day_in());
    record_depths(keeping, clock, 3600, 5);
    keeping.save();
    keeping.wait_for_writer();
    QTRY_VERIFY2(keeping.notes().startsWith(
                     QStringLiteral("History saving stopped at 2027-01-15 08:59:59: ")),
                 qPrintable(keeping.notes()));
    QVERIFY2(keeping.notes().contains(QStringLiteral("full")), qPrintable(keeping.notes()));

    run_sql(path(), "DROP TABLE filler");
    clock.now += 10;
    keeping.save();
    keeping.wait_for_writer();
    QTRY_COMPARE(keeping.notes(), QStringLiteral("History saving stopped at 2027-01-15 08:59:59 "
                                                 "and resumed at 2027-01-15 09:00:09"));
  }
  history::HistoryStore store(path().toStdString());
  const history::History read = store.load(clock.now);
  for (Seconds s = t0; s < t0 + 3600; ++s) QCOMPARE(read.at(Key::depth, s), 5.0F);
}

QTEST_MAIN(HistoryKeepingTest)
#include "history_keeping_test.moc"
