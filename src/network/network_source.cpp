// The lifecycle every network source shares: open, close, attempt, loss and back-off.
#include "network/network_source.h"

#include <utility>

namespace pelorix {

NetworkSource::NetworkSource(SourceAddress address, NetworkTiming timing, QObject* parent)
    : Source(*address.kind, parent),
      address_(std::move(address)),
      watch_(new ConnectionWatch(timing, this)) {
  connect(watch_, &ConnectionWatch::retry_due, this, [this] { on_retry_due(); });
  // A half-open link after a WiFi drop delivers nothing and reports nothing: start again. A
  // datagram socket never starts the silence limit.
  connect(watch_, &ConnectionWatch::silent, this, &NetworkSource::on_lost);
}

QString NetworkSource::status_text() const {
  return link_text(link_, address_.short_name());
}

void NetworkSource::open() {
  close();
  running_ = true;
  attempt();
  emit state_changed();
}

void NetworkSource::close() {
  running_ = false;
  watch_->stop();
  drop();
  link_ = Link::down;
}

void NetworkSource::attempt() {
  if (running_) start_attempt();
}

void NetworkSource::on_lost() {
  if (!running_ || watch_->retry_pending()) return;
  watch_->lost();  // first: the abort below reports the loss once more, and is then ignored
  const Link was = std::exchange(link_, Link::down);
  drop();
  if (was != Link::down) emit state_changed();
}

void NetworkSource::advance_link(Link link) {
  if (link <= link_) return;
  link_ = link;
  if (link == Link::delivering) watch_->delivered();
  emit state_changed();
}

}  // namespace pelorix
