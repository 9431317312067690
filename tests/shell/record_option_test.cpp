// pelorix --record and --record-replace as a user meets them: the real program fed over TCP,
// recording into a file that holds a log already, into a pipe, and stopped by a signal.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include "program_run.h"
#include "test_files.h"

namespace {

using pelorix::test::file_bytes;
using pelorix::test::ProgramRun;

const QByteArray depth = "$SDDBT,22.3,f,6.8,M,3.7,F*3F\r\n";
const QByteArray temperature = "$SDMTW,18.5,C\r\n";

// The queues the kernel keeps for a TCP connection of this machine, as /proc/net/tcp lists them:
// for the socket from local port `local` to remote port `remote`, the bytes sent and not yet
// acknowledged, and the bytes received that its program has not read yet. {-1, -1} if none.
struct Queues {
  int unacknowledged = -1;
  int unread = -1;
};
Queues tcp_queues(quint16 local, quint16 remote) {
  QFile table(QStringLiteral("/proc/net/tcp"));
  if (!table.open(QIODevice::ReadOnly)) return {};
  const auto port = [](quint16 n) {
    return ':' + QByteArray::number(n, 16).toUpper().rightJustified(4, '0');
  };
  for (const QByteArray& line : table.readAll().split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() > 4 && fields[1].endsWith(port(local)) && fields[2].endsWith(port(remote))) {
      const QList<QByteArray> queues = fields[4].split(':');
      return {queues.value(0).toInt(nullptr, 16), queues.value(1).toInt(nullptr, 16)};
    }
  }
  return {};
}

// Pelorix with a private config folder on the offscreen platform, reading from a TCP server of
// the test's own; killed at the end whatever happened.
struct Run : ProgramRun {
  QTcpServer server;
  QTcpSocket* boat = nullptr;
  QProcess& pelorix = process;

  explicit Run(const QStringList& arguments) {
    server.listen(QHostAddress::LocalHost);
    pelorix.setReadChannel(QProcess::StandardError);
    start(QStringLiteral(PELORIX_BINARY),
          QStringList{QStringLiteral("--source"),
                      QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort())} +
              arguments);
  }
  // Whether Pelorix came far enough to open its source: a window that waits on a file never does.
  bool connected() {
    if (!server.waitForNewConnection(10000)) return false;
    boat = server.nextPendingConnection();
    return boat != nullptr;
  }
  void send(const QByteArray& bytes) {
    boat->write(bytes);
    boat->waitForBytesWritten(5000);
  }
  // Waits until Pelorix has read from its socket every byte sent to it: all of them acknowledged
  // by its side, and none left unread there.
  bool all_read() {
    return QTest::qWaitFor(
        [&] {
          return boat->bytesToWrite() == 0 &&
                 tcp_queues(server.serverPort(), boat->peerPort()).unacknowledged == 0 &&
                 tcp_queues(boat->peerPort(), server.serverPort()).unread == 0;
        },
        10000);
  }
  // What Pelorix wrote to standard error so far.
  QByteArray errors() { return pelorix.peek(1 << 20); }
};

}  // namespace

class RecordOptionTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir;

 private slots:
  void initTestCase() { QVERIFY(dir.isValid()); }

  // --record never empties a file that holds anything: it may be the very log a simulator is
  // replaying into this run. --record-replace does, on purpose.
  void a_file_that_holds_a_log_is_replaced_only_on_purpose_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("before");  // "<none>": no file
    QTest::addColumn<bool>("records");
    QTest::newRow("--record: a log is kept") << "--record" << depth << false;
    QTest::newRow("--record: an empty file is used") << "--record" << QByteArray() << true;
    QTest::newRow("--record: a new file") << "--record" << QByteArray("<none>") << true;
    QTest::newRow("--record-replace: a log is emptied") << "--record-replace" << depth << true;
    QTest::newRow("--record-replace=: a log is emptied") << "--record-replace=" << depth << true;
  }
  void a_file_that_holds_a_log_is_replaced_only_on_purpose() {
    QFETCH(QString, option);
    QFETCH(QByteArray, before);
    QFETCH(bool, records);
    const QString path = dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
    QFile::remove(path);
    if (before != "<none>") {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(before);
    }
    Run run(option.endsWith('=') ? QStringList{option + path} : QStringList{option, path});
    QVERIFY(run.connected());  // the display goes on either way
    run.send(temperature);
    if (records) {
      QTRY_COMPARE_WITH_TIMEOUT(file_bytes(path), temperature, 5000);
      QVERIFY2(!run.errors().contains("pelorix:"), run.errors().constData());
      return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(run.errors().contains("--record-replace"), 5000);
    QVERIFY2(run.errors().contains("will not empty " + QFile::encodeName(path) + ": it holds " +
                                   QByteArray::number(depth.size())),
             run.errors().constData());
    QVERIFY(run.all_read());
    QCOMPARE(file_bytes(path), before);
    QCOMPARE(run.pelorix.state(), QProcess::Running);
  }

  // A pipe that no program reads: refused at once. Waiting for a reader froze the window before
  // it opened its source.
  void a_pipe_without_a_reader_does_not_hold_up_the_window() {
    const QString fifo = dir.filePath(QStringLiteral("no-reader"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    Run run({QStringLiteral("--record"), fifo});
    QVERIFY(run.connected());
    QTRY_VERIFY_WITH_TIMEOUT(run.errors().contains("No such device or address"), 5000);
  }

  // The reader of a recording goes away: the recording fails, Pelorix goes on (it died of
  // SIGPIPE), and still stops cleanly when asked.
  void a_reader_that_goes_away_fails_the_recording_only() {
    const QString fifo = dir.filePath(QStringLiteral("reader-leaves"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int reader =
        ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    Run run({QStringLiteral("--record"), fifo});
    QVERIFY(run.connected());
    run.send(depth);
    QByteArray received;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
          char buffer[256];
          for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
            received.append(buffer, n);
          return received == depth;
        }(),
        5000);
    ::close(reader);
    run.send(temperature);
    QTRY_VERIFY_WITH_TIMEOUT(run.errors().contains("Broken pipe"), 5000);
    QCOMPARE(run.pelorix.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(run.pelorix.processId()), SIGTERM);
    QVERIFY(run.pelorix.waitForFinished(10000));
    QCOMPARE(run.pelorix.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.pelorix.exitCode(), 0);
  }

  // A stop by signal is a stop like closing the window: what arrived a moment ago, not yet
  // written out by the once-a-second flush, is in the file when the program has ended.
  void a_stop_signal_keeps_the_whole_recording_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGINT") << int(SIGINT);
  }
  void a_stop_signal_keeps_the_whole_recording() {
    QFETCH(int, signal);
    const QString path = dir.filePath(QStringLiteral("stopped-%1.nmea").arg(signal));
    Run run({QStringLiteral("--record"), path});
    QVERIFY(run.connected());
    run.send(depth);
    QTRY_COMPARE_WITH_TIMEOUT(file_bytes(path), depth, 5000);  // just written out
    run.send(temperature);
    QVERIFY(run.all_read());
    ::kill(static_cast<pid_t>(run.pelorix.processId()), signal);
    QVERIFY(run.pelorix.waitForFinished(10000));
    QCOMPARE(run.pelorix.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.pelorix.exitCode(), 0);
    QCOMPARE(file_bytes(path), depth + temperature);
  }
};

QTEST_MAIN(RecordOptionTest)
#include "record_option_test.moc"
