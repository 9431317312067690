// A Signal K server of this process (QWebSocketServer speaking the hello and deltas) feeding the
// real window: read-outs, the one message Pelorix sends, bad servers, the token, and wss://.
#include <sys/stat.h>

#include <QFile>
#include <QLabel>
#include <QMap>
#include <QPlainTextEdit>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTableWidget>
#include <QTcpServer>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

#include "display/form1.h"
#include "form_probe.h"
#include "monitor/data_monitor.h"
#include "monitor/monitoring.h"
#include "network/connection_watch.h"
#include "network/signalk_source.h"
#include "network_checks.h"
#include "pty_port.h"
#include "signalk/messages.h"
#include "signalk_test_server.h"
#include "sources/address.h"

using namespace pelorix;
using namespace pelorix::test;

namespace {

// A window started on `address`, in a config folder of its own.
struct Window {
  // Declared before form, so it is built first; form's initializer calls folder.mapping().
  PortsFolder folder;
  Form1 form{folder.mapping()};
  explicit Window(const QString& address) { form.start(address); }
};

}  // namespace

class SignalKSourceTest : public QObject {
  Q_OBJECT

 private slots:
  void deltas_become_read_outs_and_the_subscription_is_all_that_is_sent() {
    SignalKTestServer server;
    QVERIFY(server.listen());
    Window window(server.address());
    // The hello came, no value yet: connected, and not looking like receiving.
    QTRY_COMPARE(panel_text(window.form, 1), QStringLiteral("No data"));
    // A hello with no value yet: the port is not shown as receiving.
    QVERIFY(!is_port_ok(window.form));
    QTRY_COMPARE(server.received.size(), 1);
    // The one message the client sends is the subscription.
    QCOMPARE(server.received[0], QString::fromLatin1(signalk::subscription_message()));
    QCOMPARE(server.requests[0].url().path(), QStringLiteral("/signalk/v1/stream"));
    // The stream is asked for with subscribe=none, so only the subscription sent afterwards
    // decides what comes.
    QCOMPARE(server.requests[0].url().query(), QStringLiteral("subscribe=none"));
    // No token file in this folder, so no Authorization header.
    QVERIFY(!server.requests[0].hasRawHeader("Authorization"));

    // Values in SI units: 287.65 K gives 14.5 °C; −0.66322 rad is 38.0° ("038° <<"); 7.305 m/s ×
    // 1.94384 gives 14.2 kn; 4.045 rad gives 231.8°; 3.29244 m/s gives 6.4 kn; 0.0811° × 60 gives
    // 04.87' and 0.1232° × 60 gives 07.39'.
    server.send(signalk_delta("environment.depth.belowTransducer", "3.7"));
    server.send(signalk_delta("environment.water.temperature", "287.65"));
    server.send(signalk_delta("environment.wind.angleApparent", "-0.6632251157578452"));
    server.send(signalk_delta("environment.wind.speedApparent", "7.305"));
    server.send(signalk_delta("navigation.courseOverGroundTrue", "4.045"));
    server.send(signalk_delta("navigation.speedOverGround", "3.2924444444444446"));
    server.send(
        signalk_delta("navigation.position", R"({"latitude":54.0811,"longitude":11.1232})"));
    QTRY_COMPARE(readouts(window.form),
                 (QStringList{"3.7 Mtr.", "14.5° C", "038° <<", "14.2 Kn", "231.8°", "6.4 Kn",
                              "54° 04.87' N", "011° 07.39' E"}));
    QCOMPARE(panel_text(window.form, 1), QStringLiteral("Signal K"));
    QVERIFY(is_port_ok(window.form));
    // The quantities of the default pages, which the deltas above renew.
    for (std::size_t q = 0; nmea::on_default_pages(nmea::Quantity(q)); ++q) {
      QCOMPARE(lifetime(window.form, nmea::Quantity(q)), 10);
    }
    // Even after the deltas, the client has sent nothing beyond the subscription.
    QTest::qWait(100);
    QCOMPARE(server.received.size(), 1);
  }

