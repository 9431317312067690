// A Signal K server of the test's own process: a WebSocket server that says its hello and sends
// the deltas the test gives it.
#pragma once

#include <QList>
#include <QNetworkRequest>
#include <QStringList>
#include <QWebSocket>
#include <QWebSocketServer>

namespace pelorix::test {

// The hello a Signal K server sends first, for the vessel the deltas below are about.
QString signalk_hello();
// A delta of that vessel: one value (JSON, "3.7" or "null") under `path`.
QString signalk_delta(const QString& path, const QString& value);

// Records what each client sent and the requests they made.
struct SignalKTestServer {
  QWebSocketServer server;
  QList<QWebSocket*> clients;
  QStringList received;
  QList<QNetworkRequest> requests;
  bool say_hello = true;

  explicit SignalKTestServer(QWebSocketServer::SslMode mode = QWebSocketServer::NonSecureMode);

  bool listen();
  QString address(const char* scheme = "ws") const {
    return QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(server.serverPort());
  }
  // To the newest client.
  void send(const QString& message) { clients.last()->sendTextMessage(message); }
};

}  // namespace pelorix::test
