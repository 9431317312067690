// Port setup through the window's setup_comport, with pseudo-terminals behind a temporary folder.
#include <sys/resource.h>
#include <QSignalSpy>
#include <QTest>

#include "form1.h"
#include "form_probe.h"
#include "pty_port.h"

using namespace pelorix;
using namespace pelorix::test;

namespace {

// CPU seconds this process has used, user and system.
double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A window whose COM1 is a pseudo-terminal, opened as the dialog's OK would open it.
struct OpenOnCom1 {
  // Members are built in declaration order, so the folder exists before the pseudo-terminal links
  // into it and before the form reads its mapping. They are destroyed in reverse, so the form goes
  // before the pseudo-terminal.
  PortsFolder folder;
  PtyPort pty{folder, 1};
  Form1 form{folder.mapping()};
  OpenOnCom1() {
    // setup_comport takes the port from comport, so the text is set first. The later tests change
    // comport and then call setup_comport again.
    form.comport = QStringLiteral("1");
    form.setup_comport();
  }
};

}  // namespace

// Each slot is a Qt Test case. A slot ending in _data supplies rows to the slot of the same name
// without that suffix, which reads them with QFETCH column by column.
class PortSetupTest : public QObject {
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
    // An empty result becomes 0, so the rejected texts and the "0" row all expect 0. This test
    // does not tell a rejected zero from an accepted one.
    QCOMPARE(port_number(text).value_or(0), number);
  }

  void linked_pty_opens_as_com_1() {
    OpenOnCom1 rig;
    Form1& form = rig.form;
    QCOMPARE(panel_text(form, 1), QStringLiteral("COM 1"));
    QVERIFY(form.is_port_ok());
    QSerialPort* port = serial_port(form);
    QVERIFY(port->isOpen());
    // The port is opened for reading only, which the byte test later confirms by finding nothing
    // written to the pseudo-terminal.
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
    // Only the dangling row gets a link, one whose target does not exist. The other rows have no
    // link for their port.
    if (dangling) folder.link_dangling(1);
    Form1 form(folder.mapping());
    form.comport = comport;
    form.setup_comport();
    QCOMPARE(panel_text(form, 1), QStringLiteral("Port Error"));
    QVERIFY(!form.is_port_ok());
    QVERIFY(!serial_port(form)->isOpen());
  }

  void bytes_arrive_as_lines_in_order_and_nothing_is_written() {
    OpenOnCom1 rig;
    Form1& form = rig.form;
    PtyPort& pty = rig.pty;
    // The third sentence has no line end, so it stays pending. QTRY_COMPARE keeps the event loop
    // running until the bytes have been read.
    pty.send("$GPGLL,4807.038,N,01131.000,E,,A\r\n$SDDBT,12.1,f,3.7,M,2.0,F\r\n$IIMTW,1");
    QTRY_COMPARE(form.pending_input(), std::string_view("$IIMTW,1"));
    // GLL's 4807.038 is 48 degrees and 7.038 minutes, shown rounded to two decimals as 07.04.
    QCOMPARE(value_text(form, "Text1", 4), QStringLiteral("48° 07.04' N"));
    QCOMPARE(value_text(form, "Text1", 1), QStringLiteral("3.7 Mtr."));
    // The pending "$IIMTW,1" plus "8.5,C" completes "$IIMTW,18.5,C", giving 18.5° C.
    pty.send("8.5,C\r\n");
    QTRY_COMPARE(value_text(form, "Text2", 1), QStringLiteral("18.5° C"));
    QVERIFY(form.pending_input().empty());
    QCOMPARE(QString::fromStdString(pty.written()), QString());
  }

  void setup_again_on_an_open_port_reopens_it_and_keeps_the_buffer() {
    OpenOnCom1 rig;
    Form1& form = rig.form;
    PtyPort& pty = rig.pty;
    pty.send("$SDDBT,12");
    QTRY_COMPARE(form.pending_input(), std::string_view("$SDDBT,12"));
    // Setting up again with the same comport keeps the pending "$SDDBT,12". The next ".1,f" then
    // completes 12.1 ft.
    form.setup_comport();
    QCOMPARE(panel_text(form, 1), QStringLiteral("COM 1"));
    QVERIFY(form.is_port_ok());
    QVERIFY(serial_port(form)->isOpen());
    pty.send(".1,f\r\n");
    QTRY_COMPARE(value_text(form, "Text1", 1), QStringLiteral("12.1 ft."));
  }

  void failed_reopen_after_a_working_port_leaves_no_port_and_an_empty_buffer() {
    OpenOnCom1 rig;
    Form1& form = rig.form;
    PtyPort& pty = rig.pty;
    pty.send("$GPGLL,48");
    QTRY_VERIFY(!form.pending_input().empty());
    // No pseudo-terminal was made for COM3, so the reopen fails. The half sentence read on COM1 is
    // then expected to be discarded.
    form.comport = QStringLiteral("3");
    form.setup_comport();
    QCOMPARE(panel_text(form, 1), QStringLiteral("Port Error"));
    QVERIFY(!form.is_port_ok());
    QVERIFY(!serial_port(form)->isOpen());
    QVERIFY(form.pending_input().empty());
  }

  void device_gone_while_open_gives_port_error_without_spinning() {
    OpenOnCom1 rig;
    Form1& form = rig.form;
    PtyPort& pty = rig.pty;
    pty.send("$GPGLL,48");
    QTRY_VERIFY(!form.pending_input().empty());
    QSignalSpy errors(serial_port(form), &QSerialPort::errorOccurred);

    pty.hang_up();
    // Nothing here closes the port. The form must notice the hang-up itself, and QTRY waits for
    // the panel to change.
    QTRY_COMPARE(panel_text(form, 1), QStringLiteral("Port Error"));
    QVERIFY(!form.is_port_ok());
    QVERIFY(!serial_port(form)->isOpen());
    QVERIFY(form.pending_input().empty());

    // Left open, such a port reports errors hundreds of thousands of times a second.
    const double cpu_before = cpu_seconds();
    // Errors are counted from here, so those raised while the port was closing are not held
    // against the 500 ms wait.
    const qsizetype errors_before = errors.size();
    QTest::qWait(500);
    QVERIFY2(errors.size() - errors_before <= 1, qPrintable(QString::number(errors.size())));
    // 0.25 CPU seconds is half the wait. A loop busy with repeated errors would use close to all
    // of it.
    QVERIFY2(cpu_seconds() - cpu_before < 0.25, "the event loop spun after the device vanished");
  }
};

// QTEST_MAIN supplies main, and the included moc file gives this .cpp-defined Q_OBJECT class its
// meta-object code.
QTEST_MAIN(PortSetupTest)
#include "port_setup_test.moc"
