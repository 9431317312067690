// NMEA 0183 lines from a TCP server (a multiplexer, Signal K's NMEA relay, OpenCPN, kplex).
#pragma once

#include <QTcpSocket>

#include "network/network_source.h"
#include "nmea/line_framer.h"

namespace pelorix {

class TcpSource : public SocketSource<QTcpSocket> {
  Q_OBJECT

 public:
  // Connects on open(), and keeps connecting after any loss until close(). The socket is opened
  // read-only: nothing is ever sent to the server. Open once a sentence has arrived on the
  // connection; connected without one, panel 1 reads "No data".
  TcpSource(SourceAddress address, NetworkTiming timing = {}, QObject* parent = nullptr);

 private:
  void start_attempt() override;
  void on_connected();
  void read_available();
  // Whether `bytes` complete a sentence (a line starting with "$" or "!" whose checksum is not
  // wrong) on this connection.
  bool completes_a_sentence(std::string_view bytes);

  nmea::LineFramer lines_;  // until the first sentence of a connection
};

}  // namespace pelorix
