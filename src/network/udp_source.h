// NMEA 0183 datagrams, broadcast or multicast, one or more sentences each.
#pragma once

#include <QUdpSocket>

#include "network/network_source.h"

namespace pelorix {

class UdpSource : public SocketSource<QUdpSocket> {
  Q_OBJECT

 public:
  // open() binds the port (and joins the group) once; silence does not rebind. A bind that fails
  // (the port is taken without sharing, the group cannot be joined) is tried again with the
  // back-off until it succeeds or close(). Open while bound. Nothing is ever sent.
  UdpSource(SourceAddress address, NetworkTiming timing = {}, QObject* parent = nullptr);

 private:
  void start_attempt() override;
  void on_retry_due() override;
  bool bind();
  void read_available();
};

}  // namespace pelorix
