// Pelorix on a real window system: Wayland (on_weston.sh runs it on Weston's headless backend)
// and X11 without a window manager (Xvfb, as a kiosk started by xinit). The window goes full
// screen and back and into night mode, and the read-outs keep following the port.
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "display/form1.h"
#include "display/night_mode.h"
#include "form_probe.h"

using namespace pelorix;
using namespace pelorix::test;

class WindowSystemTest : public QObject {
  Q_OBJECT

 private slots:
  // The window system the test was started for, not a stand-in.
  void runs_on_the_window_system_asked_for() {
    QCOMPARE(QGuiApplication::platformName(), qEnvironmentVariable("QT_QPA_PLATFORM"));
  }

  void keeps_updating_through_full_screen_and_night() {
    StartedOnCom1 rig;
    QVERIFY(QTest::qWaitForWindowExposed(&rig.form));
    rig.pty.send("$GPGLL,5404.870,N,01107.391,E\r\n");
    QTRY_COMPARE(value_text(rig.form, "Text1", 4), QStringLiteral("54° 04.87' N"));

    rig.form.settings().set(SettingKey::full_screen, true);
    // The whole screen: as the compositor or window manager sizes it, or as the window covers
    // the screen itself where no window manager runs.
    QTRY_COMPARE(rig.form.size(), rig.form.screen()->size());
    rig.pty.send("$GPGLL,5405.000,N,01107.391,E\r\n");
    QTRY_COMPARE(value_text(rig.form, "Text1", 4), QStringLiteral("54° 05.00' N"));

    rig.form.settings().set(SettingKey::night, true);
    QVERIFY(night_mode());
    rig.pty.send("$GPGLL,5406.000,N,01107.391,E\r\n");
    QTRY_COMPARE(value_text(rig.form, "Text1", 4), QStringLiteral("54° 06.00' N"));
    QVERIFY(QTest::qWaitForWindowExposed(&rig.form));

    rig.form.settings().set(SettingKey::full_screen, false);
    QTRY_COMPARE(rig.form.size(), QSize(375, 281));
    rig.form.settings().set(SettingKey::night, false);
    rig.pty.send("$GPGLL,5407.000,N,01107.391,E\r\n");
    QTRY_COMPARE(value_text(rig.form, "Text1", 4), QStringLiteral("54° 07.00' N"));
    QVERIFY(rig.form.isVisible());
  }
};

QTEST_MAIN(WindowSystemTest)
#include "window_system_test.moc"
