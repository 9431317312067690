// Sharing the lines received with TCP clients: byte for byte what the session accepted, to as many
// as 32 clients, none of whom can hold up the others, the session, or reach into either.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QHostInfo>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <memory>
#include <random>
#include <vector>

#include "fake_source.h"
#include "network_checks.h"
#include "quantity/quantity.h"
#include "session/session.h"
#include "settings/settings.h"
#include "share/sharing.h"
#include "sources/source_factory.h"
#include "sources/source_kinds.h"
#include "test_files.h"

using namespace pelorix;
using namespace pelorix::test;

namespace {

// A source of readings, as a Signal K server is: nothing in it is a line to share.
class FakeSignalK : public Source {
 public:
  explicit FakeSignalK(QObject* parent) : Source(*kind_of_address("ws://"), parent) {}
  bool is_open() const override { return true; }
  QString status_text() const override { return QStringLiteral("SK"); }
  QString address() const override { return QStringLiteral("fake signal k"); }
  void close() override {}
};

// A client that reads everything it is sent.
struct Reader {
  QTcpSocket socket;
  QByteArray received;

  explicit Reader(quint16 port) {
    QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, port);
  }
};

// A client that reads only when told to, with a small receive buffer so that the kernel holds
// little for it: a plotter that hangs. A plain socket, for its buffer is set before it connects.
struct Staller {
  int fd = -1;

  explicit Staller(quint16 port) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) fd = -1;
  }
  ~Staller() {
    if (fd >= 0) ::close(fd);
  }
  // What the kernel holds for it now; false once the server has closed it.
  bool read_all(QByteArray& into) {
    char chunk[65536];
    while (true) {
      const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n > 0) {
        into.append(chunk, n);
        continue;
      }
      return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
  }
};

// Another program on this machine that reads the share and serves what it reads, as a
// multiplexer or a Signal K server's NMEA relay does, with an instrument of its own: chosen as
// Pelorix's source, it closes a loop. It holds what it read from the share while told to.
struct Relay {
  QTcpSocket from_share;
  QTcpServer server;
  QList<QTcpSocket*> clients;
  QByteArray read;  // everything the share sent it
  qsizetype forwarded = 0;
  bool holding = false;

  explicit Relay(quint16 share_port) {
    server.listen(QHostAddress::LocalHost);
    QObject::connect(&server, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* client = server.nextPendingConnection()) clients << client;
    });
    QObject::connect(&from_share, &QTcpSocket::readyRead, [this] {
      read += from_share.readAll();
      forward();
    });
    from_share.connectToHost(QHostAddress::LocalHost, share_port);
  }
  QString address() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort()); }
  // A line of its own instrument.
  void say(const QByteArray& line) {
    for (QTcpSocket* client : clients) client->write(line);
  }
  void let_go() {
    holding = false;
    forward();
  }

 private:
  void forward() {
    if (holding) return;
    say(read.mid(forwarded));
    forwarded = read.size();
  }
};

// The window's data path with a share: a fake source into a session, the share following the
// settings as the window's does. A network address opens the real source.
struct Rig {
  PortsFolder folder;
  SettingsStore settings;
  Session session{folder.mapping()};
  FakeSource* fake = nullptr;
  bool next_is_signalk = false;
  Sharing sharing;
  quint16 port = free_tcp_port();
  // Every line the session read, as its counter saw it; an echo of the share marked.
  QStringList counted;

  explicit Rig(share::ShareLimits limits = {}) : sharing(session, settings, limits) {
    session.set_source_factory(
        [this](const QString& comport, SerialSource::Watch watch, QObject* p) {
          if (kind_of_address(comport.toStdString())) {
            return open_source(comport, folder.mapping(), watch, p);
          }
          if (next_is_signalk) return static_cast<Source*>(new FakeSignalK(p));
          fake = new FakeSource(comport, p);
          return static_cast<Source*>(fake);
        });
    session.set_line_counter([this](const nmea::Received& received, std::size_t, bool echo) {
      counted << QString::fromLatin1(received.line.data(), qsizetype(received.line.size())) +
                     (echo ? QStringLiteral(" (echo)") : QString());
    });
    session.open(QStringLiteral("1"), SerialSource::Watch::links);
    settings.set(SettingKey::share, QStringLiteral("127.0.0.1:%1").arg(port));
  }

