// A bound UDP socket; each datagram is a whole number of lines.
#include "network/udp_source.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

namespace pelorix {

UdpSource::UdpSource(SourceAddress address, NetworkTiming timing, QObject* parent)
    : SocketSource(std::move(address), timing, parent) {
  setObjectName(QStringLiteral("UdpSource"));
  connect(socket_, &QUdpSocket::readyRead, this, &UdpSource::read_available);
}

// A datagram socket has no silence to watch: only a failed bind is tried again.
void UdpSource::start_attempt() {
  const bool bound = bind();
  set_link_quietly(bound ? Link::delivering : Link::down);
  if (bound) return;
  drop();
  watch().lost();
}

// A bind settles at once: the window hears how it went (open() tells it after the first).
void UdpSource::on_retry_due() {
  attempt();
  emit state_changed();
}

bool UdpSource::bind() {
  // Shared, so that a chart plotter on the same computer can listen to the same port.
  const auto sharing = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;
  const SourceAddress& address = source_address();
  if (address.host.isEmpty()) return socket_->bind(QHostAddress::AnyIPv4, address.port, sharing);
  const QHostAddress group(address.host);
  const QHostAddress any = group.protocol() == QAbstractSocket::IPv6Protocol
                               ? QHostAddress(QHostAddress::AnyIPv6)
                               : QHostAddress(QHostAddress::AnyIPv4);
  return socket_->bind(any, address.port, sharing) && socket_->joinMulticastGroup(group);
}

void UdpSource::read_available() {
  while (is_open() && socket_->hasPendingDatagrams()) {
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
