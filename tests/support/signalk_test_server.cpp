// The Signal K server of tests: hello, deltas, and what its clients asked and sent.
#include "signalk_test_server.h"

namespace pelorix::test {

// "self" names the same vessel as the context in signalk_delta, so the deltas concern the server's
// own vessel.
QString signalk_hello() {
  return QStringLiteral(
      R"({"name":"test-server","version":"1.46.3","self":"vessels.urn:mrn:imo:mmsi:230000001",)"
      R"("roles":["master","main"],"timestamp":"2024-05-01T10:00:00.000Z"})");
}

// The value goes into the JSON unquoted, so it must be a JSON literal itself; the two-argument arg
// fills %1 and %2 in one pass, so a '%' in path is not read as a marker.
QString signalk_delta(const QString& path, const QString& value) {
  return QStringLiteral(
             R"({"context":"vessels.urn:mrn:imo:mmsi:230000001","updates":[)"
             R"({"timestamp":"2024-05-01T10:00:01Z","values":[{"path":"%1","value":%2}]}]})")
      .arg(path, value);
}

SignalKTestServer::SignalKTestServer(QWebSocketServer::SslMode mode)
    : server(QStringLiteral("test-server"), mode) {}

bool SignalKTestServer::listen() {
  // Connected before listen so no connection is missed; the loop drains every pending connection,
  // because one signal may stand for several.
  QObject::connect(&server, &QWebSocketServer::newConnection, [this] {
    while (server.hasPendingConnections()) {
      QWebSocket* client = server.nextPendingConnection();
      clients << client;
      requests << client->request();
      QObject::connect(client, &QWebSocket::textMessageReceived,
                       [this](const QString& m) { received << m; });
      if (say_hello) client->sendTextMessage(signalk_hello());
    }
  });
  // Localhost only, on a port the system chooses, which address() reads back.
  return server.listen(QHostAddress::LocalHost);
}

}  // namespace pelorix::test