  void null_leaves_the_read_out_to_blank_by_its_page_lifetime() {
    SignalKTestServer server;
    QVERIFY(server.listen());
    Window window(server.address());
    QTRY_COMPARE(panel_text(window.form, 1), QStringLiteral("No data"));
    server.send(signalk_delta("environment.depth.belowTransducer", "3.7"));
    QTRY_COMPARE(value_text(window.form, "Text1", 1), QStringLiteral("3.7 Mtr."));
    // Five ticks take the depth's lifetime from 10 to 5, as checked below.
    for (int tick = 0; tick < 5; ++tick) window.form.on_Timer1_timeout();
    // A null neither clears the depth nor renews its lifetime: it stays at 3.7 with 5 left.
    server.send(signalk_delta("environment.depth.belowTransducer", "null"));
    server.send(
        signalk_delta("navigation.speedOverGround", "0"));  // a marker that the null was read
    QTRY_COMPARE(value_text(window.form, "Text2", 3), QStringLiteral("0.0 Kn"));
    QCOMPARE(value_text(window.form, "Text1", 1), QStringLiteral("3.7 Mtr."));
    QCOMPARE(lifetime(window.form, nmea::Quantity::depth), 5);
    // Six more ticks use up the 5 left, and the read-out blanks.
    for (int tick = 0; tick < 6; ++tick) window.form.on_Timer1_timeout();
    QCOMPARE(value_text(window.form, "Text1", 1), placeholder);
  }

  void a_websocket_server_that_is_not_signal_k_is_port_error_and_shows_nothing() {
    SignalKTestServer server;
    // The server accepts the WebSocket but never sends the Signal K hello.
    server.say_hello = false;
    QVERIFY(server.listen());
    Window window(server.address());
    QTRY_COMPARE(server.clients.size(), 1);
    // A foreign type, text that is no JSON, and a bare array: none of them is a delta, so nothing
    // shows and the panel stays "Port Error".
    server.send(QStringLiteral(R"({"type":"chat","text":"hello"})"));
    server.send(QStringLiteral("not json at all"));
    server.send(QStringLiteral(R"([{"path":"navigation.speedOverGround","value":3}])"));
    QTest::qWait(200);
    QCOMPARE(panel_text(window.form, 1), QStringLiteral("Port Error"));
    for (const QString& text : readouts(window.form)) QCOMPARE(text, placeholder);
  }

  void a_server_that_closes_is_port_error_and_is_reconnected() {
    SignalKTestServer server;
    QVERIFY(server.listen());
    Window window(server.address());
    QTRY_COMPARE(server.received.size(), 1);  // the subscription is in before the server closes
    server.send(signalk_delta("environment.depth.belowTransducer", "3.7"));
    QTRY_COMPARE(panel_text(window.form, 1), QStringLiteral("Signal K"));
    // Closed from the server side.
    server.clients[0]->close();
    QTRY_COMPARE(panel_text(window.form, 1), QStringLiteral("Port Error"));
    // A new connection and a new hello bring "No data" back within three seconds.
    QTRY_COMPARE_WITH_TIMEOUT(panel_text(window.form, 1), QStringLiteral("No data"), 3000);
    QCOMPARE(server.clients.size(), 2);
    QTRY_COMPARE(server.received.size(), 2);  // subscribed again on the new connection
  }

  void a_message_over_the_limit_is_dropped_and_later_ones_still_show() {
    SignalKTestServer server;
    QVERIFY(server.listen());
    Window window(server.address());
    QTRY_COMPARE(panel_text(window.form, 1), QStringLiteral("No data"));
    QString huge = signalk_delta("environment.depth.belowTransducer", "9.9");
    // Inserted after the opening brace: a padding member of max_message x's, so the message stays
    // valid JSON but goes over the limit by the rest of the delta.
    huge.insert(1, QStringLiteral(R"("padding":"%1",)")
                       .arg(QString(signalk::MessageReader::max_message, QLatin1Char('x'))));
    server.send(huge);
    QTest::qWait(300);
    // The depth inside the oversized message is not shown.
    QCOMPARE(value_text(window.form, "Text1", 1), placeholder);
    // The connection may have been closed over it; either way the next delta shows.
    QTRY_COMPARE_WITH_TIMEOUT(panel_text(window.form, 1), QStringLiteral("No data"), 3000);
    server.send(signalk_delta("environment.depth.belowTransducer", "3.7"));
    QTRY_COMPARE(value_text(window.form, "Text1", 1), QStringLiteral("3.7 Mtr."));
  }

