// NMEA 0183 datagrams, broadcast or multicast, one or more sentences each.
#pragma once

#include "network/address.h"
#include "network/connection_watch.h"
#include "source/source.h"

class QUdpSocket;

namespace pelorix {

class UdpSource : public Source {
  Q_OBJECT

 public:
  UdpSource(SourceAddress address, NetworkTiming timing = {}, QObject* parent = nullptr);
  ~UdpSource() override;

  // Binds the port (and joins the group) once; silence does not rebind. A bind that fails (the
  // port is taken without sharing, the group cannot be joined) is tried again with the back-off
  // until it succeeds or close(). Nothing is ever sent.
  void open();
  void close() override;

  bool is_open() const override { return open_; }
  QString status_text() const override;
  QString address() const override { return address_.text(); }

 private:
  void attempt();
  bool bind();
  void read_available();

  SourceAddress address_;
  QUdpSocket* socket_;
  ConnectionWatch* watch_;
  bool open_ = false;
  bool running_ = false;
};

}  // namespace pelorix
