// A Signal K server's WebSocket stream: the seven paths of vessels.self, read as readings.
#pragma once

#include <memory>

#include "network/address.h"
#include "network/connection_watch.h"
#include "source/source.h"

class QWebSocket;

namespace pelorix {

namespace signalk {
class MessageReader;
}

class SignalKSource : public Source {
  Q_OBJECT

 public:
  // `token_file`: where the user keeps the access token (see network/token.h); read at each
  // connection, so that a token put there later is used at the next one.
  SignalKSource(SourceAddress address, QString token_file, NetworkTiming timing = {},
                QObject* parent = nullptr);
  ~SignalKSource() override;

  // Connects, subscribes, and keeps connecting after any loss until close(). wss:// verifies the
  // server's certificate against the system's trusted authorities; a failed check is a failed
  // connection, with no way around it, and address() says why. The subscription is the only message
  // ever sent.
  void open();
  void close() override;

  // Open once a delta has arrived on the connection. A server that has shown itself a Signal K
  // server (its hello) and sent no delta yet reads "No data" in panel 1.
  bool is_open() const override { return link_ == Link::delivering; }
  QString status_text() const override;
  QString address() const override;

 private:
  void attempt();
  void on_connected();
  void on_lost();
  void set_certificate_problem(const QString& problem);
  void on_message(const QString& message);
  void set_link(Link link);

  SourceAddress address_;
  QString token_file_;
  QString token_problem_;
  QString certificate_problem_;  // why wss:// refused the server's certificate, until it connects
  QWebSocket* socket_;
  ConnectionWatch* watch_;
  std::unique_ptr<signalk::MessageReader> reader_;
  Link link_ = Link::down;
  bool subscribed_ = false;  // the subscription went out on this connection
  bool running_ = false;
};

}  // namespace pelorix