  // A server that says its hello and closes (or closes over a message beyond the limit) is asked
  // again ever more slowly: only a delta starts the back-off from its first step again.
  void a_server_that_closes_before_a_delta_backs_off_data() {
    QTest::addColumn<bool>("oversized");
    QTest::newRow("closes after its hello") << false;
    QTest::newRow("sends a message over 64 KiB") << true;
  }
  void a_server_that_closes_before_a_delta_backs_off() {
    QFETCH(bool, oversized);
    SignalKTestServer server;
    QVERIFY(server.listen());
    bool deliver = false;
    // Counts on server.clients already holding the new client when this runs. A delivering server
    // sends a delta first; then either max_message + 1 x's, one over the limit, or a close.
    connect(&server.server, &QWebSocketServer::newConnection, [&] {
      QWebSocket* client = server.clients.last();
      if (deliver)
        client->sendTextMessage(signalk_delta("environment.depth.belowTransducer", "3.7"));
      if (oversized) {
        client->sendTextMessage(QString(signalk::MessageReader::max_message + 1, QLatin1Char('x')));
      } else {
        client->close();
      }
    });
    // The helper is given five seconds to see the retries.
    constexpr NetworkTiming quick{100, 300, 2000};
    SignalKSource source(*parse_source_address(server.address()), QString(), quick);
    check_back_off_restarts_on_delivery(
        source, quick, [&] { return server.clients.size(); }, deliver, 5000);
  }

  // Signal K sends 0 to 2π for a course, −π to π for a relative angle, kelvin and metres: what
  // lies beyond its quantity's range is never shown, and the data monitor counts it by path.
  void values_out_of_range_are_counted_in_the_monitor_and_never_shown() {
    SignalKTestServer server;
    QVERIFY(server.listen());
    Window window(server.address());
    QTRY_COMPARE(server.received.size(), 1);
    // Out of range: course 7 rad is more than 2π (6.283); angle 4 rad is more than π; 0 K of
    // water; and depths of −3.2 m and 1e29 m.
    server.send(signalk_delta("navigation.courseOverGroundTrue", "7"));
    server.send(signalk_delta("environment.wind.angleApparent", "4"));
    server.send(signalk_delta("environment.water.temperature", "0"));
    server.send(signalk_delta("environment.depth.belowTransducer", "-3.2"));
    server.send(signalk_delta("environment.depth.belowTransducer", "1e29"));
    server.send(signalk_delta("navigation.speedOverGround", "0"));  // a marker that all were read
    QTRY_COMPARE(value_text(window.form, "Text2", 3), QStringLiteral("0.0 Kn"));
    // Only the speed marker shows; every out-of-range value leaves its box blank.
    QCOMPARE(readouts(window.form), (QStringList{placeholder, placeholder, placeholder, placeholder,
                                                 placeholder, "0.0 Kn", placeholder, placeholder}));
    window.form.monitoring()->show_monitor();
    window.form.monitoring()->data_monitor()->refresh();
    auto* table = window.form.findChild<QTableWidget*>(QStringLiteral("MonitorTable"));
    // Column 4 counts the values dropped as out of range, and it is shown.
    QCOMPARE(table->horizontalHeaderItem(4)->text(), QStringLiteral("Out of range"));
    QVERIFY(!table->isColumnHidden(4));
    QMap<QString, QString> dropped;
    for (int row = 0; row < table->rowCount(); ++row) {
      // Maps each path in column 0 to its count in column 4; the depth path counts 2, one for each
      // of its two values.
      dropped[table->item(row, 0)->text()] = table->item(row, 4)->text();
    }
    QCOMPARE(dropped, (QMap<QString, QString>{{"navigation.courseOverGroundTrue", "1"},
                                              {"environment.wind.angleApparent", "1"},
                                              {"environment.water.temperature", "1"},
                                              {"environment.depth.belowTransducer", "2"},
                                              {"navigation.speedOverGround", "0"}}));
    const QString lines =
        window.form.findChild<QPlainTextEdit*>(QStringLiteral("MonitorLines"))->toPlainText();
    // 7 rad × 57.2958 gives 401.07°, which the monitor lists with "(out of range, not shown)".
    QVERIFY2(lines.contains(QStringLiteral("navigation.courseOverGroundTrue 401.")) &&
                 lines.contains(QStringLiteral("(out of range, not shown)")),
             qPrintable(lines));
  }

