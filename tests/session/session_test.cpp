// The data path without a window: a fake source's bytes through the session's sentence stream,
// its checksum policy, its line count and its source's lifetime.
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

#include "fake_source.h"
#include "network/tcp_source.h"
#include "session/session.h"

using namespace pelorix;
using namespace pelorix::test;

namespace {

// A session whose sources are fake, with everything it emitted written down.
struct Rig {
  PortsFolder folder;
  Session session{folder.mapping()};
  FakeSource* fake = nullptr;
  QStringList readings;             // one row per emission: "depth 3.7, water_temperature 18.5"
  QStringList lines;                // what the line counter saw, a dropped line marked
  QStringList order;                // who saw what first
  QList<std::size_t> line_sources;  // the source of each counted line

  Rig() {
    session.set_source_factory([this](const QString& comport, SerialSource::Watch, QObject* p) {
      fake = new FakeSource(comport, p);
      return fake;
    });
    session.set_line_counter([this](const nmea::Received& received, std::size_t source, bool) {
      line_sources << source;
      lines << QString::fromLatin1(received.line.data(), qsizetype(received.line.size())) +
                   (received.dropped ? QStringLiteral(" (dropped)") : QString());
    });
    QObject::connect(&session, &Session::readings_received, [this](const nmea::Readings& r) {
      QStringList values;
      for (const nmea::Reading& reading : r) {
        values << QStringLiteral("%1 %2")
                      .arg(int(reading.quantity))
                      .arg(reading.value ? QString::number(reading.value->to_double())
                                         : QStringLiteral("-"));
      }
      readings << values.join(QStringLiteral(", "));
      order << QStringLiteral("session");
    });
    session.open(QStringLiteral("1"), SerialSource::Watch::links);
  }
};

const int depth = int(nmea::Quantity::depth);

}  // namespace

class SessionTest : public QObject {
  Q_OBJECT

 private slots:
  // The sources beside the first follow the list they are given: the same list changes nothing;
  // another ends those read before, with what they had not yet made a line, and counts each line
  // under its source's index.
  void the_sources_beside_the_first_follow_their_list() {
    Rig rig;
    FakeSource* first = rig.fake;
    rig.session.set_more_sources({QStringLiteral("2"), QStringLiteral("udp://:10110")});
    QCOMPARE(rig.session.source_count(), std::size_t{3});
    QPointer<Source> two = rig.session.source_at(1);
    QPointer<Source> udp = rig.session.source_at(2);
    QCOMPARE(rig.session.entry_at(2), QStringLiteral("udp://:10110"));
    static_cast<FakeSource*>(udp.data())->send("$IIMTW,18.5,C\r\n$SDDBT,12.1,f,");
    rig.session.set_more_sources({QStringLiteral("2"), QStringLiteral("udp://:10110")});
    QCOMPARE(rig.session.source_at(2), udp.data());  // the same list: nothing ended

    rig.session.set_more_sources({QStringLiteral("udp://:10110")});
    QVERIFY(two.isNull());
    QVERIFY(udp.isNull());
    QCOMPARE(rig.session.source_count(), std::size_t{2});
    QCOMPARE(rig.session.entry_at(1), QStringLiteral("udp://:10110"));
    QCOMPARE(rig.session.source_at(2), nullptr);  // a source removed, as the monitor may ask
    QCOMPARE(rig.session.entry_at(2), QString());
    auto* fresh = static_cast<FakeSource*>(rig.session.source_at(1));
    fresh->send("3.7,M\r\n$SDDBT,12.1,f,3.7,M\r\n");  // the old half line is gone
    first->send("$IIMTW,19.0,C\r\n");
    QCOMPARE(rig.lines,
             QStringList({"$IIMTW,18.5,C", "3.7,M", "$SDDBT,12.1,f,3.7,M", "$IIMTW,19.0,C"}));
    QCOMPARE(rig.line_sources, QList<std::size_t>({2, 1, 1, 0}));
  }

