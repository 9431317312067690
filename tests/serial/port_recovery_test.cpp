// The window and its port: panel 1 follows the source, a failed port comes back by itself, and a
// port that is not there yet opens when it appears.
#include <QFile>
#include <QLabel>
#include <QTest>

#include "display/form1.h"
#include "form_probe.h"
#include "pty_port.h"

using namespace pelorix;
using namespace pelorix::test;

namespace {

QString panel_hint(const Form1& form) {
  return form.findChild<QLabel*>(QStringLiteral("StatusBar1_Panel1"))->toolTip();
}

}  // namespace

class PortRecoveryTest : public QObject {
  Q_OBJECT

 private slots:
  void panel_one_names_the_port_and_its_hint_the_device() {
    StartedOnCom1 rig;
    QCOMPARE(panel_text(rig.form, 1), QStringLiteral("COM 1"));
    QCOMPARE(panel_hint(rig.form), QStringLiteral("COM Port, click to change\nCOM1: ") +
                                       QFileInfo(rig.pty.slave_path()).canonicalFilePath());
  }

  void replugged_device_is_reopened_and_data_flows() {
    StartedOnCom1 rig;
    Form1& form = rig.form;
    PtyPort& pty = rig.pty;
    pty.send("$GPGLL,48");
    QTRY_VERIFY(!pending_input(form).empty());
    pty.hang_up();
    QTRY_COMPARE(panel_text(form, 1), QStringLiteral("Port Error"));
    QVERIFY(!is_port_ok(form));
    QVERIFY(pending_input(form).empty());

    pty.replug();  // a new pseudo-terminal behind a new link
    serial_source(form)->retry();
    // At once, unless another process still holds a lock on the new pseudo-terminal's number (a
    // test beside this one that let go of it a moment ago): then at the watch's next step.
    QTRY_COMPARE_WITH_TIMEOUT(panel_text(form, 1), QStringLiteral("COM 1"), 3500);
    QVERIFY(is_port_ok(form));
    pty.send("$SDDBT,12.1,f,3.7,M\r\n");
    QTRY_COMPARE(value_text(form, "Text1", 1), QStringLiteral("3.7 Mtr."));
    QCOMPARE(QString::fromStdString(pty.written()), QString());
  }

  void the_running_watch_brings_it_back_within_a_second_or_two() {
    StartedOnCom1 rig;
    rig.pty.hang_up();
    QTRY_COMPARE(panel_text(rig.form, 1), QStringLiteral("Port Error"));
    rig.pty.replug();
    QTRY_COMPARE_WITH_TIMEOUT(panel_text(rig.form, 1), QStringLiteral("COM 1"), 3500);
  }

  void a_port_missing_at_start_up_comes_up_when_it_appears() {
    PortsFolder folder;
    Form1 form(folder.mapping());
    form.start();
    QCOMPARE(panel_text(form, 1), QStringLiteral("Port Error"));
    PtyPort pty(folder, 1);  // the simulator is started after Pelorix
    QTRY_COMPARE_WITH_TIMEOUT(panel_text(form, 1), QStringLiteral("COM 1"), 3500);
    pty.send("$SDDBT,12.1,f,3.7,M\r\n");
    QTRY_COMPARE(value_text(form, "Text1", 1), QStringLiteral("3.7 Mtr."));
  }

  void a_failed_choice_in_the_dialog_opens_when_its_link_appears() {
    StartedOnCom1 rig;
    rig.form.comport = QStringLiteral("3");
    rig.form.setup_comport();
    QCOMPARE(panel_text(rig.form, 1), QStringLiteral("Port Error"));
    PtyPort com3(rig.folder, 3);
    serial_source(rig.form)->retry();
    // At once, unless a test beside this one still locks the pseudo-terminal number it let go of
    // a moment ago: then at the watch's next step.
    QTRY_COMPARE_WITH_TIMEOUT(panel_text(rig.form, 1), QStringLiteral("COM 3"), 3500);
  }

  // Another program holds the port at the moment its link appears (a modem manager probing a new
  // adapter, or a test beside this one that let go of the same pseudo-terminal number a moment
  // ago and has not yet removed its lock file): the watch tries again and opens it once it is free.
  void a_port_busy_when_its_link_appears_opens_once_let_go() {
    StartedOnCom1 rig;
    rig.form.comport = QStringLiteral("3");
    rig.form.setup_comport();
    PtyPort com3(rig.folder, 3);
    QSerialPort holder;
    holder.setPortName(com3.slave_path());
    QVERIFY(holder.open(QIODevice::ReadOnly));
    serial_source(rig.form)->retry();
    QCOMPARE(panel_text(rig.form, 1), QStringLiteral("Port Error"));
    holder.close();
    serial_source(rig.form)->retry();
    QCOMPARE(panel_text(rig.form, 1), QStringLiteral("COM 3"));
  }

  void a_failed_reopen_leaves_no_port_and_an_empty_buffer() {
    StartedOnCom1 rig;
    rig.pty.send("$GPGLL,48");
    QTRY_VERIFY(!pending_input(rig.form).empty());
    rig.form.comport = QStringLiteral("3");
    rig.form.setup_comport();
    QCOMPARE(panel_text(rig.form, 1), QStringLiteral("Port Error"));
    QVERIFY(!is_port_ok(rig.form));
    QVERIFY(!serial_port(rig.form)->isOpen());
    QVERIFY(pending_input(rig.form).empty());
  }

  void a_successful_reopen_keeps_the_half_received_line() {
    StartedOnCom1 rig;
    rig.pty.send("$SDDBT,12");
    QTRY_COMPARE(pending_input(rig.form), std::string_view("$SDDBT,12"));
    rig.form.setup_comport();
    QCOMPARE(panel_text(rig.form, 1), QStringLiteral("COM 1"));
    rig.pty.send(".1,f\r\n");
    QTRY_COMPARE(value_text(rig.form, "Text1", 1), QStringLiteral("12.1 ft."));
  }

  // A stale link at start-up names a shell's terminal: the window shows Port Error and never
  // holds that terminal.
  void a_link_to_a_terminal_window_gives_port_error_at_start_up() {
    ControllingTerminal terminal;
    PortsFolder folder;
    QVERIFY(QFile::link(terminal.path(), folder.link_path(1)));
    Form1 form(folder.mapping());
    form.start();
    QCOMPARE(panel_text(form, 1), QStringLiteral("Port Error"));
    form.setup_comport();  // OK in the dialog
    QCOMPARE(panel_text(form, 1), QStringLiteral("Port Error"));
    QVERIFY(!process_holds(terminal.path()));
  }
};

QTEST_MAIN(PortRecoveryTest)
#include "port_recovery_test.moc"