  // The address a Signal K server advertises for its stream is taken as it is; Pelorix asks
  // for that path with its own query.
  void the_advertised_stream_address_connects_data() {
    QTest::addColumn<QString>("rest");
    QTest::newRow("the stream path") << "/signalk/v1/stream";
    QTest::newRow("with a query") << "/signalk/v1/stream?subscribe=self";
    QTest::newRow("with a slash") << "/signalk/v1/stream/";
  }
  void the_advertised_stream_address_connects() {
    QFETCH(QString, rest);
    SignalKTestServer server;
    QVERIFY(server.listen());
    // Whatever path, query or trailing slash follows the advertised address, the request asks for
    // "/signalk/v1/stream" with "subscribe=none".
    Window window(server.address() + rest);
    QTRY_COMPARE(server.received.size(), 1);
    QCOMPARE(server.requests[0].url().path(), QStringLiteral("/signalk/v1/stream"));
    QCOMPARE(server.requests[0].url().query(), QStringLiteral("subscribe=none"));
    server.send(signalk_delta("environment.depth.belowTransducer", "3.7"));
    QTRY_COMPARE(value_text(window.form, "Text1", 1), QStringLiteral("3.7 Mtr."));
  }

  void a_server_that_never_answers_the_handshake_is_left_and_tried_again() {
    QTcpServer mute;  // accepts the connection, never answers the WebSocket handshake
    QVERIFY(mute.listen(QHostAddress::LocalHost));
    int connections = 0;
    QList<QTcpSocket*> held;
    connect(&mute, &QTcpServer::newConnection, [&] {
      while (mute.hasPendingConnections()) held << mute.nextPendingConnection(), ++connections;
    });
    SignalKSource source(
        *parse_source_address(QStringLiteral("ws://127.0.0.1:%1").arg(mute.serverPort())),
        QString(), NetworkTiming{100, 300, 400});
    source.open();
    // A second connection means the source gave up on the handshake it never got and tried again.
    QTRY_COMPARE_WITH_TIMEOUT(connections, 2, 3000);
    QCOMPARE(source.status_text(), QStringLiteral("Port Error"));
  }

