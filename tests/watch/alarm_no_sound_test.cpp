// The alarm on a machine where no tone can sound: the sound server's address points at nothing,
// as on a computer with no sound server or card. The real tone and Qt's own sound backend: arming
// warns at once, and when the alarm goes off the band says NO SOUND and its hover hint says why.
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include "display/watchkeeper.h"
#include "form_probe.h"

using namespace pelorix;
using namespace pelorix::test;

namespace {

const QString no_output = QStringLiteral("no sound device or sound server found");

QMessageBox* shown_warning(const Form1& form) {
  auto* box = form.findChild<QMessageBox*>(QStringLiteral("NoSoundWarning"));
  return box && box->isVisible() ? box : nullptr;
}

}  // namespace

class AlarmNoSoundTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // Before anything asks Qt for a sound device: its sound backend connects once, on first use.
    qputenv("PULSE_SERVER", "unix:/nonexistent");
    qputenv("PIPEWIRE_REMOTE", "/nonexistent");
  }

  void arming_warns_at_once_and_the_band_says_no_sound() {
    StartedOnCom1 rig;
    auto* title = rig.form.findChild<QLabel*>(QStringLiteral("Title"));
    arm_alarm(rig.form, 2.0);
    QMessageBox* warning = shown_warning(rig.form);
    QVERIFY(warning);
    QVERIFY2(warning->text().contains(no_output), qPrintable(warning->text()));
    QCOMPARE(title->text(), QStringLiteral("Position"));
    warning->accept();

    rig.pty.send("$SDDBT,,f,1.0,M,,F*07\r\n");
    QTRY_VERIFY(watchkeeper_of(rig.form).alarm().sounding());
    QCOMPARE(title->text(), QStringLiteral("SHALLOW 1.0 Mtr. \u00B7 NO SOUND"));
    QVERIFY2(title->toolTip().contains(no_output), qPrintable(title->toolTip()));
    QVERIFY(!shown_warning(rig.form));  // told once, on arming
    rig.pty.hang_up();
    QTRY_COMPARE(title->text(), QStringLiteral("DEPTH LOST \u00B7 NO SOUND"));
  }
};

QTEST_MAIN(AlarmNoSoundTest)
#include "alarm_no_sound_test.moc"
