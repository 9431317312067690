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
  // connection; connected without one, panel 1 reads "No data". An address that reaches this
  // program's own share (network/own_port.h) is never read: panel 1 reads "Port Error", the
  // address says why, and each retry asks again, so that it is read once the share is off.
  TcpSource(SourceAddress address, NetworkTiming timing = {}, QObject* parent = nullptr);

  QString address() const override;

 private:
  void start_attempt() override;
  void on_connected();
  // Whether `host` (null: a name not yet looked up) at the source's port is this program's own
  // share; if so, the attempt ends here and the next waits its back-off.
  bool refuse_own_share(const QHostAddress& host);
  void show_own_share(bool own);
  void read_available();
  // Whether `bytes` complete a sentence (a line starting with "$" or "!" whose checksum is not
  // wrong) on this connection.
  bool completes_a_sentence(std::string_view bytes);

  nmea::LineFramer lines_;  // until the first sentence of a connection
  bool own_share_ = false;  // the last attempt found the address to be this program's share
};

}  // namespace pelorix
