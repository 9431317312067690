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
struct Notice;
}  // namespace history

class HistoryKeeping : public QObject {
  Q_OBJECT

 public:
  using Clock = std::function<history::Seconds()>;

  // Reads `path` back on the writer's thread, the quantities `first` before the others; what
  // becomes of the file comes as notes_changed().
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
  // What the data monitor says of the history, a line each: why the file cannot keep it, when
  // its saving stopped and resumed, what was left out as dated after now, when the clock went
  // back. Empty while there is nothing to tell.
  QString notes() const;
  // Waits until the writer has done all it was handed (tests, and the end).
  void wait_for_writer();

  static Clock wall_clock();

 signals:
  // Some of the file's history is in (first the quantities asked for first, then the rest): the
  // graphs draw it.
  void loaded();
  // notes() changed; each new line also goes to standard error.
  void notes_changed(const QString& notes);

 private:
  // The clock; where it went back, the history starts again from it.
  history::Seconds read_clock();
  void hear(const history::Notice& notice);
  void tell(QString& line, const QString& text);

  history::History history_;
  bool whole_day_in_ = false;
  Clock clock_;
  QTimer* timer_;
  std::unique_ptr<history::HistoryWriter> writer_;
  QString file_line_;   // why the file cannot keep the history, or its saving stopped
  QString ahead_line_;  // rows dated after now at the start
  QString clock_line_;  // the clock went back
  history::Seconds stopped_at_ = 0;
};

}  // namespace pelorix
