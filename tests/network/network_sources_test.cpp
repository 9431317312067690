// NMEA 0183 over TCP and UDP against real sockets of this process: what arrives, when the source
// is open, and how it comes back after a loss.
#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include "display/form1.h"
#include "form_probe.h"
#include "monitor/monitoring.h"
#include "network/connection_watch.h"
#include "network/tcp_source.h"
#include "network/udp_source.h"
#include "network_checks.h"
#include "nmea/line_framer.h"
#include "pty_port.h"
#include "sources/address.h"

using namespace pelorix;
using pelorix::test::check_back_off_restarts_on_delivery;
using pelorix::test::free_tcp_port;

namespace {

// Short times, so that a loss and its retry take a fraction of a second.
constexpr NetworkTiming quick{100, 300, 600};

// Reads a whole test data file into memory; a file that cannot be opened gives an empty array, so
// the checks on its content fail instead of the read.
QByteArray test_file(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Turns address text into the SourceAddress the source constructors take; the text must parse,
// since the result is dereferenced directly.
SourceAddress address_of(const QString& text) {
  return *parse_source_address(text);
}

// Everything a source delivered, and its states as panel 1 would show them.
struct Recorder {
  // Every bytes_received chunk, appended in arrival order, so packet and datagram boundaries do
  // not show here.
  QByteArray bytes;
  // status_text() as read at each state_changed, so a test can ask whether a state was passed
  // through even after it has gone.
  QStringList states;
  // Must be built before source.open(), or the first state changes would be missed.
  explicit Recorder(Source& source) {
    QObject::connect(&source, &Source::bytes_received,
                     [this](QByteArrayView b) { bytes += b.toByteArray(); });
    QObject::connect(&source, &Source::state_changed,
                     [this, &source] { states << source.status_text(); });
  }
};

// A loopback server whose accepted sockets are kept in order: peers[0] is the first connection,
// and peers.size() counts every connection the source made, reconnects included.
struct TcpRig {
  QTcpServer server;
  QList<QTcpSocket*> peers;
  TcpRig() {
    // No port given, so the system picks a free one; address() reads it back.
    server.listen(QHostAddress::LocalHost);
    // One newConnection can stand for several waiting sockets, so the loop takes them all.
    // QTcpServer parents each accepted socket to itself, so the sockets go with the rig.
    QObject::connect(&server, &QTcpServer::newConnection, [this] {
      while (server.hasPendingConnections()) peers << server.nextPendingConnection();
    });
  }
  QString address() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort()); }
  // peer must already be in peers; callers wait on peers.size() first. flush writes at once rather
  // than when control next returns to the event loop.
  void send(int peer, const QByteArray& bytes) {
    peers[peer]->write(bytes);
    peers[peer]->flush();
  }
};

}  // namespace

class NetworkSourcesTest : public QObject {
  Q_OBJECT

 private slots:
  void tcp_lines_split_across_packets_arrive_whole_and_nothing_is_sent() {
    TcpRig rig;
    TcpSource source(address_of(rig.address()), quick);
    Recorder received(source);
    source.open();
    // open() returns before the connection is made, and until it is made the source shows "Port
    // Error".
    QCOMPARE(source.status_text(), QStringLiteral("Port Error"));
    QTRY_COMPARE(source.status_text(), QStringLiteral("No data"));
    QCOMPARE(source.address(), rig.address());
    QTRY_COMPARE(rig.peers.size(), 1);
    // The cuts fall inside a field, between the CR and the LF that end the first sentence, and
    // inside the second sentence's talker and type.
    const QByteArray pieces[] = {"$SDDBT,12.1,f,3", ".7,M,2.0,F\r", "\n$IIMTW,14.5,C\r\n$GP",
                                 "GLL,5404.870,N,01107.391,E\r\n"};
    // Open from the piece that completes the first sentence (its LF) on.
    const QString states[] = {"No data", "No data", "TCP", "TCP"};
    QByteArray all;
    for (int i = 0; i < 4; ++i) {
      rig.send(0, pieces[i]);
      all += pieces[i];
      // The source passes the bytes through as they came, so after each piece the total equals the
      // concatenation so far.
      QTRY_COMPARE(received.bytes, all);
      QCOMPARE(source.status_text(), states[i]);
    }
    // After a pause the server side has nothing to read, showing the source never writes to the
    // server.
    QTest::qWait(50);
    QCOMPARE(rig.peers[0]->bytesAvailable(), 0);
  }

