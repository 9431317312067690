// NMEA 0183 lines from a TCP server (a multiplexer, Signal K's NMEA relay, OpenCPN, kplex).
#pragma once

#include "network/address.h"
#include "network/connection_watch.h"
#include "nmea/line_framer.h"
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

  // Open once a sentence has arrived on the connection; connected without one, panel 1 reads
  // "No data".
  bool is_open() const override { return link_ == Link::delivering; }
  QString status_text() const override;
  QString address() const override { return address_.text(); }

 private:
  void attempt();
  void on_connected();
  void on_lost();
  void read_available();
  // Whether `bytes` complete a sentence (a line starting with "$" or "!" whose checksum is not
  // wrong) on this connection.
  bool completes_a_sentence(std::string_view bytes);

  SourceAddress address_;
  QTcpSocket* socket_;
  ConnectionWatch* watch_;
  nmea::LineFramer lines_;  // until the first sentence of a connection
  Link link_ = Link::down;
  bool running_ = false;
};

}  // namespace pelorix
