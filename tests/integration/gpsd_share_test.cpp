// gpsd as a sailor would set it up beside Pelorix: the real program reads a TCP source and shares
// what it reads on a port, Debian's gpsd reads that port as its device, and gpspipe shows what
// gpsd made of it: the position, the depth and the wind Pelorix passed on.
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "network_checks.h"
#include "program_run.h"

namespace {

using pelorix::test::free_tcp_port;
using pelorix::test::ProgramRun;

// A boat at 48°07.038' N 11°31.000' E, 3.7 m under the keel, apparent wind 45° at 10.5 kn.
const QByteArray sentences =
    "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n"
    "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
    "$SDDBT,12.1,f,3.7,M,2.0,F*32\r\n"
    "$WIMWV,45.0,R,10.5,N,A*26\r\n";

// A program of the machine's, killed and waited for when the test ends, whatever happened.
struct Daemon {
  QProcess process;
  ~Daemon() {
    if (process.state() == QProcess::NotRunning) return;
    process.kill();
    process.waitForFinished(5000);
  }
};

}  // namespace

class GpsdShareTest : public QObject {
  Q_OBJECT

 private slots:
  void gpsd_reads_position_depth_and_wind_from_the_share() {
    const QString gpsd = QStandardPaths::findExecutable(
        QStringLiteral("gpsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    const QString gpspipe = QStandardPaths::findExecutable(QStringLiteral("gpspipe"));
    if (gpsd.isEmpty() || gpspipe.isEmpty()) {
      QFAIL("gpsd and gpspipe are needed (scripts/install-deps installs gpsd and gpsd-clients)");
    }
    // The instruments: a TCP server of the test's own that sends the boat's sentences twice a
    // second, as a multiplexer on the boat's network would.
    QTcpServer boat;
    QVERIFY(boat.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> listeners;
    connect(&boat, &QTcpServer::newConnection, [&] {
      while (QTcpSocket* socket = boat.nextPendingConnection()) listeners << socket;
    });
    QTimer talk;
    connect(&talk, &QTimer::timeout, [&] {
      for (QTcpSocket* socket : listeners) socket->write(sentences);
    });
    talk.start(500);

    const quint16 share_port = free_tcp_port();
    ProgramRun pelorix;
    pelorix.start(
        QStringLiteral(PELORIX_BINARY),
        {QStringLiteral("--source"), QStringLiteral("tcp://127.0.0.1:%1").arg(boat.serverPort()),
         QStringLiteral("--share"), QString::number(share_port)});
    QTRY_VERIFY_WITH_TIMEOUT(!listeners.isEmpty(), 15000);

    // gpsd in the foreground, on the share as its one device: no hotplug, no systemd, its control
    // socket in a folder of the test's own.
    QTemporaryDir run;
    const quint16 gpsd_port = free_tcp_port();
    Daemon daemon;
    daemon.process.setProcessChannelMode(QProcess::MergedChannels);
    daemon.process.start(gpsd, {QStringLiteral("-N"), QStringLiteral("-n"), QStringLiteral("-S"),
                                QString::number(gpsd_port), QStringLiteral("-F"),
                                run.filePath(QStringLiteral("control")),
                                QStringLiteral("tcp://127.0.0.1:%1").arg(share_port)});
    QVERIFY2(daemon.process.waitForStarted(5000), qPrintable(daemon.process.errorString()));

    // gpspipe asks for gpsd's reports (-w) and the sentences gpsd read from its device (-r);
    // gpsd opens its device (again) when a client watches.
    Daemon pipe;
    QByteArray reports;
    connect(&pipe.process, &QProcess::readyReadStandardOutput,
            [&] { reports += pipe.process.readAllStandardOutput(); });
    const auto watch = [&] {
      if (pipe.process.state() != QProcess::NotRunning) return;
      pipe.process.start(gpspipe, {QStringLiteral("-w"), QStringLiteral("-r"),
                                   QStringLiteral("127.0.0.1:%1").arg(gpsd_port)});
    };
    QTimer rewatch;  // gpsd may not listen yet when gpspipe first asks
    connect(&rewatch, &QTimer::timeout, watch);
    rewatch.start(500);
    watch();
    const auto reported = [&](const char* field) { return reports.contains(field); };
    QTRY_VERIFY2_WITH_TIMEOUT(
        reported("\"lat\":48.117300000") && reported("\"lon\":11.516666667") &&
            reported("\"depth\":3.700") && reported("$WIMWV,45.0,R,10.5,N,A*26"),
        (reports.right(2000) + "\n--- gpsd:\n" + daemon.process.readAll().right(2000)).constData(),
        20000);
    // The wind reached gpsd as sent. gpsd 3.22 (Debian 12) reports it in its fixes, 10.5 kn in
    // metres per second; gpsd 3.25 (Debian 13) reads MWV but puts no wind in its reports, so there
    // the sentence itself is what shows it arrived.
    if (reported("\"wangler\"")) {
      QVERIFY(reported("\"wangler\":45.0"));
      QVERIFY(reported("\"wspeedr\":5.4"));
    }
  }
};

QTEST_MAIN(GpsdShareTest)
#include "gpsd_share_test.moc"