  const share::ShareState& state() { return sharing.server().state(); }

  std::vector<std::unique_ptr<Reader>> readers(int count) {
    std::vector<std::unique_ptr<Reader>> made;
    const int before = state().clients;
    for (int i = 0; i < count; ++i) made.push_back(std::make_unique<Reader>(port));
    [&] { QTRY_COMPARE(state().clients, before + count); }();
    return made;
  }
};

QByteArray numbered_lines(int count) {
  QByteArray bytes;
  for (int i = 0; i < count; ++i) {
    bytes += QByteArrayLiteral("$GPTXT,01,01,02,line ") +
             QByteArray::number(i).rightJustified(6, '0') +
             QByteArrayLiteral(" of a stream that a slow client falls behind on\r\n");
  }
  return bytes;
}

// How many of `lines` `received` holds, each whole and in order with none between, or -1 when it
// holds anything else: a line of its own, a piece of a line amid others. Only the end may be a
// piece of a line, cut when the client was closed.
int whole_lines_in_order(const QByteArray& received, const QByteArray& lines) {
  qsizetype at = 0;
  int held = 0;
  for (const QByteArray& line : lines.split('\n')) {
    const QByteArray whole = line + '\n';
    if (line.isEmpty() || received.mid(at, whole.size()) != whole) continue;
    at += whole.size();
    ++held;
  }
  return received.indexOf('\n', at) < 0 ? held : -1;
}

}  // namespace

class ShareServerTest : public QObject {
  Q_OBJECT

 private slots:
  // With wrong checksums accepted, every line of a capture is shared: the clients read the very
  // bytes the source delivered, however the source cut them.
  void clients_read_the_received_bytes_in_any_chunking_data() {
    QTest::addColumn<QString>("log");
    QTest::addColumn<int>("chunk");
    for (const char* log :
         {"bundg_zeus_9.log", "plaka.head2000.log", "checksums.log", "stray_lf.log"}) {
      for (int chunk : {1, 7, 4096}) {
        QTest::addRow("%s in %d-byte chunks", log, chunk) << QString::fromLatin1(log) << chunk;
      }
    }
  }
  void clients_read_the_received_bytes_in_any_chunking() {
    QFETCH(QString, log);
    QFETCH(int, chunk);
    const QByteArray bytes = file_bytes(QStringLiteral(PELORIX_TEST_DATA "/") + log);
    QVERIFY(bytes.endsWith("\r\n"));
    Rig rig;
    rig.session.accept_wrong_checksums(true);
    auto readers = rig.readers(2);
    feed_in_chunks(*rig.fake, bytes, chunk);
    for (const auto& reader : readers) {
      QTRY_COMPARE(reader->received.size(), bytes.size());
      QCOMPARE(reader->received, bytes);
    }
    QCOMPARE(rig.state().lines_dropped, 0u);
  }

