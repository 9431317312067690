// The program itself with sharing on, as a kiosk's supervisor starts and stops it: a stop is an
// ordinary end, never a crash, whatever the share was doing.
#include <signal.h>

#include <QTcpSocket>
#include <QTest>

#include "network_checks.h"
#include "program_run.h"

using pelorix::test::free_tcp_port;
using pelorix::test::ProgramRun;

class ShareProgramTest : public QObject {
  Q_OBJECT

 private slots:
  // The window is closed (here by SIGTERM, which closes it) while a client reads the share and
  // the source is still being tried: exit status 0.
  void a_program_that_shares_ends_cleanly() {
    const quint16 share = free_tcp_port();
    ProgramRun pelorix;
    pelorix.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    pelorix.start(QStringLiteral(PELORIX_BINARY),
                  {QStringLiteral("--share"), QString::number(share), QStringLiteral("--source"),
                   QStringLiteral("tcp://127.0.0.1:%1").arg(free_tcp_port())});
    QTcpSocket client;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
          if (client.state() == QAbstractSocket::UnconnectedState) {
            client.connectToHost(QHostAddress::LocalHost, share);
          }
          return client.state() == QAbstractSocket::ConnectedState;
        }(),
        15000);
    ::kill(static_cast<pid_t>(pelorix.process.processId()), SIGTERM);
    QVERIFY(pelorix.process.waitForFinished(10000));
    QCOMPARE(pelorix.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(pelorix.process.exitCode(), 0);
  }
};

QTEST_MAIN(ShareProgramTest)
#include "share_program_test.moc"
