// Night mode measured on the pixels: dim red on black in every window, read-outs still plain to
// read, switched at once without a white frame, and a day face after a night the same as before.
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include "dialog/dialog.h"
#include "display/cockpit_menu.h"
#include "display/form1.h"
#include "display/night_mode.h"
#include "fake_source.h"
#include "form_probe.h"
#include "readout_probe.h"

using namespace pelorix;
using namespace pelorix::test;

namespace {

// What a night picture may hold: no green or blue above this, anywhere.
constexpr int most_green_or_blue = 0x30;
// The read-out digits: at least this much red, on a field no brighter than the darkest limit.
constexpr int least_text_red = 0x90;
constexpr int most_field = 0x20;

// Sentences that fill all eight read-outs.
const QByteArray every_readout =
    "$SDDBT,40.4,f,12.3,M,6.7,F\r\n"
    "$IIMTW,-12.5,C\r\n"
    "$IIVWR,180.0,L,99.9,N,51.4,M,185.0,K\r\n"
    "$GPRMC,101500,A,8959.99,S,17959.99,W,1234.5,359.9,131226,,\r\n";

// Empty when no pixel of the picture is too bright for the night; otherwise where one is.
QString too_bright_for_night(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qGreen(p) > most_green_or_blue || qBlue(p) > most_green_or_blue) {
        return QStringLiteral("pixel (%1, %2) of %3 x %4 is #%5")
            .arg(x)
            .arg(y)
            .arg(image.width())
            .arg(image.height())
            .arg(p & 0xFFFFFF, 6, 16, QLatin1Char('0'));
      }
    }
  }
  return {};
}

// Empty when the box's text is plainly readable at night: its brightest red stands out on a
// field whose every channel is dark.
QString unreadable_at_night(QLineEdit& box) {
  const QImage image = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
  int brightest_red = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x)
      brightest_red = std::max(brightest_red, qRed(image.pixel(x, y)));
  }
  const QRgb field = image.pixel(1, 1);
  if (brightest_red < least_text_red || qRed(field) > most_field || qGreen(field) > most_field ||
      qBlue(field) > most_field) {
    return QStringLiteral("'%1': text red %2 on field #%3")
        .arg(box.text())
        .arg(brightest_red, 0, 16)
        .arg(field & 0xFFFFFF, 6, 16, QLatin1Char('0'));
  }
  return {};
}

// A started window with all eight read-outs showing a value.
struct NightRig : StartedOnFake {
  NightRig() {
    fake->send(every_readout);
    filled = QTest::qWaitFor(
        [this] { return value_text(form, "Text2", 3) == QStringLiteral("1234.5 Kn"); });
  }
  bool filled = false;
};

}  // namespace

class NightModeTest : public QObject {
  Q_OBJECT

  QPalette platform_palette;
  QPalette platform_tool_tip_palette;

 private slots:
  void initTestCase() {
    platform_palette = QApplication::palette();
    platform_tool_tip_palette = QToolTip::palette();
  }
  // Each test starts in the platform's own palette, whatever the test before left behind: a day
  // picture taken in a palette that an earlier night never gave back proves nothing of the way
  // back to day.
  void init() {
    QApplication::setPalette(platform_palette);
    QToolTip::setPalette(platform_tool_tip_palette);
  }
  void cleanup() { set_night_mode(false); }