  // The checksum rule drops a damaged sentence before anything shows it, and before any client
  // reads it too; accepted by the user's choice, it is passed on as it came.
  void a_line_the_checksum_rule_drops_is_not_shared_data() {
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QByteArray>("shared");
    const QByteArray good = "$SDDBT,12.1,f,3.7,M,2.0,F*32\r\n";
    const QByteArray bad = "$SDDBT,12.1,f,9.9,M,2.0,F*32\r\n";
    const QByteArray bare = "$IIMTW,18.5,C\r\n";  // no checksum: nothing to find wrong
    QTest::newRow("dropped") << false << good + bare;
    QTest::newRow("accepted") << true << good + bad + bare;
  }
  void a_line_the_checksum_rule_drops_is_not_shared() {
    QFETCH(bool, accept);
    QFETCH(QByteArray, shared);
    Rig rig;
    rig.session.accept_wrong_checksums(accept);
    auto readers = rig.readers(1);
    rig.fake->send("$SDDBT,12.1,f,3.7,M,2.0,F*32\r\n$SDDBT,12.1,f,9.9,M,2.0,F*32\r\n");
    rig.fake->send("$IIMTW,18.5,C\r\n$IIMTW,19");  // the last not yet a line
    QTRY_COMPARE(readers[0]->received, shared);
    QTest::qWait(50);  // nothing more comes: the unfinished line stays the session's
    QCOMPARE(readers[0]->received, shared);
  }

  // A client is sent the sentence, never the noise on the line before its "$" or "!": a client
  // that takes the line whole would read a damaged sentence. Only a good checksum vouches that
  // the noise left the rest whole; a line that holds no sentence goes as it came.
  void noise_before_a_sentence_never_reaches_a_client_data() {
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QByteArray>("shared");
    const QByteArray depth = "$SDDBT,12.1,f,3.7,M,2.0,F*32";
    const QByteArray ais = "!AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0*5C";
    QTest::newRow("a noise byte before a sentence with a good checksum")
        << "\x13" + depth << depth + "\r\n";
    QTest::newRow("noise before an AIS sentence") << "\xff\xfe" + ais << ais + "\r\n";
    QTest::newRow("noise before a sentence without a checksum")
        << QByteArray("x$IIMTW,18.5,C") << QByteArray();
    QTest::newRow("noise before a sentence with a wrong checksum")
        << QByteArray("x$SDDBT,12.1,f,9.9,M,2.0,F*32") << QByteArray();
    QTest::newRow("a TAG block before a sentence, as it came")
        << "\\s:r3669961*0F\\" + ais << "\\s:r3669961*0F\\" + ais + "\r\n";
    QTest::newRow("a line without a sentence, as it came")
        << QByteArray("# a log's comment") << QByteArray("# a log's comment\r\n");
  }
  void noise_before_a_sentence_never_reaches_a_client() {
    QFETCH(QByteArray, received);
    QFETCH(QByteArray, shared);
    Rig rig;
    auto readers = rig.readers(1);
    const QByteArray after = "$IIMTW,18.5,C*1F\r\n";
    rig.fake->send(received + "\r\n" + after);
    QTRY_VERIFY(readers[0]->received.endsWith(after));
    QCOMPARE(readers[0]->received, shared + after);
  }

  // A line the share passed on that comes back in through another program is its echo: it
  // renews no value (the depth's time left runs on as if it had not come) and is not passed
  // on again, so it does not go round without end. The monitor's counter marks it.
  void an_echo_through_another_program_renews_nothing_and_goes_round_once() {
    Rig rig;
    Relay relay(rig.port);
    QTRY_COMPARE(rig.state().clients, 1);
    rig.session.open(relay.address(), SerialSource::Watch::links);
    QTRY_COMPARE(relay.clients.size(), 1);
    relay.holding = true;
    const QByteArray depth = "$SDDBT,12.1,f,3.7,M,2.0,F*32\r\n";
    relay.say(depth);
    QTRY_COMPARE(relay.read, depth);
    const auto depth_key = quantity::Key::depth;
    const int lifetime = quantity::row(depth_key).lifetime;
    for (int tick = 1; tick < lifetime; ++tick) rig.session.tick();
    QVERIFY(rig.session.state().present(depth_key));
    const int left = rig.session.state().ticks_left(depth_key);

    relay.let_go();
    QTRY_COMPARE(rig.counted, QStringList({"$SDDBT,12.1,f,3.7,M,2.0,F*32",
                                           "$SDDBT,12.1,f,3.7,M,2.0,F*32 (echo)"}));
    QCOMPARE(rig.session.state().ticks_left(depth_key), left);
    // A line of the relay's instrument after it reaches the share right behind the first: the
    // echo was not passed on between them.
    const QByteArray temperature = "$IIMTW,18.5,C*1F\r\n";
    relay.say(temperature);
    QTRY_VERIFY(relay.read.endsWith(temperature));
    QCOMPARE(relay.read, depth + temperature);
  }

