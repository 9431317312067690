// Pelorix on a Wayland compositor (run by on_weston.sh on Weston's headless backend): the window
// goes full screen and back and into night mode, and the read-outs keep following the port.
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "display/form1.h"
#include "display/night_mode.h"
#include "form_probe.h"

using namespace pelorix;
using namespace pelorix::test;

class WaylandTest : public QObject {
  Q_OBJECT

 private slots:
  void runs_on_wayland() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland")); }

  void keeps_updating_through_full_screen_and_night() {
    StartedOnCom1 rig;
    QVERIFY(QTest::qWaitForWindowExposed(&rig.form));
    rig.pty.send("$GPGLL,5404.870,N,01107.391,E\r\n");
    QTRY_COMPARE(value_text(rig.form, "Text1", 4), QStringLiteral("54° 04.87' N"));

    rig.form.set_full_screen(true);
    // The compositor decides the size: the whole output.
    QTRY_COMPARE(rig.form.size(), rig.form.screen()->size());
    QVERIFY(rig.form.isFullScreen());
    rig.pty.send("$GPGLL,5405.000,N,01107.391,E\r\n");
    QTRY_COMPARE(value_text(rig.form, "Text1", 4), QStringLiteral("54° 05.00' N"));

    rig.form.set_night(true);
    QVERIFY(night_mode());
    rig.pty.send("$GPGLL,5406.000,N,01107.391,E\r\n");
    QTRY_COMPARE(value_text(rig.form, "Text1", 4), QStringLiteral("54° 06.00' N"));
    QVERIFY(QTest::qWaitForWindowExposed(&rig.form));

    rig.form.set_full_screen(false);
    QTRY_COMPARE(rig.form.size(), QSize(375, 281));
    rig.form.set_night(false);
    rig.pty.send("$GPGLL,5407.000,N,01107.391,E\r\n");
    QTRY_COMPARE(value_text(rig.form, "Text1", 4), QStringLiteral("54° 07.00' N"));
    QVERIFY(rig.form.isVisible());
  }
};

QTEST_MAIN(WaylandTest)
#include "wayland_test.moc"
