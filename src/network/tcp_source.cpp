// A TCP client that reconnects by itself and gives up on a connection that has gone quiet.
#include "network/tcp_source.h"

#include <QTcpSocket>
#include <utility>

namespace pelorix {

TcpSource::TcpSource(SourceAddress address, NetworkTiming timing, QObject* parent)
    : Source(parent),
      address_(std::move(address)),
      socket_(new QTcpSocket(this)),
      watch_(new ConnectionWatch(timing, this)) {
  setObjectName(QStringLiteral("TcpSource"));
  connect(socket_, &QTcpSocket::connected, this, &TcpSource::on_connected);
  connect(socket_, &QTcpSocket::readyRead, this, &TcpSource::read_available);
  connect(socket_, &QTcpSocket::disconnected, this, &TcpSource::on_lost);
  connect(socket_, &QTcpSocket::errorOccurred, this, &TcpSource::on_lost);
  connect(watch_, &ConnectionWatch::retry_due, this, &TcpSource::attempt);
  // A half-open link after a WiFi drop delivers nothing and reports nothing: start again.
  connect(watch_, &ConnectionWatch::silent, this, &TcpSource::on_lost);
}

TcpSource::~TcpSource() {
  close();
}

QString TcpSource::status_text() const {
  return open_ ? address_.short_name() : QStringLiteral("Port Error");
}

void TcpSource::open() {
  close();
  running_ = true;
  attempt();
  emit state_changed();
}

void TcpSource::close() {
  running_ = false;
  watch_->stop();
  socket_->abort();
  open_ = false;
}

void TcpSource::attempt() {
  if (!running_) return;
  socket_->abort();
  watch_->attempting();
  socket_->connectToHost(address_.host, address_.port, QIODevice::ReadOnly);
}

void TcpSource::on_connected() {
  open_ = true;
  watch_->connected();
  emit state_changed();
}

void TcpSource::on_lost() {
  if (!running_ || watch_->retry_pending()) return;
  watch_->lost();  // first: the abort below reports the loss once more, and is then ignored
  const bool was_open = std::exchange(open_, false);
  socket_->abort();
  if (was_open) emit state_changed();
}

void TcpSource::read_available() {
  watch_->heard();
  // Small reads keep memory flat whatever arrives.
  char chunk[4096];
  while (open_) {
    const qint64 n = socket_->read(chunk, sizeof chunk);
    if (n <= 0) break;
    emit bytes_received(QByteArrayView(chunk, n));
  }
}

}  // namespace pelorix
