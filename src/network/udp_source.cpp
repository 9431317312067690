// A bound UDP socket; each datagram is a whole number of lines.
#include "network/udp_source.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

namespace pelorix {

UdpSource::UdpSource(SourceAddress address, NetworkTiming timing, QObject* parent)
    : Source(parent),
      address_(std::move(address)),
      socket_(new QUdpSocket(this)),
      watch_(new ConnectionWatch(timing, this)) {
  setObjectName(QStringLiteral("UdpSource"));
  connect(socket_, &QUdpSocket::readyRead, this, &UdpSource::read_available);
  connect(watch_, &ConnectionWatch::retry_due, this, &UdpSource::attempt);
}

UdpSource::~UdpSource() {
  close();
}

QString UdpSource::status_text() const {
  return open_ ? address_.short_name() : QStringLiteral("Port Error");
}

void UdpSource::open() {
  close();
  running_ = true;
  attempt();
}

void UdpSource::close() {
  running_ = false;
  watch_->stop();
  socket_->abort();
  open_ = false;
}

void UdpSource::attempt() {
  if (!running_) return;
  open_ = bind();
  // A datagram socket has no silence to watch: only a failed bind is tried again.
  if (!open_) {
    socket_->abort();
    watch_->lost();
  }
  emit state_changed();
}

bool UdpSource::bind() {
  // Shared, so that a chart plotter on the same computer can listen to the same port.
  const auto sharing = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;
  if (address_.host.isEmpty()) return socket_->bind(QHostAddress::AnyIPv4, address_.port, sharing);
  const QHostAddress group(address_.host);
  const QHostAddress any = group.protocol() == QAbstractSocket::IPv6Protocol
                               ? QHostAddress(QHostAddress::AnyIPv6)
                               : QHostAddress(QHostAddress::AnyIPv4);
  return socket_->bind(any, address_.port, sharing) && socket_->joinMulticastGroup(group);
}

void UdpSource::read_available() {
  while (open_ && socket_->hasPendingDatagrams()) {
    const QNetworkDatagram datagram = socket_->receiveDatagram();
    if (!datagram.isValid()) break;
    const QByteArray bytes = datagram.data();
    if (bytes.isEmpty()) continue;
    // As received, for a recording to hold; the reader ends the datagram's last line.
    emit bytes_received(bytes);
    emit datagram_ended();
  }
}

}  // namespace pelorix