  // Pelorix never reads its own share: an address of this machine at the share's port is
  // refused, whichever way it names the machine (a name only once it is connected), and panel 1's
  // hint says why. Once the share has gone, the port may be another program's, and is read.
  void a_source_at_the_shares_own_port_is_refused_data() {
    QTest::addColumn<QString>("listening");
    QTest::addColumn<QString>("host");
    QTest::newRow("127.0.0.1") << QStringLiteral("127.0.0.1") << QStringLiteral("127.0.0.1");
    QTest::newRow("localhost") << QStringLiteral("127.0.0.1") << QStringLiteral("LocalHost");
    QTest::newRow("another loopback address")
        << QStringLiteral("127.0.0.1") << QStringLiteral("127.0.0.2");
    QTest::newRow("the any-address") << QStringLiteral("*") << QStringLiteral("0.0.0.0");
    QTest::newRow("the machine's name") << QStringLiteral("*") << QHostInfo::localHostName();
  }
  void a_source_at_the_shares_own_port_is_refused() {
    QFETCH(QString, listening);
    QFETCH(QString, host);
    if (QHostInfo::fromName(host).addresses().isEmpty()) {
      QSKIP("this machine's name does not lead to an address here");
    }
    Rig rig;
    rig.settings.set(SettingKey::share, QStringLiteral("%1:%2").arg(listening).arg(rig.port));
    QVERIFY(rig.sharing.server().is_listening());
    const QString address = QStringLiteral("tcp://%1:%2").arg(host).arg(rig.port);
    rig.session.open(address, SerialSource::Watch::links);
    const Source& source = *rig.session.source();
    QTRY_VERIFY(source.address().contains(QStringLiteral("Pelorix's own share: not read")));
    QCOMPARE(source.status_text(), QStringLiteral("Port Error"));
    QVERIFY(source.address().startsWith(address));
    QTRY_COMPARE(rig.state().clients, 0);
    QVERIFY(!source.is_open());

    rig.settings.set(SettingKey::share, QString());
    QTcpServer other_program;
    QVERIFY(other_program.listen(QHostAddress::Any, rig.port));
    QTRY_VERIFY_WITH_TIMEOUT(other_program.hasPendingConnections(), 5000);
    other_program.nextPendingConnection()->write("$IIMTW,18.5,C*1F\r\n");
    QTRY_VERIFY(source.is_open());
    QCOMPARE(source.address(), address);
  }

  // 32 clients read every line; the 33rd is closed at once, and its place is free again when
  // one of the 32 leaves.
  void thirty_two_clients_and_the_thirty_third() {
    Rig rig;
    auto readers = rig.readers(32);
    Reader late(rig.port);
    QSignalSpy late_closed(&late.socket, &QTcpSocket::disconnected);
    QVERIFY(late_closed.wait(5000));
    QCOMPARE(rig.state().clients, 32);
    QCOMPARE(rig.state().clients_refused, 1u);
    const QByteArray lines = numbered_lines(200);
    feed_in_chunks(*rig.fake, lines, 512, [] { QCoreApplication::processEvents(); });
    for (const auto& reader : readers) QTRY_COMPARE(reader->received, lines);
    QVERIFY(late.received.isEmpty());
    readers.back()->socket.disconnectFromHost();
    QTRY_COMPARE(rig.state().clients, 31);
    auto again = rig.readers(1);
    rig.fake->send("$IIMTW,18.5,C\r\n");
    QTRY_COMPARE(again[0]->received, QByteArray("$IIMTW,18.5,C\r\n"));
  }

