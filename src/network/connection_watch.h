// When a connection-oriented source tries again: back-off after a loss, and a silence limit.
#pragma once

#include <QObject>

class QTimer;

namespace pelorix {

// The times a network source keeps; tests shorten them.
struct NetworkTiming {
  int first_retry_ms = 1000;     // the first reconnect after a loss
  int longest_retry_ms = 5000;   // each further one doubles, up to this
  int silence_limit_ms = 15000;  // connecting or connected without a byte this long: start again
};

// Two single-shot timers, nothing polled: an idle connection costs no wake-up before its silence
// limit. A source reports what happened; the watch says when to try again.
class ConnectionWatch : public QObject {
  Q_OBJECT

 public:
  explicit ConnectionWatch(NetworkTiming timing, QObject* parent = nullptr);

  // An attempt starts: it must connect and deliver within the silence limit.
  void attempting();
  // The connection is up; the back-off goes on where it stood, for a server that accepts and
  // closes at once (or after its hello) must not be asked again every second.
  void connected();
  // Something arrived.
  void heard();
  // Valid data arrived (a sentence, a delta): the back-off starts again from its first step.
  void delivered();
  // The connection is gone or never came: a retry after the current back-off step.
  void lost();
  // No more retries or silence checks.
  void stop();

  bool retry_pending() const;
  // The delay the next lost() waits.
  int next_delay_ms() const { return delay_ms_; }

 signals:
  void retry_due();
  void silent();

 private:
  NetworkTiming timing_;
  QTimer* retry_;
  QTimer* silence_;
  int delay_ms_;
};

}  // namespace pelorix
