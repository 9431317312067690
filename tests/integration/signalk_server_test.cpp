// A real Signal K server (the pinned npm signalk-server, installed into the build by
// scripts/install-signalk-server) fed by pelorix-sim over its NMEA 0183 TCP provider. Two
// windows read the same simulated boat, one from the server's NMEA 0183 relay over TCP and one
// from its WebSocket stream; both must show the simulator's traced state within the display's
// rounding.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <map>
#include <optional>

#include "display/form1.h"
#include "form_probe.h"
#include "network_checks.h"
#include "pty_port.h"
#include "sim_trace.h"

using namespace pelorix;
using namespace pelorix::test;

namespace {

// The traced state of the last sentence of any of `types`.
std::optional<std::map<QString, double>> last_of(const std::vector<SimTraceLine>& trace,
                                                 const QStringList& types) {
  for (auto it = trace.rbegin(); it != trace.rend(); ++it) {
    if (types.contains(it->type())) return it->state;
  }
  return std::nullopt;
}

// A read-out's number, signed where its text says the side: "038° <<" is -38, "54° 04.87' S"
// is -54.0811...
std::optional<double> shown_value(const QString& text) {
  static const QRegularExpression position(QStringLiteral("^(\\d+)° (\\d+\\.\\d+)' ([NSEW])$"));
  static const QRegularExpression number(QStringLiteral("(-?\\d+(?:\\.\\d+)?)"));
  if (const auto m = position.match(text); m.hasMatch()) {
    const double degrees = m.captured(1).toDouble() + m.captured(2).toDouble() / 60;
    const QString hemisphere = m.captured(3);
    return hemisphere == QLatin1String("S") || hemisphere == QLatin1String("W") ? -degrees
                                                                                : degrees;
  }
  const auto m = number.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const double value = m.captured(1).toDouble();
  return text.endsWith(QLatin1String("<<")) ? -value : value;
}

// One read-out: which traced value it shows, and how far the display may be from it: half its
// last digit plus half the last digit of the sentence field it came from.
struct Check {
  const char* box;
  const char* traced;
  double tolerance;
  QStringList relay_types;    // sentences that set it when read as NMEA 0183
  QStringList signalk_types;  // sentences the server turns into its Signal K path
};

const Check checks[] = {
    {"Text1_1", "depth", 0.05 + 0.05, {"DBT"}, {"DBT"}},
    {"Text2_1", "temp", 0.05 + 0.05, {"MTW"}, {"MTW"}},
    {"Text1_2", "awa", 0.5 + 0.05, {"VWR"}, {"VWR", "MWV"}},
    {"Text2_2", "aws", 0.05 + 0.05, {"VWR"}, {"VWR", "MWV"}},
    {"Text1_3", "cog", 0.05 + 0.05, {"RMC", "RMA"}, {"RMC", "VTG"}},
    {"Text2_3", "sog", 0.05 + 0.05, {"RMC", "RMA"}, {"RMC", "VTG"}},
    {"Text1_4", "lat", (0.005 + 0.00005) / 60, {"RMC", "GLL", "GGA", "RMA"}, {"RMC", "GLL", "GGA"}},
    {"Text2_4", "lon", (0.005 + 0.00005) / 60, {"RMC", "GLL", "GGA", "RMA"}, {"RMC", "GLL", "GGA"}},
};

// Empty when every read-out of `form` shows the traced state; otherwise what differs.
QString mismatches(const Form1& form, const std::vector<SimTraceLine>& trace, bool signalk) {
  QString problems;
  for (const Check& c : checks) {
    const auto state = last_of(trace, signalk ? c.signalk_types : c.relay_types);
    auto* box = form.findChild<QLineEdit*>(QLatin1String(c.box));
    const QString shown = box ? box->text() : QString();
    const auto value = shown_value(shown);
    if (!state || !value) {
      problems += QStringLiteral("%1 shows '%2'; ").arg(QLatin1String(c.box), shown);
      continue;
    }
    const double expected = state->at(QLatin1String(c.traced));
    if (std::fabs(*value - expected) > c.tolerance + 1e-9) {
      problems += QStringLiteral("%1 shows '%2', the boat had %3; ")
                      .arg(QLatin1String(c.box), shown)
                      .arg(expected, 0, 'f', 6);
    }
  }
  return problems;
}

}  // namespace

class SignalKServerTest : public QObject {
  Q_OBJECT

