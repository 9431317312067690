// NMEA 0183 lines from a TCP server (a multiplexer, Signal K's NMEA relay, OpenCPN, kplex).
#pragma once

#include "network/address.h"
#include "network/connection_watch.h"
#include "source/source.h"

class QTcpSocket;

namespace pelorix {

class TcpSource : public Source {
  Q_OBJECT

 public:
  TcpSource(SourceAddress address, NetworkTiming timing = {}, QObject* parent = nullptr);
  ~TcpSource() override;

  // Connects, and keeps connecting after any loss until close(). The socket is opened read-only:
  // nothing is ever sent to the server.
  void open();
  void close() override;

  bool is_open() const override { return open_; }
  QString status_text() const override;
  QString address() const override { return address_.text(); }

 private:
  void attempt();
  void on_connected();
  void on_lost();
  void read_available();

  SourceAddress address_;
  QTcpSocket* socket_;
  ConnectionWatch* watch_;
  bool open_ = false;
  bool running_ = false;
};

}  // namespace pelorix