  // A client that stops reading loses whole lines once its bound is full, counted, and is closed
  // when it stays behind; the session and the client that reads get every line meanwhile.
  void a_client_that_stops_reading_loses_whole_lines_and_is_closed() {
    Rig rig({.backlog_bytes = 16 * 1024,
             .behind_limit = std::chrono::milliseconds(300),
             .send_buffer_bytes = 4096});
    auto readers = rig.readers(1);
    Staller staller(rig.port);
    QVERIFY(staller.fd >= 0);
    QTRY_COMPARE(rig.state().clients, 2);
    const QByteArray lines = numbered_lines(20000);
    QByteArray stalled;
    // It reads a little once, so that lines it missed lie between lines it got.
    int chunks = 0;
    feed_in_chunks(*rig.fake, lines, 4096, [&] {
      QCoreApplication::processEvents();
      if (++chunks == 200) staller.read_all(stalled);
    });
    QVERIFY(rig.state().lines_dropped > 0);
    QCOMPARE(rig.counted.size(), 20000);
    QTRY_COMPARE(rig.state().clients, 1);
    QTRY_COMPARE(readers[0]->received.size(), lines.size());
    QCOMPARE(readers[0]->received, lines);
    QTRY_VERIFY(!staller.read_all(stalled));
    const int held = whole_lines_in_order(stalled, lines);
    QVERIFY2(held > 0 && held < 20000, qPrintable(QString::number(held)));
  }

  // The time a client may stay behind counts from when it fell behind: the lines dropped for it
  // meanwhile do not start it again, or a client that never reads would stay for good while the
  // instruments talk, and 32 such would shut every other client out.
  void a_client_behind_is_closed_while_its_lines_are_still_dropped() {
    const std::chrono::milliseconds limit(300);
    Rig rig({.backlog_bytes = 16 * 1024, .behind_limit = limit, .send_buffer_bytes = 4096});
    Staller staller(rig.port);
    QTRY_COMPARE(rig.state().clients, 1);
    const QByteArray lines = numbered_lines(40);
    QElapsedTimer dropping;
    while (rig.state().clients == 1 &&
           (!dropping.isValid() || dropping.elapsed() < 10 * limit.count())) {
      const std::uint64_t dropped = rig.state().lines_dropped;
      rig.fake->send(lines);
      if (rig.state().lines_dropped > dropped && !dropping.isValid()) dropping.start();
      QTest::qWait(5);
    }
    QVERIFY(dropping.isValid());
    QCOMPARE(rig.state().clients, 0);
  }

