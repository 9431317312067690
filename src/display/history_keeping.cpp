// The writer's callbacks come on its thread; they reach the window's thread as queued calls on
// this object, so that a call that arrives after the end is dropped with it. The day read back
// comes as finished rings: the window's thread only swaps them in.
#include "display/history_keeping.h"

#include <QDateTime>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <cstdio>

#include "history/history_writer.h"

namespace pelorix {

namespace {

// At most this often a batch is written: a card in a boat's computer wears with every write.
constexpr int save_interval_ms = 10'000;
// A clock put back by a minute or less is not told: the seconds it drops are too few to matter.
constexpr history::Seconds told_step_back = 60;

// A span of time in the unit that reads best: "40 s", "5 min", "3 h", "365 days".
QString span_text(history::Seconds span) {
  static constexpr struct {
    history::Seconds from, unit;
    const char* name;
  } units[] = {{2 * 86400, 86400, "days"}, {2 * 3600, 3600, "h"}, {2 * 60, 60, "min"}, {0, 1, "s"}};
  for (const auto& u : units) {
    if (span >= u.from) {
      return QStringLiteral("%1 %2").arg(span / u.unit).arg(QLatin1String(u.name));
    }
  }
  return {};
}

QString time_text(history::Seconds at) {
  return QDateTime::fromSecsSinceEpoch(at).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString minutes_text(std::int64_t rows) {
  return rows == 1 ? QStringLiteral("a minute") : QStringLiteral("%1 minutes").arg(rows);
}

QString ahead_text(const history::HistoryStore::Ahead& ahead, history::Seconds now) {
  QStringList said;
  if (ahead.kept > 0) {
    said << QStringLiteral(
                "%1 of values dated %2%3 after now left out, and kept in the file "
                "(the clock is behind them, or was ahead when they were saved)")
                .arg(minutes_text(ahead.kept),
                     ahead.kept == 1 ? QString() : QStringLiteral("up to "),
                     span_text(ahead.latest - now));
  }
  if (ahead.empty > 0) {
    said << QStringLiteral("%1 without values dated after now deleted")
                .arg(minutes_text(ahead.empty));
  }
  return QStringLiteral("History: ") + said.join(QStringLiteral("; "));
}

}  // namespace

HistoryKeeping::HistoryKeeping(const std::string& path, history::HistoryStore::Options options,
                               Clock clock, std::vector<quantity::Key> first, QObject* parent)
    : QObject(parent), clock_(std::move(clock)), timer_(new QTimer(this)) {
  timer_->setInterval(save_interval_ms);
  connect(timer_, &QTimer::timeout, this, &HistoryKeeping::save);
  timer_->start();
  writer_ = std::make_unique<history::HistoryWriter>(
      path, options, clock_(), std::move(first),
      [this](std::unique_ptr<history::History> kept, bool whole_day) {
        // Shared, as a queued call's function is copied.
        QMetaObject::invokeMethod(
            this,
            [this, kept = std::shared_ptr<history::History>(std::move(kept)), whole_day] {
              history_.take_in(std::move(*kept));
              whole_day_in_ = whole_day;
              emit loaded();
            },
            Qt::QueuedConnection);
      },
      [this](const history::Notice& notice) {
        QMetaObject::invokeMethod(
            this, [this, notice] { hear(notice); }, Qt::QueuedConnection);
      });
}

HistoryKeeping::~HistoryKeeping() {
  save();
  writer_.reset();  // writes the last batch, then ends its thread
}

void HistoryKeeping::record(const model::BoatState& state, model::QuantitySet readings) {
  const history::Seconds now = read_clock();
  readings.for_each([&](quantity::Key key) {
    if (const std::optional<double> si = state.si(key)) history_.add(key, *si, now);
  });
}

void HistoryKeeping::save() {
  const history::Seconds now = read_clock();
  writer_->save(history_.take_unsaved(), now);
}

history::Seconds HistoryKeeping::read_clock() {
  const history::Seconds now = clock_();
  const history::Seconds back = history_.follow_clock(now);
  if (back > told_step_back) {
    tell(clock_line_, QStringLiteral("History: the clock went back %1, to %2; the graphs start "
                                     "again from there, without what was recorded after it")
                          .arg(span_text(back), time_text(now)));
  }
  return now;
}

void HistoryKeeping::hear(const history::Notice& notice) {
  using Kind = history::Notice::Kind;
  const QString why = QString::fromStdString(notice.why);
  switch (notice.kind) {
    case Kind::not_kept:
      tell(file_line_, QStringLiteral("History will not be kept: %1").arg(why));
      break;
    case Kind::stopped:
      stopped_at_ = notice.at;
      tell(file_line_, QStringLiteral("History saving stopped at %1: %2. Trying again every %3; "
                                      "what is not saved yet is kept until then")
                           .arg(time_text(notice.at), why, span_text(save_interval_ms / 1000)));
      break;
    case Kind::resumed:
      tell(file_line_, QStringLiteral("History saving stopped at %1 and resumed at %2")
                           .arg(time_text(stopped_at_), time_text(notice.at)));
      break;
    case Kind::ahead:
      tell(ahead_line_, ahead_text(notice.ahead, notice.at));
      break;
  }
}

void HistoryKeeping::tell(QString& line, const QString& text) {
  line = text;
  std::fprintf(stderr, "pelorix: %s\n", qUtf8Printable(text));
  emit notes_changed(notes());
}

QString HistoryKeeping::notes() const {
  QStringList lines;
  for (const QString* line : {&file_line_, &ahead_line_, &clock_line_}) {
    if (!line->isEmpty()) lines << *line;
  }
  return lines.join(QLatin1Char('\n'));
}

void HistoryKeeping::wait_for_writer() {
  writer_->drain();
}

HistoryKeeping::Clock HistoryKeeping::wall_clock() {
  return [] {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
  };
}

}  // namespace pelorix
