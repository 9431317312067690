// pelorix --source: the real program, started with a network address, a port whose ports-folder
// file names one, or a value it must refuse.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "program_run.h"

namespace {

// Pelorix started with `arguments`, in a config folder of its own.
struct Run : pelorix::test::ProgramRun {
  explicit Run(const QStringList& arguments) { start(QStringLiteral(PELORIX_BINARY), arguments); }
  QProcess& pelorix = process;
};

}  // namespace

class SourceOptionTest : public QObject {
  Q_OBJECT

 private slots:
  void an_address_is_opened_instead_of_com1_data() {
    QTest::addColumn<QString>("form");
    QTest::newRow("--source ADDRESS") << "--source";
    QTest::newRow("--source=ADDRESS") << "--source=";
  }
  void an_address_is_opened_instead_of_com1() {
    QFETCH(QString, form);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const QString address = QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort());
    Run run(form.endsWith('=') ? QStringList{form + address} : QStringList{form, address});
    QVERIFY(server.waitForNewConnection(10000));
  }

  void a_port_whose_file_names_an_address_opens_that_address() {
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    Run run({QStringLiteral("--source"), QStringLiteral("COM2")});
    QVERIFY(QDir().mkpath(run.config_path() + QStringLiteral("/pelorix/ports")));
    QFile file(run.config_path() + QStringLiteral("/pelorix/ports/com2"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("tcp://127.0.0.1:%1\n").arg(server.serverPort()).toUtf8());
    file.close();
    // Written after the start: a later run (the same options) takes it.
    run.pelorix.kill();
    run.pelorix.waitForFinished();
    run.pelorix.start(QStringLiteral(PELORIX_BINARY),
                      {QStringLiteral("--source"), QStringLiteral("com2")});
    QVERIFY(server.waitForNewConnection(10000));
  }

  // --record from the first byte; what arrived is in the file within a second or two while the
  // program runs, and stays there when it is killed without a chance to close the file.
  void record_writes_what_the_source_delivers_while_running() {
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("passage.nmea"));
    Run run({QStringLiteral("--source"),
             QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort()),
             QStringLiteral("--record"), file});
    QVERIFY(server.waitForNewConnection(10000));
    QTcpSocket* boat = server.nextPendingConnection();
    const QByteArray bytes = "$SDDBT,22.3,f,6.8,M,3.7,F*3F\r\n$SDMTW,18.5,C\r\n\xF8\x80";
    boat->write(bytes);
    QVERIFY(boat->waitForBytesWritten(5000));
    const auto recorded = [&] {
      QFile f(file);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    };
    QTRY_COMPARE_WITH_TIMEOUT(recorded(), bytes, 3000);
    run.pelorix.kill();
    run.pelorix.waitForFinished();
    QCOMPARE(recorded(), bytes);
  }

  void a_value_that_is_neither_is_refused_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no value") << QStringList{"--source"};
    QTest::newRow("a word") << QStringList{"--source", "boat"};
    QTest::newRow("port 0") << QStringList{"--source", "COM0"};
    QTest::newRow("an unknown scheme") << QStringList{"--source", "http://boat:3000"};
    QTest::newRow("a port out of range") << QStringList{"--source", "tcp://boat:70000"};
    QTest::newRow("TCP port 0") << QStringList{"--source", "tcp://127.0.0.1:0"};
    QTest::newRow("UDP port 0") << QStringList{"--source", "udp://:0"};
  }
  void a_value_that_is_neither_is_refused() {
    QFETCH(QStringList, arguments);
    Run run(arguments);
    QVERIFY(run.pelorix.waitForFinished(10000));
    QCOMPARE(run.pelorix.exitCode(), 2);
    const QByteArray error = run.pelorix.readAllStandardError();
    QVERIFY2(error.contains("'--source'") && error.contains("Try 'pelorix --help'"),
             error.constData());
  }
};

QTEST_MAIN(SourceOptionTest)
#include "source_option_test.moc"
