// The instrument face: window properties, control rectangles, fonts that fit, the status bar.
#include <QAccessible>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "dialog/dialog.h"
#include "display/form1.h"
#include "display/instrument_face.h"
#include "display/status_bar.h"
#include "fake_source.h"
#include "form_probe.h"

using namespace pelorix;
using namespace pelorix::test;

namespace {

// An unknown name gives an empty QRect, so a missing widget fails the comparison instead of being
// dereferenced.
QRect rect_of(const Form1& form, const QString& name) {
  auto* widget = form.findChild<QWidget*>(name);
  return widget ? widget->geometry() : QRect();
}

// Clicks the status bar at the centre of the panel label named StatusBar1_PanelN, so the bar's own
// click handling runs as it would for a user.
void click_panel(Form1& form, int panel) {
  auto* bar = form.findChild<StatusBar*>("StatusBar1");
  QTest::mouseClick(bar, Qt::LeftButton, {},
                    bar->findChild<QLabel*>(QStringLiteral("StatusBar1_Panel%1").arg(panel))
                        ->geometry()
                        .center());
}

}  // namespace

// Each slot builds its own Form1, either on a PortsFolder mapping or inside a StartedOnFake rig
// when it needs sentences, so no window state is shared between slots.
class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void window_is_fixed_with_minimize_and_close_only() {
    PortsFolder folder;
    Form1 form(folder.mapping());
    form.start();
    QCOMPARE(form.size(), QSize(375, 281));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    // The icon holds the picture drawn for each size, not one picture scaled to the other.
    const QIcon icon = form.windowIcon();
    // Both sizes must be present in the icon and must match icon_image pixel for pixel. Both sides
    // are converted to ARGB32 first, so a difference in storage format alone cannot fail the
    // comparison.
    for (const int size : {16, 32}) {
      QVERIFY2(icon.availableSizes().contains(QSize(size, size)),
               qPrintable(QString::number(size)));
      QCOMPARE(icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32),
               icon_image(size).convertToFormat(QImage::Format_ARGB32));
    }
  }

  // There are 2 fixed rows plus 6 per page, 26 rows in all. The buttons stand at y = 32 +
  // 56·(i−1), which gives 32, 88, 144 and 200.
  void controls_stand_where_the_face_puts_them_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    QTest::newRow("title") << "Title" << QRect(32, 29, 233, 17);
    QTest::newRow("status bar") << "StatusBar1" << QRect(0, 256, 375, 25);
    for (int i = 1; i <= 4; ++i) {
      const QByteArray n = QByteArray::number(i);
      QTest::newRow("frame " + n) << QStringLiteral("Frame1_%1").arg(i) << QRect(32, 48, 225, 179);
      // geometry() is relative to the parent widget, which is why every page repeats the same box
      // and caption rectangles.
      QTest::newRow("upper box " + n) << QStringLiteral("Text1_%1").arg(i) << QRect(8, 16, 209, 45);
      QTest::newRow("upper caption " + n)
          << QStringLiteral("Label1_%1").arg(i) << QRect(8, 64, 209, 17);
      QTest::newRow("lower box " + n)
          << QStringLiteral("Text2_%1").arg(i) << QRect(8, 107, 209, 45);
      QTest::newRow("lower caption " + n)
          << QStringLiteral("Label2_%1").arg(i) << QRect(8, 155, 209, 17);
      QTest::newRow("button " + n)
          << QStringLiteral("Command1_%1").arg(i) << QRect(288, 32 + 56 * (i - 1), 65, 25);
    }
  }
  void controls_stand_where_the_face_puts_them() {
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    PortsFolder folder;
    Form1 form(folder.mapping());
    // No start() is needed, because the rectangles are already in place once the form is
    // constructed.
    QCOMPARE(rect_of(form, name), rect);
  }

  void background_has_its_body_band_and_field() {
    const QImage picture = background_picture();
    QCOMPARE(picture.size(), QSize(376, 256));
    // One sample point each for the dark body, the yellow band and the white display field.
    QCOMPARE(QColor(picture.pixel(300, 240)), QColor(64, 64, 64));    // body, right of the field
    QCOMPARE(QColor(picture.pixel(100, 30)), QColor(224, 225, 165));  // yellow band
    QCOMPARE(QColor(picture.pixel(100, 150)), QColor(Qt::white));     // display field
    // The bevel is lit from the top left and shaded at the bottom right.
    QVERIFY(qGray(picture.pixel(1, 100)) > 150);
    QVERIFY(qGray(picture.pixel(374, 100)) < 40);
    QVERIFY(qGray(picture.pixel(200, 254)) < 40);
  }

  // The rows include the widest positions, a negative depth, the largest feet value, the wind
  // arrows and the placeholder.
  void every_plausible_readout_fits_its_box_data() {
    QTest::addColumn<QString>("text");
    for (const char* text :
         {"011° 31.00' E", "179° 59.99' W", "180° 00.00' W", "89° 59.99' S", "-123.4 Mtr.",
          "1234.5 ft.", ">> 180°", "180° <<", "99.9 Kn", "359.9°", "-2.5° C", "- - - - -"}) {
      QTest::newRow(text) << QString::fromUtf8(text);
    }
  }
  void every_plausible_readout_fits_its_box() {
    QFETCH(QString, text);
    PortsFolder folder;
    Form1 form(folder.mapping());
    // Each text is measured against Text1_4's font and room, whatever the box itself shows.
    auto* box = form.findChild<QLineEdit*>("Text1_4");
    // The font that really renders, not just the one asked for.
    QCOMPARE(QFontInfo(box->font()).family(), QStringLiteral("Liberation Sans"));
    QVERIFY(box->font().bold());
    const QFontMetrics metrics(box->font());
    // A line edit keeps a margin of 2 pixels on each side of its text.
    const int room =
        box->contentsRect().width() - box->textMargins().left() - box->textMargins().right() - 4;
    QVERIFY2(
        metrics.horizontalAdvance(text) <= room,
        qPrintable(QStringLiteral("%1 px > %2 px").arg(metrics.horizontalAdvance(text)).arg(room)));
    // The line height must also fit, or the glyphs would be clipped at the top or bottom.
    QVERIFY(metrics.height() <= box->height());
  }

  void captions_fit_their_labels() {
    PortsFolder folder;
    Form1 form(folder.mapping());
    for (QLabel* label : form.findChildren<QLabel*>()) {
      // Only the captions are checked. The title and the status panels have other names and are
      // skipped.
      if (!label->objectName().startsWith(QLatin1String("Label"))) continue;
      QVERIFY2(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width(),
               qPrintable(label->text()));
    }
  }

  void focus_goes_through_the_buttons_then_the_status_bar() {
    PortsFolder folder;
    Form1 form(folder.mapping());
    form.start();
    // Initial focus lands on the first button only once the window is active, so the test waits
    // for that before reading the focus widget.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Command1_1"));
    // Tab goes through the four buttons and the status bar, then wraps back to the first button.
    const QStringList order = {"Command1_2", "Command1_3", "Command1_4", "StatusBar1",
                               "Command1_1"};
    for (const QString& next : order) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget()->objectName(), next);
    }
  }

  void status_bar_panels_have_widths_hints_and_texts() {
    PortsFolder folder;
    Form1 form(folder.mapping());
    form.start();
    auto* bar = form.findChild<StatusBar*>("StatusBar1");
    QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("StatusBar1_Panel%1").arg(1))->x(), 0);
    // The panel positions follow from the 67 px minimum widths: 0 + 67 = 67 and 67 + 67 = 134.
    QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("StatusBar1_Panel%1").arg(2))->x(), 67);
    QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("StatusBar1_Panel%1").arg(3))->x(), 134);
    // The third panel stretches to within a few pixels of the 375 px right edge.
    QVERIFY(
        bar->findChild<QLabel*>(QStringLiteral("StatusBar1_Panel%1").arg(3))->geometry().right() >=
        370);
    QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("StatusBar1_Panel%1").arg(1))->minimumWidth(),
             67);
    QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("StatusBar1_Panel%1").arg(2))->minimumWidth(),
             67);
    QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("StatusBar1_Panel%1").arg(3))->minimumWidth(),
             96);
    QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("StatusBar1_Panel%1").arg(1))->toolTip(),
             QStringLiteral("COM Port, click to change"));
    QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("StatusBar1_Panel%1").arg(2))->toolTip(),
             QStringLiteral("E85001 Seatalk Interface, click to change"));
    QVERIFY(bar->findChild<QLabel*>(QStringLiteral("StatusBar1_Panel%1").arg(3))
                ->toolTip()
                .startsWith(QLatin1String("https://")));
    // After start() on the folder's mapping, panel 1 is expected to read Port Error and panel 2 to
    // be empty.
    QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("StatusBar1_Panel%1").arg(1))->text(),
             QStringLiteral("Port Error"));
    QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("StatusBar1_Panel%1").arg(2))->text(),
             QString());
    QVERIFY(bar->findChild<QLabel*>(QStringLiteral("StatusBar1_Panel%1").arg(3))
                ->text()
                .startsWith(QLatin1String("Pelorix ")));
  }

  void a_click_on_any_panel_shows_the_dialog_and_a_second_keeps_it() {
    // A fresh form for each panel guarantees that the first click finds no dialog yet.
    for (int panel : {1, 2, 3}) {
      PortsFolder folder;
      Form1 form(folder.mapping());
      form.start();
      QVERIFY(form.port_dialog() == nullptr);
      click_panel(form, panel);
      QVERIFY(form.port_dialog() != nullptr);
      QVERIFY(form.port_dialog()->isVisible());
      QVERIFY(!form.port_dialog()->isModal());
      Dialog* first = form.port_dialog();
      // The second click goes to a different panel: 3 after panels 1 and 2, and 1 after panel 3.
      // This shows that any panel brings back the same non-modal dialog rather than making a new
      // one.
      click_panel(form, panel == 3 ? 1 : 3);
      QCOMPARE(form.port_dialog(), first);
      QVERIFY(first->isVisible());
    }
  }

  void screen_readers_hear_each_readout_under_its_caption() {
    StartedOnFake rig;
    const Form1& form = rig.form;
    rig.fake->send("$GPGLL,4807.038,N,01131.000,E\r\n");
    QCOMPARE(value_text(form, "Text1", 4), QStringLiteral("48° 07.04' N"));
    const auto text_of = [&form](const char* name, QAccessible::Text kind) {
      QAccessibleInterface* a =
          QAccessible::queryAccessibleInterface(form.findChild<QWidget*>(name));
      // A widget without an accessible interface gives a marker text, so it fails visibly on the
      // comparison.
      return a ? a->text(kind) : QStringLiteral("<not accessible>");
    };
    // A read-out box is heard by its caption's name, with its shown text as the value.
    QCOMPARE(text_of("Text1_4", QAccessible::Name), QStringLiteral("Latitude"));
    QCOMPARE(text_of("Text1_4", QAccessible::Value), QStringLiteral("48° 07.04' N"));
    QCOMPARE(text_of("Text2_1", QAccessible::Name), QStringLiteral("Water Temp."));
    QCOMPARE(text_of("Label2_3", QAccessible::Name), QStringLiteral("SOG"));
    QCOMPARE(text_of("Title", QAccessible::Name), QStringLiteral("Position"));
    QCOMPARE(text_of("Command1_2", QAccessible::Name), QStringLiteral("Wind"));
    QCOMPARE(text_of("StatusBar1_Panel1", QAccessible::Name), QStringLiteral("COM 1"));
    QVERIFY(text_of("StatusBar1_Panel3", QAccessible::Name).startsWith(QLatin1String("Pelorix")));
  }

  // Panel 1 shows the first source as ever; its hint lists each source with its own state, and
  // follows each source's news.
  void panel_1_hint_lists_every_source_and_its_state() {
    // rig.fake points at the most recently made source, so reading it after each add_source keeps
    // a handle to each of them.
    StartedOnFake rig;
    FakeSource* first = rig.fake;
    const QString hint = QStringLiteral("COM Port, click to change\n");
    // With one source the hint has a single line. With several it changes to numbered lines, each
    // with that source's state and, in parentheses, what it is.
    QCOMPARE(panel_hint(rig.form, 1), hint + QStringLiteral("COM1: fake:1"));
    rig.form.session().add_source(QStringLiteral("udp://:10110"));
    FakeSource* second = rig.fake;
    QVERIFY(second != first);
    rig.form.session().add_source(QStringLiteral("3"));
    FakeSource* third = rig.fake;
    const auto expected = [&hint](const char* one, const char* two, const char* three) {
      return hint + QStringLiteral(
                        "Source 1: %1 (COM1: fake:1)\n"
                        "Source 2: %2 (fake:udp://:10110)\n"
                        "Source 3: %3 (COM3: fake:3)")
                        .arg(QLatin1String(one), QLatin1String(two), QLatin1String(three));
    };
    QCOMPARE(panel_hint(rig.form, 1), expected("COM 1", "COM udp://:10110", "COM 3"));
    second->hang_up();
    // Panel 1 keeps showing the first source, so the failure of source 2 shows only in the hint.
    QCOMPARE(panel_text(rig.form, 1), QStringLiteral("COM 1"));
    QCOMPARE(panel_hint(rig.form, 1), expected("COM 1", "Port Error", "COM 3"));
    first->hang_up();
    third->hang_up();
    QCOMPARE(panel_text(rig.form, 1), QStringLiteral("Port Error"));
    QCOMPARE(panel_hint(rig.form, 1), expected("Port Error", "Port Error", "Port Error"));
    // Reopening source 2 restores its own line in the hint, while the other two stay in error.
    second->set_open(true);
    QCOMPARE(panel_hint(rig.form, 1), expected("Port Error", "COM udp://:10110", "Port Error"));
  }

  // The hold-off of the settings reaches the session at once, also while it reads.
  void the_hold_off_setting_reaches_the_session() {
    StartedOnFake rig;
    // The default hold-off is 5000 ms. The setting is given in seconds, so 2.5 becomes 2500 ms.
    QCOMPARE(rig.form.session().hold_off(), std::chrono::milliseconds(5000));
    // A second source is added first, so the setting changes while the session is already reading.
    rig.form.session().add_source(QStringLiteral("2"));
    rig.form.settings().set(SettingKey::source_hold_off, 2.5);
    QCOMPARE(rig.form.session().hold_off(), std::chrono::milliseconds(2500));
  }

  void readouts_keep_updating_while_the_dialog_is_open() {
    StartedOnFake rig;
    click_panel(rig.form, 1);
    QVERIFY(rig.form.port_dialog()->isVisible());
    // The dialog is not modal, so the sentence is decoded and shown as soon as send returns, with
    // no waiting.
    rig.fake->send("$GPGLL,4807.038,N,01131.000,E\r\n");
    QCOMPARE(value_text(rig.form, "Text1", 4), QStringLiteral("48° 07.04' N"));
  }
};

// QTEST_MAIN creates the application and runs WindowTest's slots in the order they are declared.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