  void lines_come_whole_in_any_chunking_data() {
    QTest::addColumn<int>("chunk");
    QTest::newRow("byte by byte") << 1;
    QTest::newRow("three bytes") << 3;
    QTest::newRow("all at once") << 1000;
  }
  void lines_come_whole_in_any_chunking() {
    QFETCH(int, chunk);
    Rig rig;
    const QByteArray bytes = "$SDDBT,12.1,f,3.7,M\r\n$IIMTW,18.5,C\r\n$SDDBT,,f,4.5,M";
    for (qsizetype at = 0; at < bytes.size(); at += chunk) rig.fake->send(bytes.mid(at, chunk));
    QCOMPARE(rig.readings,
             QStringList({QStringLiteral("%1 3.7").arg(depth),
                          QStringLiteral("%1 18.5").arg(int(nmea::Quantity::water_temperature))}));
    QCOMPARE(rig.lines, QStringList({"$SDDBT,12.1,f,3.7,M", "$IIMTW,18.5,C"}));
    QCOMPARE(rig.session.pending(), std::string_view("$SDDBT,,f,4.5,M"));
  }

  void a_wrong_checksum_is_counted_and_dropped_unless_accepted() {
    Rig rig;
    rig.fake->send("$SDDBT,,f,1.5,M,,F*00\r\n");
    rig.session.accept_wrong_checksums(true);
    rig.fake->send("$SDDBT,,f,2.5,M,,F*00\r\n");
    QCOMPARE(rig.lines, QStringList({"$SDDBT,,f,1.5,M,,F*00 (dropped)", "$SDDBT,,f,2.5,M,,F*00"}));
    QCOMPARE(rig.readings, QStringList({QString(), QStringLiteral("%1 2.5").arg(depth)}));
  }

  void a_datagram_ends_its_last_line() {
    Rig rig;
    rig.fake->end_datagram();  // nothing pending: no empty line
    QVERIFY(rig.lines.isEmpty());
    rig.fake->send("$SDDBT,,f,1.5,M,,F");
    rig.fake->end_datagram();
    QCOMPARE(rig.lines, QStringList({"$SDDBT,,f,1.5,M,,F"}));
    QCOMPARE(rig.readings, QStringList({QStringLiteral("%1 1.5").arg(depth)}));
  }

  void a_failed_source_leaves_no_half_line_behind() {
    Rig rig;
    QSignalSpy state(&rig.session, &Session::source_state_changed);
    rig.fake->send("$SDDBT,,f,1.");
    rig.fake->hang_up();
    QCOMPARE(state.count(), 1);
    QVERIFY(!rig.session.is_open());
    rig.fake->set_open(true);
    rig.fake->send("5,M\r\n$SDDBT,,f,2.5,M\r\n");
    QCOMPARE(rig.readings, QStringList({QString(), QStringLiteral("%1 2.5").arg(depth)}));
  }

  void readings_of_a_source_that_measures_pass_through() {
    Rig rig;
    nmea::Readings readings;
    readings.add(nmea::Quantity::depth, nmea::Unit::metres, 7.5);
    rig.fake->send_readings(readings);
    QCOMPARE(rig.readings, QStringList({QStringLiteral("%1 7.5").arg(depth)}));
    QVERIFY(rig.lines.isEmpty());  // no line was read
  }

  // Whoever records a source's bytes hears of it before the session reads them.
  void a_new_source_ends_the_old_one_and_is_told_first() {
    Rig rig;
    QPointer<FakeSource> old = rig.fake;
    QObject::connect(&rig.session, &Session::source_opened, [&rig](Source* source) {
      QObject::connect(source, &Source::bytes_received,
                       [&rig] { rig.order << QStringLiteral("recorder"); });
    });
    rig.session.open(QStringLiteral("2"), SerialSource::Watch::links);
    QVERIFY(old.isNull());
    QCOMPARE(rig.session.source(), rig.fake);
    rig.fake->send("$SDDBT,,f,1.5,M\r\n");
    QCOMPARE(rig.order, QStringList({"recorder", "session"}));
  }

  void closed_it_emits_nothing_more_and_ends_its_source() {
    Rig rig;
    rig.fake->send("$SDDBT,,f,1.5,M\r\n$SDDBT,,f,2.5,M\r\n");
    QCOMPARE(rig.readings.size(), 2);
    rig.session.close();
    QVERIFY(rig.fake->closed);
    rig.fake->send("$SDDBT,,f,3.5,M\r\n");
    nmea::Readings readings;
    readings.add(nmea::Quantity::depth, nmea::Unit::metres, 7.5);
    rig.fake->send_readings(readings);
    QCOMPARE(rig.readings.size(), 2);
  }

