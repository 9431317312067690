// Start-up: the window comes up on the Position page and reports its port.
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "display/form1.h"
#include "form_probe.h"
#include "pty_port.h"

using namespace pelorix;
using namespace pelorix::test;

class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  void without_a_device_the_window_opens_with_port_error() {
    PortsFolder folder;
    Form1 form(folder.mapping());
    form.start();
    QCOMPARE(form.windowTitle(), QStringLiteral("Pelorix"));
    QVERIFY(form.isVisible());
    QCOMPARE(page_now(form), 4);
    QCOMPARE(form.comport, QStringLiteral("1"));
    QCOMPARE(panel_text(form, 1), QStringLiteral("Port Error"));
    QCOMPARE(form.findChild<QLabel*>("Title")->text(), QStringLiteral("Position"));
    for (int page = 1; page <= 4; ++page) {
      QCOMPARE(form.findChild<QWidget*>(QStringLiteral("Frame1_%1").arg(page))->isVisible(),
               page == 4);
      QCOMPARE(value_text(form, "Text1", page), placeholder);
      QCOMPARE(value_text(form, "Text2", page), placeholder);
    }
    auto* timer = form.findChild<QTimer*>("Timer1");
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 1000);
    // The buttons stay usable without a port.
    QTest::mouseClick(form.findChild<QPushButton*>("Command1_1"), Qt::LeftButton);
    QCOMPARE(page_now(form), 1);
  }

  void with_com1_linked_the_port_opens() {
    PortsFolder folder;
    PtyPort pty(folder, 1);
    Form1 form(folder.mapping());
    form.start();
    QCOMPARE(panel_text(form, 1), QStringLiteral("COM 1"));
    QVERIFY(is_port_ok(form));
  }

  void closing_the_window_decodes_no_further_line() {
    PortsFolder folder;
    PtyPort pty(folder, 1);
    Form1 form(folder.mapping());
    form.start();
    form.show_port_dialog();
    QVERIFY(form.port_dialog() != nullptr);
    pty.send("$SDDBT,1.0,f,,,,\r\n");
    QTRY_COMPARE(value_text(form, "Text1", 1), QStringLiteral("1.0 ft."));
    form.close();
    QVERIFY(form.port_dialog() == nullptr);
    QVERIFY(!serial_port(form)->isOpen());
    pty.send("$SDDBT,2.0,f,,,,\r\n");
    QTest::qWait(200);
    QCOMPARE(value_text(form, "Text1", 1), QStringLiteral("1.0 ft."));
  }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