 private slots:
  void the_relay_and_the_stream_show_the_simulated_boat() {
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    QVERIFY2(!node.isEmpty(), "node is missing: scripts/install-deps installs it");
    QVERIFY2(QFile::exists(QStringLiteral(PELORIX_SIGNALK_SERVER)),
             "the Signal K server is missing: scripts/install-signalk-server installs it");

    // The simulator's feed: the server's provider connects here; the simulator starts once both
    // windows are listening, so that they see every sentence.
    QTcpServer feeder;
    QVERIFY(feeder.listen(QHostAddress::LocalHost));
    QTcpSocket* provider = nullptr;
    connect(&feeder, &QTcpServer::newConnection, [&] {
      while (feeder.hasPendingConnections()) provider = feeder.nextPendingConnection();
    });

    QTemporaryDir config;
    const quint16 http_port = free_tcp_port();
    const quint16 relay_port = free_tcp_port();
    write_settings(config.path(), feeder.serverPort());

    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), config.path());
    env.insert(QStringLiteral("PORT"), QString::number(http_port));
    env.insert(QStringLiteral("NMEA0183PORT"), QString::number(relay_port));
    env.insert(QStringLiteral("SIGNALK_DISABLE_SERVER_UPDATES"), QStringLiteral("1"));
    server.setProcessEnvironment(env);
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(node,
                 {QStringLiteral(PELORIX_SIGNALK_SERVER), QStringLiteral("-c"), config.path()});
    QVERIFY(server.waitForStarted());
    const auto stop_server = qScopeGuard([&] {
      server.terminate();
      if (!server.waitForFinished(5000)) server.kill();
      server.waitForFinished();
    });

    QVERIFY2(answers(http_port), qPrintable(QString::fromLocal8Bit(server.readAll())));
    QTRY_VERIFY_WITH_TIMEOUT(provider != nullptr, 20000);

    PortsFolder relay_folder;
    PortsFolder stream_folder;
    Form1 relay(relay_folder.mapping());
    Form1 stream(stream_folder.mapping());
    relay.start(QStringLiteral("tcp://127.0.0.1:%1").arg(relay_port));
    stream.start(QStringLiteral("ws://127.0.0.1:%1").arg(http_port));
    // Connected (the stream after the server's hello, and subscribed), nothing sent yet.
    QTRY_COMPARE_WITH_TIMEOUT(panel_text(relay, 1), QStringLiteral("No data"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(panel_text(stream, 1), QStringLiteral("No data"), 20000);

    const QString trace_path = config.path() + QStringLiteral("/trace.txt");
    QProcess sim;
    connect(&sim, &QProcess::readyReadStandardOutput,
            [&] { provider->write(sim.readAllStandardOutput()); });
    sim.start(QStringLiteral(PELORIX_SIM),
              {QStringLiteral("--stdout"), QStringLiteral("--baud"), QStringLiteral("19200"),
               QStringLiteral("--count"), QStringLiteral("150"), QStringLiteral("--seed"),
               QStringLiteral("11"), QStringLiteral("--trace"), trace_path});
    QVERIFY(sim.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(sim.state() == QProcess::NotRunning, 60000);
    QCOMPARE(sim.exitCode(), 0);
    provider->write(sim.readAllStandardOutput());
    provider->flush();

    const std::vector<SimTraceLine> trace = read_sim_trace(trace_path);
    QCOMPARE(trace.size(), std::size_t{150});
    QTRY_VERIFY2_WITH_TIMEOUT(mismatches(relay, trace, false).isEmpty(),
                              qPrintable(mismatches(relay, trace, false)), 4000);
    QTRY_VERIFY2_WITH_TIMEOUT(mismatches(stream, trace, true).isEmpty(),
                              qPrintable(mismatches(stream, trace, true)), 4000);
    QCOMPARE(panel_text(relay, 1), QStringLiteral("TCP"));
    QCOMPARE(panel_text(stream, 1), QStringLiteral("Signal K"));
    // Every quantity of the default pages, which the simulator's sentences renew, is alive, on
    // both windows.
    for (std::size_t q = 0; nmea::on_default_pages(nmea::Quantity(q)); ++q) {
      QVERIFY(lifetime(relay, nmea::Quantity(q)) > 0);
      QVERIFY(lifetime(stream, nmea::Quantity(q)) > 0);
    }
  }

 private:
  // Security off (no security.json, no --securityenabled), no discovery, no version check, one
  // NMEA 0183 provider: the simulator's TCP feed.
  static void write_settings(const QString& folder, quint16 feeder_port) {
    const QString settings = QStringLiteral(R"({
  "interfaces": {"tcp": false, "appstore": false},
  "ssl": false,
  "mdns": false,
  "vessel": {"name": "Pelorix test", "mmsi": "230000001"},
  "pipedProviders": [{
    "id": "sim", "enabled": true,
    "pipeElements": [{"type": "providers/simple", "options": {
      "logging": false, "type": "NMEA0183",
      "subOptions": {"type": "tcp", "host": "127.0.0.1", "port": %1, "validateChecksum": true}}}]
  }]
})")
                                 .arg(feeder_port);
    QFile file(folder + QStringLiteral("/settings.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(settings.toUtf8());
  }

  // Whether the server answers its discovery document within a minute.
  static bool answers(quint16 http_port) {
    QNetworkAccessManager web;
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/signalk").arg(http_port));
    for (int attempt = 0; attempt < 120; ++attempt) {
      QNetworkReply* reply = web.get(QNetworkRequest(url));
      if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000)) reply->abort();
      const bool ok =
          reply->error() == QNetworkReply::NoError &&
          QJsonDocument::fromJson(reply->readAll()).object().contains(QStringLiteral("endpoints"));
      reply->deleteLater();
      if (ok) return true;
      QTest::qWait(500);
    }
    return false;
  }
};

QTEST_MAIN(SignalKServerTest)
#include "signalk_server_test.moc"
