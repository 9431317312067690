// The window's history: every reading goes into it, a batch goes to the history file every ten
// seconds and at the end, and what the file kept comes back at the start.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

  // Reads `path` back on the writer's thread, the quantities `first` before the others; the
  // file's faults come as fault().
  HistoryKeeping(const std::string& path, history::HistoryStore::Options options, Clock clock,
                 std::vector<quantity::Key> first, QObject* parent = nullptr);
  // Writes what is not yet written and waits for the writer, at most its busy timeout.
  ~HistoryKeeping() override;

  const history::History& history() const { return history_; }
  // Whether the file's whole day is in, not only the quantities asked for first.
  bool whole_day_in() const { return whole_day_in_; }
  history::Seconds now() const { return clock_(); }
  // The values in `state` of the quantities that got a reading now.
  void record(const model::BoatState& state, model::QuantitySet readings);
  // Hands what is not yet written to the writer; the timer calls it every ten seconds.
  void save();
  // Waits until the writer has done all it was handed (tests, and the end).
  void wait_for_writer();

  static Clock wall_clock();

 signals:
  // Some of the file's history is in (first the quantities asked for first, then the rest): the
  // graphs draw it.
  void loaded();
  // The file cannot keep the history, and why.
  void fault(const QString& why);

 private:
  history::History history_;
  bool whole_day_in_ = false;
  Clock clock_;
  QTimer* timer_;
  std::unique_ptr<history::HistoryWriter> writer_;
};

}  // namespace pelorix
