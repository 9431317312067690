// A Signal K server's WebSocket stream: the seven paths of vessels.self, read as readings.
#pragma once

#include <memory>

#include <QWebSocket>

#include "network/network_source.h"

namespace pelorix {

namespace signalk {
class MessageReader;
}

class SignalKSource : public SocketSource<QWebSocket> {
  Q_OBJECT

 public:
  // `token_file`: where the user keeps the access token (see network/token.h); read at each
  // connection, so that a token put there later is used at the next one.
  SignalKSource(SourceAddress address, QString token_file, NetworkTiming timing = {},
                QObject* parent = nullptr);
  ~SignalKSource() override;  // where the message reader is complete

  // open() connects, subscribes, and keeps connecting after any loss until close(). wss://
  // verifies the server's certificate against the system's trusted authorities; a failed check is
  // a failed connection, with no way around it, and address() says why. The subscription is the
  // only message ever sent. Open once a delta has arrived on the connection. A server that has
  // shown itself a Signal K server (its hello) and sent no delta yet reads "No data" in panel 1.
  QString address() const override;

 private:
  void start_attempt() override;
  void on_connected();
  void set_certificate_problem(const QString& problem);
  void on_message(const QString& message);

  QString token_file_;
  QString token_problem_;
  QString certificate_problem_;  // why wss:// refused the server's certificate, until it connects
  std::unique_ptr<signalk::MessageReader> reader_;
  bool subscribed_ = false;  // the subscription went out on this connection
};

}  // namespace pelorix
