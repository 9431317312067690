// Several sources at once through real transports: a TCP server, UDP datagrams and a
// pseudo-terminal, each sending its own depth. The first in order is shown; the next takes over
// at once when it goes silent; it takes back over only after delivering for the hold-off, so a
// flickering source never does.
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <map>

#include "network_checks.h"
#include "pty_port.h"
#include "session/session.h"

using namespace pelorix;
using namespace pelorix::test;

namespace {

constexpr auto hold_off = std::chrono::milliseconds(400);

// Three instruments that each send their depth every 50 ms while switched on.
struct Boat {
  PortsFolder folder;
  PtyPort pty{folder, 3};
  QTcpServer tcp;
  QList<QTcpSocket*> tcp_clients;
  QUdpSocket udp;
  quint16 udp_port = free_tcp_port();
  std::map<QString, bool> on{{"tcp", true}, {"udp", true}, {"pty", true}};
  QTimer talk;
  Session session{folder.mapping()};
  QStringList shown;  // every depth the session handed on, in order

  explicit Boat(int sources) {
    tcp.listen(QHostAddress::LocalHost);
    QObject::connect(&tcp, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* s = tcp.nextPendingConnection()) tcp_clients << s;
    });
    QObject::connect(&talk, &QTimer::timeout, [this] { send(); });
    talk.start(50);
    QObject::connect(&session, &Session::readings_received, [this](const nmea::Readings& r) {
      for (const nmea::Reading& reading : r) {
        if (reading.quantity == nmea::Quantity::depth && reading.value) {
          shown << QString::number(reading.value->to_double());
        }
      }
    });
    session.set_hold_off(hold_off);
    session.open(QStringLiteral("tcp://127.0.0.1:%1").arg(tcp.serverPort()),
                 SerialSource::Watch::links);
    session.add_source(QStringLiteral("udp://:%1").arg(udp_port));
    if (sources == 3) session.add_source(QStringLiteral("3"));
  }

  void send() {
    if (on["tcp"]) {
      for (QTcpSocket* s : tcp_clients) s->write("$SDDBT,,f,1.1,M,,F\r\n");
    }
    if (on["udp"]) udp.writeDatagram("$SDDBT,,f,2.2,M,,F\r\n", QHostAddress::LocalHost, udp_port);
    if (on["pty"]) pty.send("$SDDBT,,f,3.3,M,,F\r\n");
  }

  QString last() const { return shown.isEmpty() ? QString() : shown.last(); }
  // What was shown during the next `ms` milliseconds, each depth once.
  QStringList shown_during(int ms) {
    const qsizetype from = shown.size();
    QTest::qWait(ms);
    QStringList during = shown.mid(from);
    during.removeDuplicates();
    return during;
  }
};

}  // namespace

class FailOverTest : public QObject {
  Q_OBJECT

 private slots:
  void two_sources_fail_over_at_once_and_return_after_the_hold_off() {
    Boat boat(2);
    QTRY_COMPARE(boat.last(), QStringLiteral("1.1"));
    QCOMPARE(boat.shown_during(800), QStringList{QStringLiteral("1.1")});

    boat.on["tcp"] = false;
    QElapsedTimer silent;
    silent.start();
    QTRY_COMPARE(boat.last(), QStringLiteral("2.2"));
    QVERIFY(silent.elapsed() < hold_off.count() + 300);

    boat.on["tcp"] = true;
    QElapsedTimer back;
    back.start();
    QTRY_COMPARE(boat.last(), QStringLiteral("1.1"));
    QVERIFY2(back.elapsed() >= hold_off.count() - 60, qPrintable(QString::number(back.elapsed())));
    QCOMPARE(boat.shown_during(600), QStringList{QStringLiteral("1.1")});
  }

  void a_flickering_source_never_takes_back_over() {
    Boat boat(2);
    QTRY_COMPARE(boat.last(), QStringLiteral("1.1"));
    boat.on["tcp"] = false;
    QTRY_COMPARE(boat.last(), QStringLiteral("2.2"));
    // On for 200 ms, off for 600 ms: never the hold-off in one run.
    const qsizetype from = boat.shown.size();
    for (int i = 0; i < 4; ++i) {
      boat.on["tcp"] = true;
      QTest::qWait(200);
      boat.on["tcp"] = false;
      QTest::qWait(600);
    }
    QStringList during = boat.shown.mid(from);
    during.removeDuplicates();
    QCOMPARE(during, QStringList{QStringLiteral("2.2")});
  }

  void three_sources_pass_along_the_order_and_back() {
    Boat boat(3);
    QTRY_COMPARE(boat.last(), QStringLiteral("1.1"));
    boat.on["tcp"] = false;
    QTRY_COMPARE(boat.last(), QStringLiteral("2.2"));
    boat.on["udp"] = false;
    QTRY_COMPARE(boat.last(), QStringLiteral("3.3"));
    boat.on["udp"] = true;
    QTRY_COMPARE(boat.last(), QStringLiteral("2.2"));
    QCOMPARE(boat.shown_during(500), QStringList{QStringLiteral("2.2")});
    boat.on["tcp"] = true;
    QTRY_COMPARE(boat.last(), QStringLiteral("1.1"));
    QCOMPARE(boat.shown_during(500), QStringList{QStringLiteral("1.1")});
  }
};

QTEST_MAIN(FailOverTest)
#include "fail_over_test.moc"