  // Closing from a reading's own handler stops the lines still in the same chunk.
  void closed_while_reading_the_rest_of_the_chunk_stays_unread() {
    Rig rig;
    QObject::connect(&rig.session, &Session::readings_received, [&rig] { rig.session.close(); });
    rig.fake->send("$SDDBT,,f,1.5,M\r\n$SDDBT,,f,2.5,M\r\n");
    QCOMPARE(rig.readings, QStringList({QStringLiteral("%1 1.5").arg(depth)}));
  }

  // The keel's offset chosen: each depth brings its depth below the keel, in the state and told
  // right after the depth itself; a Signal K source's readings too.
  void derived_values_follow_the_readings_that_complete_them() {
    Rig rig;
    rig.session.choose_derived({.keel_below_transducer = 1.5});
    QStringList derived;
    QObject::connect(&rig.session, &Session::derived_changed, [&](model::QuantitySet set) {
      QVERIFY(set.contains(nmea::Quantity::depth_below_keel));
      derived << QString::number(*rig.session.state().si(nmea::Quantity::depth_below_keel));
      rig.order << QStringLiteral("derived");
    });
    rig.fake->send("$SDDBT,,f,10.0,M\r\n");
    nmea::Readings readings;
    readings.add(nmea::Quantity::depth, nmea::Unit::metres, 7.5);
    rig.fake->send_readings(readings);
    QCOMPARE(derived, QStringList({"8.5", "6"}));
    QCOMPARE(rig.order, QStringList({"session", "derived", "session", "derived"}));
    QCOMPARE(rig.session.state().origin(nmea::Quantity::depth_below_keel), model::Origin::derived);
  }

  // Nothing chosen: no derived value from what the first pages show.
  void by_default_the_first_pages_sentences_derive_nothing() {
    Rig rig;
    QSignalSpy derived(&rig.session, &Session::derived_changed);
    rig.fake->send(
        "$SDDBT,,f,10.0,M\r\n$IIVWR,35.0,R,12.0,N,,M,,K\r\n$IIMTW,18.5,C\r\n"
        "$GPRMC,120000,A,4807.038,N,01131.000,E,5.5,90.0,010126,,\r\n");
    QCOMPARE(rig.readings.size(), 4);
    QCOMPARE(derived.count(), 0);
  }

  // Damping runs on the session's clock: a depth one second after another moves by 1 - e^-1.
  void damping_runs_on_the_sessions_clock() {
    Rig rig;
    double now = 100;
    rig.session.set_clock([&now] { return now; });
    model::DerivationChoice choice;
    choice.damping.seconds[std::size_t(nmea::Quantity::depth)] = 1;
    rig.session.choose_derived(choice);
    rig.fake->send("$SDDBT,,f,10.0,M\r\n");
    now = 101;
    rig.fake->send("$SDDBT,,f,20.0,M\r\n");
    QVERIFY(std::abs(*rig.session.state().si(nmea::Quantity::depth) - 16.3212055882856) < 1e-9);
  }

  // A boat that sends its wind only as MWV (or its depth only as DPT) shows it once every
  // sentence is read. One that sends VWR too keeps VWR's wind, as it always has: MWV stands in
  // only after VWR has been silent for the hold-off, and gives way again when VWR is back.
  void a_newer_sentence_stands_in_only_while_the_older_one_is_silent() {
    Rig rig;
    double now = 100;
    rig.session.set_clock([&now] { return now; });
    const auto angle = [&rig] {
      const auto si = rig.session.state().si(nmea::Quantity::apparent_wind_angle);
      return si ? qRound(*si * 180 / M_PI) : -1;
    };
    const QByteArray mwv = "$WIMWV,45.0,R,10.5,N,A\r\n";
    const QByteArray vwr = "$IIVWR,30.0,R,8.0,N,,,,\r\n";
    rig.fake->send(mwv + "$SDDPT,3.7,0.4\r\n");
    QCOMPARE(angle(), -1);  // by default the wind page reads VWR alone
    QVERIFY(!rig.session.state().present(nmea::Quantity::depth));

    rig.session.set_hold_off(std::chrono::milliseconds(300));
    rig.session.read_every_sentence(true);
    rig.fake->send(mwv + "$SDDPT,3.7,0.4\r\n");
    QCOMPARE(angle(), 45);
    QCOMPARE(rig.session.state().si(nmea::Quantity::depth).value_or(-1), 3.7);
    rig.fake->send(vwr);
    QCOMPARE(angle(), 30);  // the older sentence goes first at once
    rig.fake->send(mwv);
    QCOMPARE(angle(), 30);
    // The apparent wind speed came from VWR too, and the wind speed stays with it likewise.
    QCOMPARE(qRound(*rig.session.state().si(nmea::Quantity::apparent_wind_speed) * 100), 412);
    now += 0.4;  // VWR silent for longer than the hold-off
    rig.fake->send(mwv);
    QCOMPARE(angle(), 45);
    rig.fake->send(vwr);
    QCOMPARE(angle(), 30);
  }