  void the_token_is_sent_as_a_header_its_file_made_private_and_never_shown() {
    SignalKTestServer server;
    QVERIFY(server.listen());
    PortsFolder folder;
    const QString token_path = folder.config_path() + QStringLiteral("/signalk-token");
    {
      QFile file(token_path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      // Only the first line is the token; the rest is ignored.
      file.write("s3cret-token\nsecond line ignored\n");
    }
    // Made readable by others first, so finding 0600 afterwards shows the window tightened the
    // file itself.
    QVERIFY(::chmod(QFile::encodeName(token_path).constData(), 0644) == 0);
    Form1 form(folder.mapping());
    form.start(server.address());
    QTRY_COMPARE(panel_text(form, 1), QStringLiteral("No data"));
    // The token goes only in a Bearer header, never in the URL, the shown address or the panel.
    QCOMPARE(server.requests[0].rawHeader("Authorization"), QByteArray("Bearer s3cret-token"));
    QVERIFY(!server.requests[0].url().toString().contains(QStringLiteral("s3cret")));
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(token_path).constData(), &st) == 0);
    QCOMPARE(st.st_mode & 0777, 0600u);
    QVERIFY(!source_of(form)->address().contains(QStringLiteral("s3cret")));
    QVERIFY(!panel_text(form, 1).contains(QStringLiteral("s3cret")));
  }

  void a_token_file_that_is_a_link_is_not_read() {
    SignalKTestServer server;
    QVERIFY(server.listen());
    PortsFolder folder;
    const QString target = folder.config_path() + QStringLiteral("/elsewhere");
    {
      QFile file(target);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("linked-token\n");
    }
    // signalk-token is a symbolic link to a file that holds a token.
    QVERIFY(QFile::link(target, folder.config_path() + QStringLiteral("/signalk-token")));
    Form1 form(folder.mapping());
    form.start(server.address());
    QTRY_COMPARE(server.requests.size(), 1);
    QVERIFY(!server.requests[0].hasRawHeader("Authorization"));
    // The address text says no token was sent.
    QVERIFY(source_of(form)->address().contains(QStringLiteral("no token sent")));
  }

  void wss_refuses_a_certificate_it_cannot_verify() {
    // The server uses the certificate from server_tls(), which the client does not trust by
    // default.
    SignalKTestServer server(QWebSocketServer::SecureMode);
    server.server.setSslConfiguration(server_tls());
    QVERIFY(server.listen());
    int refused = 0;
    connect(&server.server, &QWebSocketServer::sslErrors, [&] { ++refused; });
    connect(&server.server, &QWebSocketServer::peerVerifyError, [&] { ++refused; });
    Window window(server.address("wss"));
    // The hint and the monitor say why, not only "Port Error".
    QTRY_VERIFY2(panel_hint(window.form, 1).contains(QStringLiteral("certificate not trusted")),
                 qPrintable(panel_hint(window.form, 1)));
    // The panel still says "Port Error"; the reason is in the hint and the monitor.
    QCOMPARE(panel_text(window.form, 1), QStringLiteral("Port Error"));
    window.form.monitoring()->show_monitor();
    window.form.monitoring()->data_monitor()->refresh();
    const auto* monitor_source = window.form.findChild<QLabel*>(QStringLiteral("MonitorSource"));
    QVERIFY2(monitor_source->text().contains(QStringLiteral("certificate not trusted")),
             qPrintable(monitor_source->text()));
    // No client finished the handshake, so nothing was received.
    QCOMPARE(server.received.size(), 0);
    QVERIFY(server.clients.isEmpty());
  }

  void wss_connects_to_a_server_whose_certificate_is_trusted() {
    SignalKTestServer server(QWebSocketServer::SecureMode);
    server.server.setSslConfiguration(server_tls());
    QVERIFY(server.listen());
    // The global default is kept so it can be put back after the test.
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = before;
    // The test certificate added as a trusted CA for every later connection in this process.
    trusting.addCaCertificate(certificate());
    QSslConfiguration::setDefaultConfiguration(trusting);
    {
      // Inside a block, so the window and its connection are gone before the default is put back.
      Window window(server.address("wss"));
      QTRY_COMPARE_WITH_TIMEOUT(panel_text(window.form, 1), QStringLiteral("No data"), 5000);
      server.send(signalk_delta("environment.depth.belowTransducer", "3.7"));
      QTRY_COMPARE(value_text(window.form, "Text1", 1), QStringLiteral("3.7 Mtr."));
      QCOMPARE(panel_text(window.form, 1), QStringLiteral("Signal K"));
      // Once the certificate is trusted, the hint says nothing about certificates.
      QVERIFY(!panel_hint(window.form, 1).contains(QStringLiteral("certificate")));
    }
    QSslConfiguration::setDefaultConfiguration(before);
  }

 private:
  // Reads the test certificate in PEM form; server_tls() uses it as the server's own, and the
  // trusting test uses it as a CA.
  static QSslCertificate certificate() {
    QFile file(QStringLiteral(PELORIX_TEST_DATA "/signalk-test.crt"));
    file.open(QIODevice::ReadOnly);
    return QSslCertificate(&file, QSsl::Pem);
  }
  // The default configuration with the test certificate and its RSA private key.
  static QSslConfiguration server_tls() {
    QFile key_file(QStringLiteral(PELORIX_TEST_DATA "/signalk-test.key"));
    key_file.open(QIODevice::ReadOnly);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);  // the server asks no client certificate
    tls.setLocalCertificate(certificate());
    tls.setPrivateKey(QSslKey(&key_file, QSsl::Rsa, QSsl::Pem));
    return tls;
  }
};

QTEST_MAIN(SignalKSourceTest)
#include "signalk_source_test.moc"
