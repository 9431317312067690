// Back-off 1 s, 2 s, 4 s, 5 s, 5 s ... and a silence limit, on two single-shot timers.
#include "network/connection_watch.h"

#include <QTimer>
#include <algorithm>

namespace pelorix {

// The silence interval is set once, so each start() runs the full limit again from that moment.
ConnectionWatch::ConnectionWatch(NetworkTiming timing, QObject* parent)
    : QObject(parent),
      timing_(timing),
      retry_(new QTimer(this)),
      silence_(new QTimer(this)),
      delay_ms_(timing.first_retry_ms) {
  retry_->setSingleShot(true);
  silence_->setSingleShot(true);
  silence_->setInterval(timing.silence_limit_ms);
  connect(retry_, &QTimer::timeout, this, &ConnectionWatch::retry_due);
  connect(silence_, &QTimer::timeout, this, &ConnectionWatch::silent);
}

void ConnectionWatch::attempting() {
  retry_->stop();
  silence_->start();
}

void ConnectionWatch::connected() {
  silence_->start();
}

void ConnectionWatch::heard() {
  silence_->start();
}

void ConnectionWatch::delivered() {
  delay_ms_ = timing_.first_retry_ms;
}

// While a retry is pending, a second report of the same loss changes nothing and does not double
// the step. Each step is used, then doubled: 1000, 2000, 4000, then min(8000, 5000) = 5000.
void ConnectionWatch::lost() {
  silence_->stop();
  if (retry_->isActive()) return;
  retry_->start(delay_ms_);
  delay_ms_ = std::min(delay_ms_ * 2, timing_.longest_retry_ms);
}

// The back-off is reset so the next open starts from the first step.
void ConnectionWatch::stop() {
  retry_->stop();
  silence_->stop();
  delay_ms_ = timing_.first_retry_ms;
}

bool ConnectionWatch::retry_pending() const {
  return retry_->isActive();
}

}  // namespace pelorix