  void tcp_server_closing_gives_port_error_and_a_reconnect() {
    TcpRig rig;
    TcpSource source(address_of(rig.address()), quick);
    Recorder received(source);
    source.open();
    QTRY_COMPARE(rig.peers.size(), 1);
    rig.send(0, "$SDDBT,,f,1.0,M,,F\r\n");
    QTRY_COMPARE(source.status_text(), QStringLiteral("TCP"));
    // The server drops the link; the source must see the loss on its own.
    rig.peers[0]->disconnectFromHost();
    QTRY_COMPARE(source.status_text(), QStringLiteral("Port Error"));
    // A second accepted socket shows the source reconnected without open() being called again.
    QTRY_COMPARE(rig.peers.size(), 2);
    // Back to "No data", not "TCP": the new connection has delivered nothing yet.
    QTRY_COMPARE(source.status_text(), QStringLiteral("No data"));
    rig.send(1, "$SDDBT,,f,2.0,M,,F\r\n");
    // The same source object survives the reconnect, so one Recorder holds both sentences.
    QTRY_COMPARE(received.bytes, QByteArray("$SDDBT,,f,1.0,M,,F\r\n$SDDBT,,f,2.0,M,,F\r\n"));
    QCOMPARE(source.status_text(), QStringLiteral("TCP"));
  }

  void tcp_refused_port_is_port_error_until_a_server_listens() {
    // A port with no listener, so each connect is refused.
    const quint16 port = free_tcp_port();
    TcpSource source(address_of(QStringLiteral("tcp://127.0.0.1:%1").arg(port)), quick);
    source.open();
    // Gives the first attempt time to be refused; the source stays closed and shows "Port Error".
    QTest::qWait(250);
    QCOMPARE(source.status_text(), QStringLiteral("Port Error"));
    QVERIFY(!source.is_open());
    QTcpServer late;
    // Listening on the same port only now; the source's own retries find it within three seconds.
    QVERIFY(late.listen(QHostAddress::LocalHost, port));
    QTRY_COMPARE_WITH_TIMEOUT(source.status_text(), QStringLiteral("No data"), 3000);
  }

  void tcp_silent_or_never_answering_server_is_left_and_tried_again() {
    TcpRig rig;
    TcpSource source(address_of(rig.address()), quick);
    Recorder received(source);
    source.open();
    // Connected but silent counts as "No data", and is_open() stays false until data arrives.
    QTRY_COMPARE(source.status_text(), QStringLiteral("No data"));
    QVERIFY(!source.is_open());
    // Connected, never a byte: after the silence limit the link is closed and made anew.
    QTRY_COMPARE_WITH_TIMEOUT(rig.peers.size(), 2, 3000);
    QVERIFY(received.states.contains(QStringLiteral("Port Error")));
    // The first peer sees its link closed, so the old socket is not left open beside the new one.
    QTRY_COMPARE(rig.peers[0]->state(), QAbstractSocket::UnconnectedState);
  }

  void tcp_data_keeps_a_connection_past_the_silence_limit() {
    TcpRig rig;
    TcpSource source(address_of(rig.address()), quick);
    source.open();
    QTRY_COMPARE(rig.peers.size(), 1);
    // Twelve sentences 100 ms apart keep the link busy for about 1.2 s; each one counts as
    // activity, so no second connection appears.
    for (int i = 0; i < 12; ++i) {
      rig.send(0, "$SDDBT,,f,1.0,M,,F\r\n");
      QTest::qWait(100);
    }
    QCOMPARE(rig.peers.size(), 1);
    QCOMPARE(source.status_text(), QStringLiteral("TCP"));
  }

  void tcp_bad_host_name_is_port_error() {
    // The .invalid top-level domain never resolves, so the lookup fails.
    TcpSource source(address_of(QStringLiteral("tcp://no-such-host.invalid:10110")), quick);
    source.open();
    QTest::qWait(500);
    QCOMPARE(source.status_text(), QStringLiteral("Port Error"));
    // address() returns the address as given, even when it cannot be reached.
    QCOMPARE(source.address(), QStringLiteral("tcp://no-such-host.invalid:10110"));
  }

  void tcp_close_ends_every_retry() {
    TcpRig rig;
    TcpSource source(address_of(rig.address()), quick);
    source.open();
    QTRY_COMPARE(rig.peers.size(), 1);
    rig.peers[0]->disconnectFromHost();
    QTRY_COMPARE(source.status_text(), QStringLiteral("Port Error"));
    // Closing after a loss: the wait gives any pending retry time to fire, and peers staying at
    // one shows close() cancelled it.
    source.close();
    QTest::qWait(800);
    QCOMPARE(rig.peers.size(), 1);
  }

