// The ports held, counted, for the whole program: a listening socket is the program's, whichever
// window opened it.
#include "network/own_port.h"

#include <QNetworkInterface>
#include <algorithm>
#include <vector>

namespace pelorix {

namespace {

std::vector<quint16>& held() {
  static std::vector<quint16> ports;
  return ports;
}

// An IPv4 address written as IPv6 (::ffff:127.0.0.1) is the IPv4 address.
QHostAddress plain(const QHostAddress& host) {
  bool ipv4 = false;
  const quint32 address = host.toIPv4Address(&ipv4);
  return ipv4 ? QHostAddress(address) : host;
}

bool is_this_machine(const QHostAddress& host) {
  const QHostAddress address = plain(host);
  if (address.isLoopback() || address == QHostAddress(QHostAddress::AnyIPv4) ||
      address == QHostAddress(QHostAddress::AnyIPv6)) {
    return true;
  }
  const QList<QHostAddress> own = QNetworkInterface::allAddresses();
  return std::any_of(own.begin(), own.end(), [&address](const QHostAddress& interface) {
    return address.isEqual(interface, QHostAddress::TolerantConversion);
  });
}

}  // namespace

OwnPort::OwnPort(quint16 port) : port_(port) {
  held().push_back(port);
}

OwnPort::~OwnPort() {
  auto& ports = held();
  ports.erase(std::find(ports.begin(), ports.end(), port_));
}

bool is_own_port(const QHostAddress& host, quint16 port) {
  const auto& ports = held();
  if (std::find(ports.begin(), ports.end(), port) == ports.end()) return false;
  return is_this_machine(host);
}

}  // namespace pelorix
