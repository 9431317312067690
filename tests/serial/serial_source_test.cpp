// The serial source on its own, no window: mapping, opening with the line settings, reading, and
// watching for a port that failed or is not there yet. Pseudo-terminals stand in for devices.
#include <sys/resource.h>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <vector>

#include "pty_port.h"
#include "serial/serial_source.h"
#include "sources/source_kinds.h"

using namespace pelorix;
using namespace pelorix::test;
using Watch = SerialSource::Watch;

namespace {

// CPU seconds this process has used, user and system.
double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QSerialPort* port_of(const SerialSource& source) {
  return source.findChild<QSerialPort*>(QStringLiteral("MSComm1"));
}

// A source whose COM1 is a pseudo-terminal; `received` collects what it delivers.
struct OpenOnCom1 {
  PortsFolder folder;
  PtyPort pty{folder, 1};
  SerialSource source{serial_port_kind(), folder.mapping()};
  QByteArray received;
  OpenOnCom1() {
    QObject::connect(&source, &Source::bytes_received,
                     [this](QByteArrayView bytes) { received += bytes.toByteArray(); });
    source.open(QStringLiteral("1"), Watch::links);
  }
};

// Takes new pseudo-terminals until one gets `path`'s number, as a terminal window opened after
// a bridge died would. Holds the others, so the kernel hands out the next number.
std::unique_ptr<ControllingTerminal> terminal_at(
    const QString& path, std::vector<std::unique_ptr<ControllingTerminal>>& held) {
  for (int i = 0; i < 20; ++i) {
    auto terminal = std::make_unique<ControllingTerminal>();
    if (terminal->path() == path) return terminal;
    held.push_back(std::move(terminal));
  }
  return nullptr;
}

}  // namespace

class SerialSourceTest : public QObject {
  Q_OBJECT