  void back_off_doubles_from_one_to_five_seconds_and_starts_again_once_valid_data_arrives() {
    // Default timing. Each cycle reads the delay before lost(); a connection that is accepted and
    // lost again does not reset it, so it doubles 1000, 2000, 4000, and 8000 is capped to 5000.
    ConnectionWatch watch(NetworkTiming{});
    QList<int> delays;
    for (int i = 0; i < 6; ++i) {
      delays << watch.next_delay_ms();
      watch.lost();
      watch.attempting();  // the retry fires
      watch.connected();   // and is accepted, and closed again at once
    }
    QCOMPARE(delays, (QList<int>{1000, 2000, 4000, 5000, 5000, 5000}));
    // Bytes alone leave the delay at its cap; only delivered() brings it back to 1000.
    watch.heard();  // bytes, not yet known to be valid
    QCOMPARE(watch.next_delay_ms(), 5000);
    watch.delivered();
    QCOMPARE(watch.next_delay_ms(), 1000);
  }

  // A server that accepts and closes at once (or after a line that is no sentence, or after a
  // damaged one) is asked again ever more slowly; one that delivered a sentence, at once again.
  void tcp_server_that_closes_before_a_sentence_backs_off_data() {
    // Each row is a server that closes before sending a valid sentence: with nothing, with a line
    // that is no sentence, or with a sentence whose checksum is wrong.
    QTest::addColumn<QByteArray>("before_closing");
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("a greeting") << QByteArray("kplex 1.4 ready\r\n");
    QTest::newRow("a sentence with a wrong checksum") << QByteArray("$SDDBT,,f,1.0,M,,F*00\r\n");
  }
  void tcp_server_that_closes_before_a_sentence_backs_off() {
    QFETCH(QByteArray, before_closing);
    TcpRig rig;
    bool deliver = false;
    // Connected after TcpRig's own handler, and Qt calls slots in connection order, so
    // peers.last() is the socket just accepted.
    QObject::connect(&rig.server, &QTcpServer::newConnection, [&] {
      QTcpSocket* peer = rig.peers.last();
      // While deliver is false each connection gets the row's bytes and is then closed; once it is
      // set, it gets a valid sentence before closing.
      peer->write(deliver ? QByteArray("$SDDBT,,f,1.0,M,,F\r\n") : before_closing);
      peer->flush();
      peer->disconnectFromHost();
    });
    TcpSource source(address_of(rig.address()), quick);
    // The lambda counts connections; deliver goes by reference, so the helper can see and set it.
    check_back_off_restarts_on_delivery(
        source, quick, [&] { return rig.peers.size(); }, deliver, 3000);
  }

  void udp_datagrams_arrive_as_sent_each_with_its_end() {
    // No host in the address; open() shows "UDP" at once, with no connection to wait for.
    UdpSource source(address_of(QStringLiteral("udp://:%1").arg(free_tcp_port())), quick);
    Recorder received(source);
    QByteArray seen;  // the bytes, with "|" where each datagram ended
    QObject::connect(&source, &Source::bytes_received,
                     [&](QByteArrayView b) { seen += b.toByteArray(); });
    // A "|" goes into seen after each datagram, marking where each datagram ended.
    QObject::connect(&source, &Source::datagram_ended, [&] { seen += '|'; });
    source.open();
    QCOMPARE(source.status_text(), QStringLiteral("UDP"));
    QUdpSocket sender;
    // The port is read back from the source's own address text.
    const quint16 port = address_of(source.address()).port;
    sender.writeDatagram("$SDDBT,,f,1.0,M,,F\r\n$IIMTW,14.5,C\r\n", QHostAddress::LocalHost, port);
    QTRY_COMPARE(seen, QByteArray("$SDDBT,,f,1.0,M,,F\r\n$IIMTW,14.5,C\r\n|"));
    // A sender that leaves out the CR LF: nothing is added to its bytes.
    sender.writeDatagram("$IIMTW,15.0,C", QHostAddress::LocalHost, port);
    sender.writeDatagram("$IIMTW,16.0,C", QHostAddress::LocalHost, port);
    QTRY_COMPARE(
        seen, QByteArray("$SDDBT,,f,1.0,M,,F\r\n$IIMTW,14.5,C\r\n|$IIMTW,15.0,C|$IIMTW,16.0,C|"));
    // Without the markers the two datagrams with no CR LF run together, so only datagram_ended
    // tells where one ends.
    QCOMPARE(received.bytes,
             QByteArray("$SDDBT,,f,1.0,M,,F\r\n$IIMTW,14.5,C\r\n$IIMTW,15.0,C$IIMTW,16.0,C"));
  }

