// The TCP ports this program listens on itself (its share). A source that reads one of them on
// this machine reads back what Pelorix passes on, and every line goes round without end: the TCP
// source refuses such an address, however it was chosen.
#pragma once

#include <QHostAddress>

namespace pelorix {

// Held while a server of this program listens on `port`.
class OwnPort {
 public:
  explicit OwnPort(quint16 port);
  ~OwnPort();
  OwnPort(const OwnPort&) = delete;
  OwnPort& operator=(const OwnPort&) = delete;

 private:
  quint16 port_;
};

// Whether `host`:`port` is a port held above on this machine: `host` a loopback address, the
// any-address (which reaches this machine too) or an address of one of its interfaces. Any of
// them counts, whichever address the server listens on: one that takes the port on every address
// takes it on each.
bool is_own_port(const QHostAddress& host, quint16 port);

}  // namespace pelorix
