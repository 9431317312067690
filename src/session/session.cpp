// One source at a time, its bytes framed and decoded once, whatever shows the readings.
#include "session/session.h"

#include <QElapsedTimer>

#include <memory>

#include "source/source.h"
#include "sources/source_factory.h"

namespace pelorix {

Session::Session(const PortMapping& mapping, QObject* parent)
    : QObject(parent),
      make_source_([mapping](const QString& comport, SerialSource::Watch watch, QObject* owner) {
        return open_source(comport, mapping, watch, owner);
      }),
      clock_([timer = std::make_shared<QElapsedTimer>()] {
        if (!timer->isValid()) timer->start();
        return static_cast<double>(timer->nsecsElapsed()) * 1e-9;
      }) {}

Session::~Session() {
  close();
}

void Session::open(const QString& comport, SerialSource::Watch watch) {
  // The previous source goes first, with all its retries: a choice ends the watch on the old
  // one, and a port reopened is free to open again.
  end_source();
  source_ = make_source_(comport, watch, this);
  emit source_opened(source_);
  connect(source_, &Source::bytes_received, this, &Session::on_bytes);
  connect(source_, &Source::datagram_ended, this, &Session::on_datagram_ended);
  connect(source_, &Source::readings_received, this, &Session::on_readings);
  connect(source_, &Source::state_changed, this, &Session::on_state_changed);
  on_state_changed();
}

void Session::end_source() {
  if (source_ == nullptr) return;
  source_->disconnect(this);
  delete source_;
  source_ = nullptr;
}

void Session::close() {
  ended_ = true;
  if (source_ == nullptr) return;
  source_->disconnect(this);
  source_->close();
}

bool Session::is_open() const {
  return source_ != nullptr && source_->is_open();
}

void Session::on_state_changed() {
  // What a failed source left half-received can never become a line.
  if (!source_->is_open()) sentences_.clear();
  emit source_state_changed();
}

void Session::on_bytes(QByteArrayView bytes) {
  if (ended_) return;
  sentences_.feed(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size())),
                  [this](const nmea::Received& received) {
                    if (count_line_) count_line_(received);
                    if (pass_line_ && !received.dropped) pass_line_(received.line);
                    hand_on(received.readings);
                    return !ended_;
                  });
}

void Session::on_datagram_ended() {
  // A datagram is a whole number of lines, also when the sender left out the last CR LF.
  if (!sentences_.pending().empty()) on_bytes(QByteArrayView("\r\n"));
}

void Session::on_readings(const nmea::Readings& readings) {
  if (ended_) return;
  hand_on(readings);
  emit values_received(readings);
}

void Session::hand_on(const nmea::Readings& readings) {
  const model::QuantitySet changed = state_.apply(readings);
  const model::QuantitySet derived = derivation_.update(state_, changed, clock_());
  emit readings_received(readings);
  if (!derived.empty() && !ended_) emit derived_changed(derived);
}

model::QuantitySet Session::tick() {
  const model::QuantitySet expired = state_.tick();
  derivation_.forget(expired);
  return expired;
}

}  // namespace pelorix
