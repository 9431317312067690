// The window's history: every reading goes into it, a batch goes to the history file every ten
// seconds and at the end, and what the file kept comes back at the start.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "history/history.h"
#include "history/history_store.h"
#include "model/boat_state.h"

class QTimer;

namespace pelorix {

namespace history {
class HistoryWriter;
}

class HistoryKeeping : public QObject {
  Q_OBJECT

 public:
  using Clock = std::function<history::Seconds()>;

  // Reads `path` back on the writer's thread; the file's faults come as fault().
  HistoryKeeping(const std::string& path, history::HistoryStore::Options options, Clock clock,
                 QObject* parent = nullptr);
  // Writes what is not yet written and waits for the writer, at most its busy timeout.
  ~HistoryKeeping() override;

  const history::History& history() const { return history_; }
  history::Seconds now() const { return clock_(); }
  // The values in `state` of the quantities that got a reading now.
  void record(const model::BoatState& state, model::QuantitySet readings);
  // Hands what is not yet written to the writer; the timer calls it every ten seconds.
  void save();
  // Waits until the writer has done all it was handed (tests, and the end).
  void wait_for_writer();

  static Clock wall_clock();

 signals:
  // The file's history is in: the graphs draw it.
  void loaded();
  // The file cannot keep the history, and why.
  void fault(const QString& why);

 private:
  history::History history_;
  Clock clock_;
  QTimer* timer_;
  std::unique_ptr<history::HistoryWriter> writer_;
};

}  // namespace pelorix