  // A compass's HDG with the variation and a log's VHW with its own true heading, in turn each
  // half second: the true heading stays with HDG, the first to send it, for as long as HDG sends
  // (the magnetic heading too), and VHW's takes over only once HDG has been silent for the
  // hold-off, and keeps it when HDG is back. VHW's speed, which no other sentence sends, shows
  // throughout.
  void one_sentence_gives_a_quantity_while_it_sends_it() {
    Rig rig;
    double now = 100;
    rig.session.set_clock([&now] { return now; });
    const auto degrees = [&rig](nmea::Quantity q) {
      const auto si = rig.session.state().si(q);
      return si ? qRound(*si * 1800 / M_PI) / 10.0 : -1;
    };
    struct Line {
      double at;
      const char* text;
      double heading_true;
      double heading_magnetic;
    };
    const Line lines[] = {
        {0.0, "$HCHDG,170.0,,,12.5,E", 182.5, 170.0},
        {0.5, "$VWVHW,182.6,T,170.1,M,5.2,N,,K", 182.5, 170.0},
        {1.0, "$HCHDG,170.2,,,12.5,E", 182.7, 170.2},
        {1.5, "$VWVHW,182.6,T,170.1,M,5.2,N,,K", 182.7, 170.2},
        {2.0, "$HCHDG,170.1,,,12.5,E", 182.6, 170.1},
        {2.5, "$VWVHW,182.9,T,170.4,M,5.2,N,,K", 182.6, 170.1},
        {6.5, "$VWVHW,182.9,T,170.4,M,5.2,N,,K", 182.6, 170.1},  // HDG silent for 4.5 s
        {7.5, "$VWVHW,183.0,T,170.5,M,5.2,N,,K", 183.0, 170.5},  // and now for 5.5 s
        {8.0, "$HCHDG,170.0,,,12.5,E", 183.0, 170.5},
        {8.5, "$VWVHW,183.1,T,170.6,M,5.2,N,,K", 183.1, 170.6},
    };
    for (const Line& line : lines) {
      now = 100 + line.at;
      rig.fake->send(QByteArray(line.text) + "\r\n");
      QCOMPARE(degrees(nmea::Quantity::heading_true), line.heading_true);
      QCOMPARE(degrees(nmea::Quantity::heading_magnetic), line.heading_magnetic);
      QVERIFY(rig.session.state().present(nmea::Quantity::speed_through_water) == (line.at >= 0.5));
    }
    // Who sends what, for the data monitor: the one shown first.
    const auto senders = [&rig](nmea::Quantity q) {
      QStringList names;
      for (const Session::Sender& s : rig.session.senders(q)) {
        names << QStringLiteral("%1 %2%3")
                     .arg(s.source)
                     .arg(QLatin1String(s.sentence.data(), qsizetype(s.sentence.size())))
                     .arg(s.shown ? QStringLiteral(" shown") : QString());
      }
      return names;
    };
    QCOMPARE(senders(nmea::Quantity::heading_true), QStringList({"0 VWVHW shown", "0 HCHDG"}));
    QCOMPARE(senders(nmea::Quantity::speed_through_water), QStringList({"0 VWVHW shown"}));
    now += 10.5;  // both silent for longer than their values live
    QCOMPARE(senders(nmea::Quantity::heading_true), QStringList());
  }

  // Without a factory of its own the session opens what the port entry names, as the program does.
  void by_default_a_network_address_makes_a_network_source() {
    PortsFolder folder;
    Session session(folder.mapping());
    session.open(QStringLiteral("tcp://127.0.0.1:1"), SerialSource::Watch::links);
    QVERIFY(qobject_cast<TcpSource*>(session.source()));
    QCOMPARE(session.source()->parent(), &session);
  }
};

QTEST_MAIN(SessionTest)
#include "session_test.moc"