  // The recording holds the datagrams' bytes as received; the window still reads each datagram's
  // last line, CR LF or not.
  void udp_recording_is_byte_exact_and_every_datagram_shows() {
    const quint16 port = free_tcp_port();
    test::PortsFolder folder;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("udp.nmea"));
    // A real window on a config folder of its own.
    Form1 form(folder.mapping());
    form.start(QStringLiteral("udp://:%1").arg(port));
    QTRY_COMPARE(test::panel_text(form, 1), QStringLiteral("UDP"));
    form.monitoring()->start_recording(file);
    QVERIFY(form.monitoring()->recording());
    // The first two datagrams have no line end; only the third ends in CR LF.
    const QByteArray datagrams[] = {"$IIMTW,15.0,C", "$SDDBT,,f,4.2,M,,F",
                                    "$IIVWR,30,R,5.0,N,,,,\r\n"};
    QUdpSocket sender;
    for (const QByteArray& d : datagrams) sender.writeDatagram(d, QHostAddress::LocalHost, port);
    // Waiting on the last datagram's read-out; the two before it are then checked directly.
    QTRY_COMPARE(test::value_text(form, "Text1", 2), QStringLiteral(">> 030°"));
    QCOMPARE(test::value_text(form, "Text2", 1), QStringLiteral("15.0° C"));
    QCOMPARE(test::value_text(form, "Text1", 1), QStringLiteral("4.2 Mtr."));
    // Nothing left waiting after the three: each datagram's end closed its unterminated line.
    QVERIFY(test::pending_input(form).empty());
    form.monitoring()->stop_recording();
    QFile recorded(file);
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    // The recording is the exact concatenation, with no line ends added for the datagrams that had
    // none.
    QCOMPARE(recorded.readAll(), datagrams[0] + datagrams[1] + datagrams[2]);
  }

  void udp_port_in_use_is_port_error_until_it_is_free() {
    // On the heap so it can be deleted partway through to free the port.
    auto* holder = new QUdpSocket;
    // DontShareAddress and port 0 give an exclusive bind on a system-chosen port, so the source's
    // bind to it fails.
    QVERIFY(holder->bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress));
    const quint16 port = holder->localPort();
    UdpSource source(address_of(QStringLiteral("udp://:%1").arg(port)), quick);
    source.open();
    QCOMPARE(source.status_text(), QStringLiteral("Port Error"));
    delete holder;
    // The source binds again by itself once the port is free, without a new open().
    QTRY_COMPARE_WITH_TIMEOUT(source.status_text(), QStringLiteral("UDP"), 3000);
  }

  void floods_of_garbage_stay_bounded_and_the_next_sentence_shows_data() {
    QTest::addColumn<bool>("udp");
    QTest::newRow("TCP") << false;
    QTest::newRow("UDP") << true;
  }
  void floods_of_garbage_stay_bounded_and_the_next_sentence_shows() {
    QFETCH(bool, udp);
    TcpRig rig;
    const quint16 udp_port = free_tcp_port();
    test::PortsFolder folder;
    Form1 form(folder.mapping());
    form.start(udp ? QStringLiteral("udp://:%1").arg(udp_port) : rig.address());
    QTRY_COMPARE(test::panel_text(form, 1),
                 udp ? QStringLiteral("UDP") : QStringLiteral("No data"));
    QUdpSocket sender;
    const auto send = [&](const QByteArray& bytes) {
      if (udp) {
        sender.writeDatagram(bytes, QHostAddress::LocalHost, udp_port);
      } else {
        rig.send(0, bytes);
      }
    };
    // TCP must wait for the connection before rig.send(0, ...); UDP has no peer.
    if (!udp) QTRY_COMPARE(rig.peers.size(), 1);
    // 4 MB without a line end, in pieces nearly as large as a datagram may be.
    const QByteArray garbage(60000, 'x');
    for (int i = 0; i < 70; ++i) {
      send(garbage);
      // Lets the form read what has arrived before the bound is checked.
      QCoreApplication::processEvents();
      // While unterminated bytes pile up, what waits in the framer stays within two bytes of
      // max_unterminated.
      QVERIFY(test::pending_input(form).size() <= nmea::LineFramer::max_unterminated + 2);
    }
    // The leading CR LF ends the garbage run, so the sentence after it is read as a line of its
    // own.
    send("\r\n$SDDBT,,f,4.2,M,,F\r\n");
    QTRY_COMPARE(test::value_text(form, "Text1", 1), QStringLiteral("4.2 Mtr."));
    QCOMPARE(test::panel_text(form, 1), udp ? QStringLiteral("UDP") : QStringLiteral("TCP"));
    // After the line end the pending input is back within max_unterminated.
    QVERIFY(test::pending_input(form).size() <= nmea::LineFramer::max_unterminated);
  }

  // A capture whose lines end in LF alone, as most saved logs and many servers send them, gives
  // the read-outs its CR LF twin gives (pelorix-readout --final of the original).
  void a_capture_with_lf_line_ends_shows_its_values_data() {
    QTest::addColumn<bool>("udp");
    QTest::newRow("TCP") << false;
    QTest::newRow("UDP") << true;
  }
  void a_capture_with_lf_line_ends_shows_its_values() {
    QFETCH(bool, udp);
    const QString log = QStringLiteral(PELORIX_TEST_DATA "/plaka.head2000");
    QByteArray capture = test_file(log + QStringLiteral(".log"));
    // At least 2000 CR LF line ends, so the capture was read before it is changed.
    QVERIFY(capture.count("\r\n") >= 2000);
    // Every CR LF becomes a bare LF.
    capture.replace("\r\n", "\n");
    QStringList expected;  // "Text1(1)=12.9 Mtr." and so on
    // The .final file holds one "Box(page)=text" line for each box; blank lines and '#' lines are
    // skipped, leaving 2 boxes × 4 pages = 8.
    for (const QByteArray& line : test_file(log + QStringLiteral(".final")).split('\n')) {
      if (!line.isEmpty() && !line.startsWith('#')) expected << QString::fromUtf8(line);
    }
    QCOMPARE(expected.size(), 8);

    TcpRig rig;
    const quint16 udp_port = free_tcp_port();
    test::PortsFolder folder;
    Form1 form(folder.mapping());
    form.start(udp ? QStringLiteral("udp://:%1").arg(udp_port) : rig.address());
    QUdpSocket sender;
    if (udp) {
      // Ten lines a datagram, as a multiplexer sends them, each read before the next is sent: the
      // socket's buffer would drop some of a burst.
      const QList<QByteArray> lines = capture.split('\n');
      for (qsizetype i = 0; i < lines.size(); i += 10) {
        // Up to ten lines joined with LF, plus a closing LF, so every datagram ends in LF.
        const QByteArray datagram = lines.mid(i, 10).join('\n') + '\n';
        const auto read_before = form.monitoring()->traffic().added();
        sender.writeDatagram(datagram, QHostAddress::LocalHost, udp_port);
        // The next datagram is sent only after traffic().added() has grown past its value before
        // this send.
        QTRY_VERIFY(form.monitoring()->traffic().added() > read_before);
      }
    } else {
      QTRY_COMPARE(rig.peers.size(), 1);
      // The whole capture in one write; splitting it into packets is left to the connection.
      rig.send(0, capture);
    }
    // Builds the read-outs in the .final file's own order, page 1 to 4, Text1 before Text2, so the
    // two lists can be compared as a whole.
    const auto shown = [&form] {
      QStringList boxes;
      for (int page = 1; page <= 4; ++page) {
        for (const char* box : {"Text1", "Text2"}) {
          boxes << QStringLiteral("%1(%2)=%3")
                       .arg(QLatin1String(box))
                       .arg(page)
                       .arg(test::value_text(form, box, page));
        }
      }
      return boxes;
    };
    QTRY_COMPARE(shown(), expected);
    QCOMPARE(test::panel_text(form, 1), udp ? QStringLiteral("UDP") : QStringLiteral("TCP"));
    // Nothing pending: the capture's last line ended in LF.
    QVERIFY(test::pending_input(form).empty());
  }

  void udp_multicast_group_delivers_the_group_datagrams() {
    const quint16 port = free_tcp_port();
    UdpSource source(address_of(QStringLiteral("udp://239.255.10.110:%1").arg(port)), quick);
    Recorder received(source);
    source.open();
    // Skipped, not failed, where the group cannot be joined.
    if (!source.is_open()) QSKIP("this machine has no interface that joins a multicast group");
    QCOMPARE(source.status_text(), QStringLiteral("UDP"));
    QUdpSocket sender;
    // Bound first so the socket exists when the loopback option is set.
    sender.bind(QHostAddress::AnyIPv4, 0);
    // Loopback lets a datagram sent to the group reach a listener on the same machine.
    sender.setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
    sender.writeDatagram("$SDDBT,,f,1.0,M,,F\r\n", QHostAddress(QStringLiteral("239.255.10.110")),
                         port);
    QTRY_COMPARE(received.bytes, QByteArray("$SDDBT,,f,1.0,M,,F\r\n"));
  }
};

QTEST_MAIN(NetworkSourcesTest)
#include "network_sources_test.moc"