  void every_page_is_dim_red_on_black_and_readable_data() {
    QTest::addColumn<int>("page");
    for (int page = 1; page <= 4; ++page) QTest::newRow(qPrintable(QString::number(page))) << page;
  }
  void every_page_is_dim_red_on_black_and_readable() {
    QFETCH(int, page);
    NightRig rig;
    QVERIFY(rig.filled);
    rig.form.settings().set(SettingKey::night, true);
    rig.form.on_Command1_clicked(page);
    const QString bright = too_bright_for_night(rig.form.grab().toImage());
    QVERIFY2(bright.isEmpty(), qPrintable(bright));
    for (const char* name : {"Text1", "Text2"}) {
      auto* box = rig.form.findChild<QLineEdit*>(QStringLiteral("%1_%2").arg(name).arg(page));
      QVERIFY(box && box->text() != placeholder);
      const QString fault = unreadable_at_night(*box);
      QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
  }

  void the_port_dialog_and_the_menu_are_night_coloured_too() {
    NightRig rig;
    rig.form.show_port_dialog();  // open before the switch
    rig.form.settings().set(SettingKey::night, true);
    QVERIFY(QTest::qWaitForWindowExposed(rig.form.port_dialog()));
    QString bright = too_bright_for_night(rig.form.port_dialog()->grab().toImage());
    QVERIFY2(bright.isEmpty(), qPrintable(QStringLiteral("open dialog: ") + bright));
    // A dialog made after the switch, as any later window of the program.
    rig.form.port_dialog()->close();
    QTRY_VERIFY(rig.form.port_dialog() == nullptr);
    rig.form.show_port_dialog();
    QVERIFY(QTest::qWaitForWindowExposed(rig.form.port_dialog()));
    bright = too_bright_for_night(rig.form.port_dialog()->grab().toImage());
    QVERIFY2(bright.isEmpty(), qPrintable(QStringLiteral("new dialog: ") + bright));
    rig.form.cockpit_menu()->popup(rig.form.mapToGlobal(QPoint(100, 100)));
    QMenu* menu = rig.form.cockpit_menu()->menu();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    bright = too_bright_for_night(menu->grab().toImage());
    QVERIFY2(bright.isEmpty(), qPrintable(QStringLiteral("menu: ") + bright));
    menu->close();
  }

  // The very next picture after the switch is the night one: nothing is rebuilt, re-shown or
  // left in day colours for a frame. The same holds when the window then goes full screen.
  void switching_is_instant_and_never_white() {
    NightRig rig;
    QVERIFY(QTest::qWaitForWindowExposed(&rig.form));
    const WId window = rig.form.winId();
    rig.form.settings().set(SettingKey::night, true);
    QString bright = too_bright_for_night(rig.form.grab().toImage());
    QVERIFY2(bright.isEmpty(), qPrintable(bright));
    QCOMPARE(rig.form.winId(), window);
    QVERIFY(rig.form.isVisible());
    rig.form.settings().set(SettingKey::full_screen, true);
    bright = too_bright_for_night(rig.form.grab().toImage());
    QVERIFY2(bright.isEmpty(), qPrintable(QStringLiteral("full screen: ") + bright));
    QTRY_VERIFY(rig.form.isFullScreen());
    bright = too_bright_for_night(rig.form.grab().toImage());
    QVERIFY2(bright.isEmpty(), qPrintable(QStringLiteral("full screen, settled: ") + bright));
  }

  void a_day_after_a_night_is_the_same_picture_data() {
    QTest::addColumn<int>("page");
    for (int page = 1; page <= 4; ++page) QTest::newRow(qPrintable(QString::number(page))) << page;
  }
  void a_day_after_a_night_is_the_same_picture() {
    QFETCH(int, page);
    NightRig rig;
    rig.form.on_Command1_clicked(page);
    rig.form.show_port_dialog();
    QVERIFY(QTest::qWaitForWindowExposed(rig.form.port_dialog()));
    const QImage day = rig.form.grab().toImage();
    const QImage dialog_day = rig.form.port_dialog()->grab().toImage();
    rig.form.settings().set(SettingKey::night, true);
    QVERIFY(rig.form.grab().toImage() != day);
    rig.form.settings().set(SettingKey::night, false);
    QCOMPARE(rig.form.grab().toImage(), day);
    QCOMPARE(rig.form.port_dialog()->grab().toImage(), dialog_day);
  }

  // Day mode is the face as it always was: the night palette is not half applied.
  void the_day_face_keeps_its_own_colours() {
    NightRig rig;
    const QImage day = rig.form.grab().toImage();
    QCOMPARE(QColor(day.pixel(300, 240)), day_palette.body);
    QCOMPARE(QColor(day.pixel(100, 30)), day_palette.band);
    QCOMPARE(QColor(day.pixel(40, 140)), day_palette.field);
    rig.form.settings().set(SettingKey::night, true);
    const QImage night = rig.form.grab().toImage();
    QCOMPARE(QColor(night.pixel(300, 240)), night_palette.body);
    QCOMPARE(QColor(night.pixel(100, 30)), night_palette.band);
    QCOMPARE(QColor(night.pixel(40, 140)), night_palette.field);
  }
};

QTEST_MAIN(NightModeTest)
#include "night_mode_test.moc"