  // One that falls behind for a moment and catches up keeps its connection.
  void a_client_that_catches_up_stays() {
    Rig rig({.backlog_bytes = 16 * 1024,
             .behind_limit = std::chrono::milliseconds(300),
             .send_buffer_bytes = 4096});
    Staller staller(rig.port);
    QTRY_COMPARE(rig.state().clients, 1);
    const QByteArray lines = numbered_lines(20000);
    qsizetype at = 0;
    while (rig.state().lines_dropped == 0 && at < lines.size()) {
      rig.fake->send(lines.mid(at, 4096));
      at += 4096;
      QCoreApplication::processEvents();
    }
    QVERIFY(rig.state().lines_dropped > 0);
    QByteArray got;
    QElapsedTimer caught_up;
    caught_up.start();
    while (caught_up.elapsed() < 1000) {  // three times its limit, reading all the while
      QVERIFY(staller.read_all(got));
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QCOMPARE(rig.state().clients, 1);
    QVERIFY(whole_lines_in_order(got, lines) > 0);
  }

  // What clients send, junk or a flood, is read and thrown away: it reaches neither the session
  // nor the other clients, and holding it costs at most one chunk per client.
  void junk_and_floods_from_clients_go_nowhere() {
    Rig rig;
    auto readers = rig.readers(3);
    const QByteArray junk =
        QByteArray("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n") +
        QByteArray("\0\xff\r\n", 4) + QByteArray(1 << 20, '\x1b');
    readers[1]->socket.write(junk);
    for (int i = 0; i < 8; ++i) readers[2]->socket.write(junk);
    const QByteArray lines = numbered_lines(2000);
    feed_in_chunks(*rig.fake, lines, 1024, [&] {
      QCoreApplication::processEvents();
      for (const QTcpSocket* held : rig.sharing.findChildren<QTcpSocket*>()) {
        QVERIFY(held->bytesAvailable() <= share::ShareLimits{}.input_chunk);
      }
    });
    for (const auto& reader : readers) QTRY_COMPARE(reader->received, lines);
    QTRY_COMPARE(readers[2]->socket.bytesToWrite(), 0);
    QCOMPARE(rig.counted.size(), 2000);
    QVERIFY(!rig.counted.contains(
        QStringLiteral("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A")));
    QCOMPARE(rig.state().clients, 3);
  }

  // A share that goes, as the window's does when the window closes, tells nobody: whoever showed
  // its state may be gone before it.
  void a_share_that_goes_tells_nothing() {
    auto server = std::make_unique<share::ShareServer>();
    QVERIFY(server->listen(QHostAddress::LocalHost, 0));
    Reader reader(server->port());
    QTRY_COMPARE(server->state().clients, 1);
    int told = 0;
    QObject::connect(server.get(), &share::ShareServer::state_changed, [&told] { ++told; });
    server.reset();
    QCOMPARE(told, 0);
    QTRY_COMPARE(reader.socket.state(), QAbstractSocket::UnconnectedState);
  }

  // A Signal K server sends values, not lines: the share says so and stops listening, and takes
  // up again with the next source that sends lines.
  void a_signalk_source_has_nothing_to_share() {
    Rig rig;
    auto readers = rig.readers(1);
    QSignalSpy told(&rig.sharing, &Sharing::state_changed);
    rig.next_is_signalk = true;
    rig.session.open(QStringLiteral("ws"), SerialSource::Watch::links);
    QVERIFY(!rig.sharing.server().is_listening());
    QVERIFY(rig.sharing.state_text().contains(QStringLiteral("Signal K")));
    QVERIFY(!told.isEmpty());
    QTRY_COMPARE(readers[0]->socket.state(), QAbstractSocket::UnconnectedState);
    rig.next_is_signalk = false;
    rig.session.open(QStringLiteral("1"), SerialSource::Watch::links);
    QVERIFY(rig.sharing.server().is_listening());
    auto again = rig.readers(1);
    rig.fake->send("$IIMTW,18.5,C\r\n");
    QTRY_COMPARE(again[0]->received, QByteArray("$IIMTW,18.5,C\r\n"));
  }

  // The share follows its setting: off closes port and clients, a new address listens there, a
  // port taken by another program is told.
  void the_share_follows_its_setting() {
    Rig rig;
    auto readers = rig.readers(1);
    QCOMPARE(rig.sharing.state_text(),
             QStringLiteral("Sharing on 127.0.0.1:%1: 1 client, 0 lines dropped").arg(rig.port));
    rig.settings.set(SettingKey::share, QString());
    QVERIFY(!rig.sharing.server().is_listening());
    QCOMPARE(rig.sharing.state_text(), QString());
    QTRY_COMPARE(readers[0]->socket.state(), QAbstractSocket::UnconnectedState);
    QTcpServer squatter;
    QVERIFY(squatter.listen(QHostAddress::LocalHost));
    rig.settings.set(SettingKey::share, QStringLiteral("127.0.0.1:%1").arg(squatter.serverPort()));
    QVERIFY(rig.sharing.state_text().startsWith(
        QStringLiteral("Sharing on 127.0.0.1:%1 failed: ").arg(squatter.serverPort())));
    rig.settings.set(SettingKey::share, QStringLiteral("localhost:%1").arg(rig.port));
    QVERIFY(rig.sharing.server().is_listening());
  }
};

QTEST_MAIN(ShareServerTest)
#include "share_server_test.moc"
