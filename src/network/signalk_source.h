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
  // connection, with no way around it. The subscription is the only message ever sent.
  void open();
  void close() override;

  // Open once the server has shown itself a Signal K server (its hello, or a first delta).
  bool is_open() const override { return open_; }
  QString status_text() const override;
  QString address() const override;

 private:
  void attempt();
  void on_connected();
  void on_lost();
  void on_message(const QString& message);
  void become_open();

  SourceAddress address_;
  QString token_file_;
  QString token_problem_;
  QWebSocket* socket_;
  ConnectionWatch* watch_;
  std::unique_ptr<signalk::MessageReader> reader_;
  bool open_ = false;
  bool subscribed_ = false;  // the subscription went out on this connection
  bool running_ = false;
};

}  // namespace pelorix