 private slots:
  void port_number_accepts_only_whole_numbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");  // 0: not a port number
    QTest::newRow("start-up port") << "1" << 1;
    QTest::newRow("dialog digit") << "8" << 8;
    QTest::newRow("two digits") << "12" << 12;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("letter") << "x" << 0;
    QTest::newRow("sign") << "-1" << 0;
    QTest::newRow("blank") << " 1" << 0;
    QTest::newRow("fraction") << "1.5" << 0;
  }
  void port_number_accepts_only_whole_numbers() {
    QFETCH(QString, text);
    QFETCH(int, number);
    QCOMPARE(port_number(text).value_or(0), number);
  }

  // On a PC the built-in UARTs are listed whether or not they have a connector; the adapter the
  // user plugged in must still be COM1.
  void system_ports_are_numbered_usb_adapters_first() {
    const std::vector<SystemPort> listed = {
        {"ttyS1", "/dev/ttyS1", false},    {"ttyUSB1", "/dev/ttyUSB1", true},
        {"ttyS0", "/dev/ttyS0", false},    {"ttyACM0", "/dev/ttyACM0", true},
        {"ttyUSB0", "/dev/ttyUSB0", true},
    };
    const auto ordered = in_port_order(listed);
    const QStringList expected = {"/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyS0",
                                  "/dev/ttyS1"};
    for (int n = 1; n <= 5; ++n)
      QCOMPARE(nth_port(n, ordered).value_or(QString()), expected[n - 1]);
    QVERIFY(!nth_port(0, ordered));
    QVERIFY(!nth_port(6, ordered));
    const std::vector<SystemPort> one_adapter = {{"ttyS0", "/dev/ttyS0", false},
                                                 {"ttyS3", "/dev/ttyS3", false},
                                                 {"ttyUSB0", "/dev/ttyUSB0", true}};
    QCOMPARE(nth_port(1, in_port_order(one_adapter)).value_or(QString()), "/dev/ttyUSB0");
  }

  // A Raspberry Pi's own UARTs come after the adapters and before other built-in ports. The
  // GPIO header's port goes by Raspberry Pi OS's link serial0, whichever UART it names; ttyS0 is
  // the mini UART, ttyAMA0 the Bluetooth UART when the mini UART has the header.
  void pi_ports_come_after_usb_adapters_and_before_other_built_in_ports() {
    struct Case {
      const char* machine;
      std::vector<SystemPort> listed;
      QStringList expected;
    };
    const SystemPort usb{"ttyUSB0", "/dev/ttyUSB0", true};
    const SystemPort mini{"ttyS0", "/dev/ttyS0", false};
    const SystemPort pl011{"ttyAMA0", "/dev/ttyAMA0", false};
    const SystemPort debug{"ttyAMA10", "/dev/ttyAMA10", false};
    const SystemPort serial0_mini{"serial0", "/dev/serial0", false, "/dev/ttyS0"};
    const SystemPort serial0_pl011{"serial0", "/dev/serial0", false, "/dev/ttyAMA0"};
    const Case cases[] = {
        {"Pi 4 with Bluetooth and an adapter",
         {mini, pl011, serial0_mini, usb},
         {"/dev/ttyUSB0", "/dev/serial0", "/dev/ttyAMA0"}},
        {"Pi 4 with Bluetooth off", {mini, serial0_pl011, pl011}, {"/dev/serial0", "/dev/ttyS0"}},
        {"Pi 5 with uart0 and an adapter",
         {debug, pl011, serial0_pl011, usb},
         {"/dev/ttyUSB0", "/dev/serial0", "/dev/ttyAMA10"}},
        {"ARM board without serial0",
         {mini, debug, pl011},
         {"/dev/ttyAMA0", "/dev/ttyAMA10", "/dev/ttyS0"}},
    };
    for (const Case& c : cases) {
      QStringList numbered;
      for (const SystemPort& port : in_port_order(c.listed)) numbered << port.location;
      QVERIFY2(numbered == c.expected, qPrintable(QStringLiteral("%1: %2").arg(
                                           QLatin1String(c.machine), numbered.join(' '))));
    }
  }

  void linked_pty_opens_with_the_line_settings() {
    OpenOnCom1 rig;
    QCOMPARE(rig.source.status_text(), QStringLiteral("COM 1"));
    QVERIFY(rig.source.is_open());
    QCOMPARE(rig.source.address(), QFileInfo(rig.pty.slave_path()).canonicalFilePath());
    QSerialPort* port = port_of(rig.source);
    QVERIFY(port->isOpen());
    QCOMPARE(port->openMode(), QIODevice::ReadOnly);
    QCOMPARE(port->baudRate(), 4800);
    QCOMPARE(port->dataBits(), QSerialPort::Data8);
    QCOMPARE(port->parity(), QSerialPort::NoParity);
    QCOMPARE(port->stopBits(), QSerialPort::OneStop);
    QCOMPARE(port->flowControl(), QSerialPort::NoFlowControl);
  }

  void failures_give_port_error_data() {
    QTest::addColumn<QString>("comport");
    QTest::addColumn<bool>("dangling");
    QTest::newRow("dangling link does not fall through") << "1" << true;
    QTest::newRow("no link, system ports off") << "2" << false;
    QTest::newRow("empty text") << "" << false;
    QTest::newRow("not a digit") << "x" << false;
    QTest::newRow("port zero") << "0" << false;
  }
  void failures_give_port_error() {
    QFETCH(QString, comport);
    QFETCH(bool, dangling);
    PortsFolder folder;
    if (dangling) folder.link_dangling(1);
    SerialSource source(serial_port_kind(), folder.mapping());
    QSignalSpy changes(&source, &Source::state_changed);
    source.open(comport, Watch::links);
    QCOMPARE(source.status_text(), QStringLiteral("Port Error"));
    QVERIFY(!source.is_open());
    QVERIFY(!port_of(source)->isOpen());
    QCOMPARE(changes.size(), 1);
  }

  void bytes_arrive_in_order_and_nothing_is_written() {
    OpenOnCom1 rig;
    rig.pty.send("$GPGLL,4807.038,N,01131.000,E,,A\r\n$SDDBT,12.1,f,3.7,M,2.0,F\r\n$IIMTW,1");
    QTRY_COMPARE(rig.received, QByteArray("$GPGLL,4807.038,N,01131.000,E,,A\r\n"
                                          "$SDDBT,12.1,f,3.7,M,2.0,F\r\n$IIMTW,1"));
    rig.pty.send("8.5,C\r\n");
    QTRY_VERIFY(rig.received.endsWith("$IIMTW,18.5,C\r\n"));
    QCOMPARE(QString::fromStdString(rig.pty.written()), QString());
  }

  void opening_again_an_open_port_reopens_it() {
    OpenOnCom1 rig;
    rig.source.open(QStringLiteral("1"), Watch::links);
    QCOMPARE(rig.source.status_text(), QStringLiteral("COM 1"));
    QVERIFY(port_of(rig.source)->isOpen());
    rig.pty.send("$SDDBT,1.5,f\r\n");
    QTRY_COMPARE(rig.received, QByteArray("$SDDBT,1.5,f\r\n"));
  }

  void device_gone_while_open_gives_port_error_without_spinning() {
    OpenOnCom1 rig;
    QSignalSpy errors(port_of(rig.source), &QSerialPort::errorOccurred);
    rig.pty.hang_up();
    QTRY_COMPARE(rig.source.status_text(), QStringLiteral("Port Error"));
    QVERIFY(!port_of(rig.source)->isOpen());
    // Left open, such a port reports errors hundreds of thousands of times a second.
    const double cpu_before = cpu_seconds();
    const qsizetype errors_before = errors.size();
    QTest::qWait(500);
    QVERIFY2(errors.size() - errors_before <= 1, qPrintable(QString::number(errors.size())));
    QVERIFY2(cpu_seconds() - cpu_before < 0.25, "the event loop spun after the device vanished");
  }

  void a_renewed_link_brings_a_failed_port_back() {
    OpenOnCom1 rig;
    rig.pty.hang_up();
    QTRY_COMPARE(rig.source.status_text(), QStringLiteral("Port Error"));
    rig.source.retry();  // still gone
    QCOMPARE(rig.source.status_text(), QStringLiteral("Port Error"));
    rig.pty.replug();  // a new pseudo-terminal behind a new link, as a restarted bridge makes
    rig.source.retry();
    QCOMPARE(rig.source.status_text(), QStringLiteral("COM 1"));
    rig.pty.send("$SDDBT,1.5,f\r\n");
    QTRY_COMPARE(rig.received, QByteArray("$SDDBT,1.5,f\r\n"));
  }

  // A bridge that died without removing its link leaves it naming /dev/pts/N, and the kernel gives
  // N to the next terminal anyone opens. Whether or not that terminal is some process's
  // controlling terminal, the unchanged link is not followed again.
  void a_stale_link_is_not_followed_to_whoever_has_its_number_now_data() {
    QTest::addColumn<bool>("controlled");
    QTest::newRow("a shell's terminal window") << true;
    QTest::newRow("another program's pseudo-terminal") << false;
  }
  void a_stale_link_is_not_followed_to_whoever_has_its_number_now() {
    QFETCH(bool, controlled);
    OpenOnCom1 rig;
    const QString number = rig.pty.slave_path();
    rig.pty.hang_up();
    QTRY_COMPARE(rig.source.status_text(), QStringLiteral("Port Error"));

    std::vector<std::unique_ptr<ControllingTerminal>> held;
    std::unique_ptr<ControllingTerminal> terminal;
    std::vector<std::unique_ptr<PtyPort>> others;
    PortsFolder elsewhere;
    if (controlled) {
      terminal = terminal_at(number, held);
      QVERIFY2(terminal, "no new terminal got the old number");
    } else {
      for (int i = 1; i <= 20 && (others.empty() || others.back()->slave_path() != number); ++i) {
        others.push_back(std::make_unique<PtyPort>(elsewhere, i));
      }
      QCOMPARE(others.back()->slave_path(), number);
    }
    for (int tick = 0; tick < 3; ++tick) rig.source.retry();
    QCOMPARE(rig.source.status_text(), QStringLiteral("Port Error"));
    QVERIFY(!port_of(rig.source)->isOpen());
    if (controlled) QVERIFY(!process_holds(number));  // the test holds none of a terminal's fds

    // Made anew, the link is followed, unless it names someone's controlling terminal.
    QFile::remove(rig.folder.link_path(1));
    QVERIFY(QFile::link(number, rig.folder.link_path(1)));
    rig.source.retry();
    QCOMPARE(rig.source.is_open(), !controlled);
    QCOMPARE(port_of(rig.source)->isOpen(), !controlled);
    if (controlled) QVERIFY(!process_holds(number));
  }

  void a_controlling_terminal_is_never_opened_data() {
    QTest::addColumn<int>("watch");
    QTest::newRow("at start-up") << int(Watch::links_and_system_ports);
    QTest::newRow("chosen in the dialog") << int(Watch::links);
  }
  void a_controlling_terminal_is_never_opened() {
    QFETCH(int, watch);
    ControllingTerminal terminal;
    PortsFolder folder;
    QVERIFY(QFile::link(terminal.path(), folder.link_path(1)));
    SerialSource source(serial_port_kind(), folder.mapping());
    source.open(QStringLiteral("1"), static_cast<Watch>(watch));
    QCOMPARE(source.status_text(), QStringLiteral("Port Error"));
    QFile::remove(folder.link_path(1));
    QVERIFY(QFile::link(terminal.path(), folder.link_path(1)));  // even a renewed link
    source.retry();
    QCOMPARE(source.status_text(), QStringLiteral("Port Error"));
    QVERIFY(!process_holds(terminal.path()));
  }

  void a_port_missing_at_the_start_opens_when_its_link_appears_data() {
    QTest::addColumn<int>("watch");
    QTest::newRow("at start-up") << int(Watch::links_and_system_ports);
    QTest::newRow("after a choice in the dialog") << int(Watch::links);
  }
  void a_port_missing_at_the_start_opens_when_its_link_appears() {
    QFETCH(int, watch);
    PortsFolder folder;
    SerialSource source(serial_port_kind(), folder.mapping());
    source.open(QStringLiteral("2"), static_cast<Watch>(watch));
    QCOMPARE(source.status_text(), QStringLiteral("Port Error"));
    source.retry();
    QCOMPARE(source.status_text(), QStringLiteral("Port Error"));
    PtyPort pty(folder, 2);  // the simulator starts, or the adapter is plugged in
    source.retry();
    QCOMPARE(source.status_text(), QStringLiteral("COM 2"));
  }

  // The user's choice replaces the watch on the port that failed by itself: its device coming
  // back must not be opened under the new number.
  void a_choice_ends_the_watch_on_the_failed_port() {
    OpenOnCom1 rig;
    rig.pty.hang_up();
    QTRY_COMPARE(rig.source.status_text(), QStringLiteral("Port Error"));
    rig.source.open(QStringLiteral("4"), Watch::links);
    rig.pty.replug();
    rig.source.retry();
    QCOMPARE(rig.source.status_text(), QStringLiteral("Port Error"));
    QVERIFY(!port_of(rig.source)->isOpen());
  }

  // The system's ports, stood in for by links to pseudo-terminals in a folder of the test's own:
  // COM1 is the USB adapter, COM2 the built-in UART listed before it by name.
  void system_ports_are_opened_in_port_order() {
    PortsFolder devices;
    PtyPort uart(devices, 1), adapter(devices, 2);
    PortsFolder folder;
    const PortMapping mapping = folder.mapping_with_system_ports(
        {{"ttyS0", devices.link_path(1), false}, {"ttyUSB0", devices.link_path(2), true}});
    SerialSource source(serial_port_kind(), mapping);
    source.open(QStringLiteral("1"), Watch::links);
    QCOMPARE(source.address(), devices.link_path(2));
    QCOMPARE(source.status_text(), QStringLiteral("COM 1"));
    source.open(QStringLiteral("2"), Watch::links);
    QCOMPARE(source.address(), devices.link_path(1));
    source.open(QStringLiteral("3"), Watch::links);
    QCOMPARE(source.status_text(), QStringLiteral("Port Error"));
  }

  // A system port that failed by itself is watched at its own path; a choice of the user's ends
  // that watch, so the old device coming back is not opened under the new number.
  void a_failed_system_port_comes_back_at_its_path_unless_another_was_chosen_data() {
    QTest::addColumn<bool>("chosen");
    QTest::newRow("left alone") << false;
    QTest::newRow("COM4 chosen meanwhile") << true;
  }
  void a_failed_system_port_comes_back_at_its_path_unless_another_was_chosen() {
    QFETCH(bool, chosen);
    PortsFolder devices;
    PtyPort adapter(devices, 1);
    PortsFolder folder;
    SerialSource source(serial_port_kind(), folder.mapping_with_system_ports(
                                                {{"ttyUSB0", devices.link_path(1), true}}));
    source.open(QStringLiteral("1"), Watch::links_and_system_ports);
    QCOMPARE(source.status_text(), QStringLiteral("COM 1"));
    adapter.hang_up();
    QTRY_COMPARE(source.status_text(), QStringLiteral("Port Error"));
    if (chosen) source.open(QStringLiteral("4"), Watch::links);
    adapter.replug();  // the device is back at its path before the watch looks
    source.retry();
    QCOMPARE(source.is_open(), !chosen);
    QCOMPARE(port_of(source)->isOpen(), !chosen);
    QCOMPARE(source.status_text(), chosen ? QStringLiteral("Port Error") : QStringLiteral("COM 1"));
  }

  void the_watch_runs_on_its_own_timer() {
    PortsFolder folder;
    SerialSource source(serial_port_kind(), folder.mapping());
    source.open(QStringLiteral("1"), Watch::links_and_system_ports);
    PtyPort pty(folder, 1);
    QTRY_COMPARE_WITH_TIMEOUT(source.status_text(), QStringLiteral("COM 1"), 3500);
  }
};

QTEST_MAIN(SerialSourceTest)
#include "serial_source_test.moc"
