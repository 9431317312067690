// A TCP client that reconnects by itself and gives up on a connection that has gone quiet.
#include "network/tcp_source.h"

#include <QTcpSocket>
#include <utility>

#include "nmea/checksum.h"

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
  return link_text(link_, address_.short_name());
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
  link_ = Link::down;
}

void TcpSource::attempt() {
  if (!running_) return;
  socket_->abort();
  watch_->attempting();
  lines_.clear();
  socket_->connectToHost(address_.host, address_.port, QIODevice::ReadOnly);
}

void TcpSource::on_connected() {
  link_ = Link::silent;
  watch_->connected();
  emit state_changed();
}

void TcpSource::on_lost() {
  if (!running_ || watch_->retry_pending()) return;
  watch_->lost();  // first: the abort below reports the loss once more, and is then ignored
  const Link was = std::exchange(link_, Link::down);
  socket_->abort();
  if (was != Link::down) emit state_changed();
}

void TcpSource::read_available() {
  watch_->heard();
  // Small reads keep memory flat whatever arrives.
  char chunk[4096];
  while (link_ != Link::down) {
    const qint64 n = socket_->read(chunk, sizeof chunk);
    if (n <= 0) break;
    // Open before the window reads the bytes that made it so.
    if (link_ == Link::silent &&
        completes_a_sentence(std::string_view(chunk, static_cast<std::size_t>(n)))) {
      link_ = Link::delivering;
      lines_.clear();
      watch_->delivered();
      emit state_changed();
    }
    emit bytes_received(QByteArrayView(chunk, n));
  }
}

bool TcpSource::completes_a_sentence(std::string_view bytes) {
  lines_.append(bytes);
  for (; lines_.has_line(); lines_.consume_line()) {
    const std::string_view line = lines_.first_line();
    const bool sentence = line.starts_with('$') || line.starts_with('!');
    if (sentence && nmea::check_checksum(line) != nmea::Checksum::wrong) return true;
  }
  return false;
}

}  // namespace pelorix
