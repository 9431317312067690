// The writer's callbacks come on its thread; they reach the window's thread as queued calls on
// this object, so that a call that arrives after the end is dropped with it. The day read back
// comes as finished rings: the window's thread only swaps them in.
#include "display/history_keeping.h"

#include <QTimer>
#include <chrono>

#include "history/history_writer.h"

namespace pelorix {

namespace {

// At most this often a batch is written: a card in a boat's computer wears with every write.
constexpr int save_interval_ms = 10'000;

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
      [this](const std::string& why) {
        QMetaObject::invokeMethod(
            this, [this, why] { emit fault(QString::fromStdString(why)); }, Qt::QueuedConnection);
      });
}

HistoryKeeping::~HistoryKeeping() {
  save();
  writer_.reset();  // writes the last batch, then ends its thread
}

void HistoryKeeping::record(const model::BoatState& state, model::QuantitySet readings) {
  const history::Seconds now = clock_();
  readings.for_each([&](quantity::Key key) {
    if (const std::optional<double> si = state.si(key)) history_.add(key, *si, now);
  });
}

void HistoryKeeping::save() {
  writer_->save(history_.take_unsaved(), clock_());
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
