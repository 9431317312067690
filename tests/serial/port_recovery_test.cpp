// A port that fails while open comes back on the freshness tick; one the user chose does not.
#include <QSignalSpy>
#include <QTest>

#include "form1.h"
#include "form_probe.h"
#include "pty_port.h"

using namespace pelorix;
using namespace pelorix::test;

class PortRecoveryTest : public QObject {
  Q_OBJECT

 private slots:
  void replugged_device_is_reopened_on_the_next_tick_and_data_flows() {
    StartedOnCom1 rig;
    Form1& form = rig.form;
    PtyPort& pty = rig.pty;
    pty.hang_up();
    QTRY_COMPARE(panel_text(form, 1), QStringLiteral("Port Error"));

    form.on_Timer1_timeout();  // still gone: stays failed, without spinning
    QCOMPARE(panel_text(form, 1), QStringLiteral("Port Error"));
    QVERIFY(!serial_port(form)->isOpen());

    pty.replug();  // a new pseudo-terminal behind the same link
    form.on_Timer1_timeout();
    QCOMPARE(panel_text(form, 1), QStringLiteral("COM 1"));
    QVERIFY(form.is_port_ok());
    pty.send("$SDDBT,12.1,f,3.7,M\r\n");
    QTRY_COMPARE(value_text(form, "Text1", 1), QStringLiteral("3.7 Mtr."));
    QCOMPARE(QString::fromStdString(pty.written()), QString());
  }

  void the_running_timer_brings_it_back_within_a_second_or_two() {
    StartedOnCom1 rig;
    Form1& form = rig.form;
    PtyPort& pty = rig.pty;
    pty.hang_up();
    QTRY_COMPARE(panel_text(form, 1), QStringLiteral("Port Error"));
    pty.replug();
    QTRY_COMPARE_WITH_TIMEOUT(panel_text(form, 1), QStringLiteral("COM 1"), 3500);
  }

  void no_retry_after_an_open_the_user_asked_for_failed() {
    PortsFolder folder;
    Form1 form(folder.mapping());
    form.start();  // COM1 has no link: the open fails
    QCOMPARE(panel_text(form, 1), QStringLiteral("Port Error"));
    PtyPort pty(folder, 1);
    form.on_Timer1_timeout();
    form.on_Timer1_timeout();
    QCOMPARE(panel_text(form, 1), QStringLiteral("Port Error"));
    QVERIFY(!form.is_port_ok());
  }

  void choosing_a_port_ends_the_retries() {
    PortsFolder folder;
    PtyPort com1(folder, 1);
    Form1 form(folder.mapping());
    form.start();
    com1.hang_up();
    QTRY_COMPARE(panel_text(form, 1), QStringLiteral("Port Error"));
    form.comport = QStringLiteral("4");  // the user picks a port that does not exist
    form.setup_comport();
    com1.replug();
    form.on_Timer1_timeout();
    QCOMPARE(panel_text(form, 1), QStringLiteral("Port Error"));
    QVERIFY(!form.is_port_ok());
  }
};

QTEST_MAIN(PortRecoveryTest)
#include "port_recovery_test.moc"
