// Full screen on the small screens of cockpit tablets and Raspberry Pi displays up to a desktop
// monitor (offscreen screens of 800 x 480, 1024 x 600, 1280 x 800 and 1920 x 1080, see
// screens.json): the face as one picture, as large as fits, centred on the bezel colour, every
// text whole in the font that renders; and the window as it was once full screen ends.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "display/form1.h"
#include "display/instrument_face.h"
#include "display/night_mode.h"
#include "display/status_bar.h"
#include "fake_source.h"
#include "form_probe.h"
#include "readout_probe.h"
#include "unit_choices.h"

using namespace pelorix;
using namespace pelorix::test;
using nmea::DepthUnit;
using nmea::SpeedUnit;
using nmea::TemperatureUnit;
using nmea::UnitChoice;

namespace {

QScreen* screen_named(const QString& name) {
  for (QScreen* screen : QGuiApplication::screens()) {
    if (screen->name() == name) return screen;
  }
  return nullptr;
}

// Puts the window on `screen` and makes it full screen there.
bool full_screen_on(Form1& form, QScreen* screen) {
  form.move(screen->geometry().topLeft() + QPoint(40, 30));
  form.settings().set(SettingKey::full_screen, true);
  return QTest::qWaitFor([&] { return form.geometry() == screen->geometry(); }, 5000);
}

// The widest texts in the units a user can choose, beside the default ones of readout_probe.h.
struct UnitReadout {
  const char* sentence;
  const char* box;
  UnitChoice units;
  const char* text;
};

constexpr const char* deep = "$SDDBT,-1234.5,f,-1234.5,M,-1234.5,F\r\n";
constexpr const char* fast = "$GPRMC,101500,A,5404.870,N,01107.391,E,1234.5,359.9,131226,,\r\n";
constexpr const char* windy = "$IIVWR,180.0,L,99.9,N,51.4,M,185.0,K\r\n";
constexpr UnitReadout unit_readouts[] = {
    {deep, "Text1_1", in(DepthUnit::metres), "-1234.5 Mtr."},
    {deep, "Text1_1", in(DepthUnit::feet), "-1234.5 ft."},
    {deep, "Text1_1", in(DepthUnit::fathoms), "-1234.5 fm."},
    {"$SDDBT,-9999.9,f,,,,\r\n", "Text1_1", in(DepthUnit::metres), "-3048.0 Mtr."},
    {"$SDDBT,-9999.9,f,,,,\r\n", "Text1_1", in(DepthUnit::fathoms), "-1666.7 fm."},
    {fast, "Text2_3", in(SpeedUnit::kilometres_per_hour), "2286.3 km/h"},
    {fast, "Text2_3", in(SpeedUnit::metres_per_second), "635.1 m/s"},
    {windy, "Text2_2", in(SpeedUnit::kilometres_per_hour), "185.0 km/h"},
    {windy, "Text2_2", in(SpeedUnit::metres_per_second), "51.4 m/s"},
    {"$IIMTW,-40.0,C\r\n", "Text2_1", in(TemperatureUnit::fahrenheit), "-40.0° F"},
    {"$IIMTW,99.9,C\r\n", "Text2_1", in(TemperatureUnit::fahrenheit), "211.8° F"},
    {"$IIMTW,-40.0,F\r\n", "Text2_1", in(TemperatureUnit::celsius), "-40.0° C"},
};

// Empty when every caption, title, button and status bar text is whole; otherwise the first
// that is cut.
QString cut_text(const Form1& form) {
  for (QLabel* label : form.findChildren<QLabel*>()) {
    if (label->text().isEmpty()) continue;
    const int advance = QFontMetrics(label->font()).horizontalAdvance(label->text());
    const int room = label->contentsRect().width() - (label->indent() > 0 ? label->indent() : 0);
    if (advance > room) {
      return QStringLiteral("%1 '%2': %3 px in %4 px")
          .arg(label->objectName(), label->text())
          .arg(advance)
          .arg(room);
    }
  }
  for (QPushButton* button : form.findChildren<QPushButton*>()) {
    const QString text = button->text().remove(QLatin1Char('&'));
    const int advance = QFontMetrics(button->font()).horizontalAdvance(text);
    if (advance > button->width() - 4) {
      return QStringLiteral("%1: %2 px in %3 px").arg(text).arg(advance).arg(button->width());
    }
  }
  return {};
}

void add_screen_rows() {
  QTest::addColumn<QString>("screen");
  for (const char* name : {"800x480", "1024x600", "1280x800", "1920x1080"}) {
    QTest::newRow(name) << QString::fromLatin1(name);
  }
}

}  // namespace

class FullScreenTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { set_night_mode(false); }

  void the_face_fills_the_screen_in_proportion_data() { add_screen_rows(); }
  void the_face_fills_the_screen_in_proportion() {
    QFETCH(QString, screen);
    QScreen* target = screen_named(screen);
    QVERIFY(target);
    StartedOnFake rig;
    QVERIFY(full_screen_on(rig.form, target));
    QVERIFY(rig.form.isFullScreen());
    const QSize room = target->size();
    const double scale = std::min(room.width() / 375.0, room.height() / 281.0);
    // The status bar spans the face: its ends show where the face stands.
    const QRect bar = rig.form.findChild<StatusBar*>("StatusBar1")->geometry();
    QVERIFY2(std::abs(bar.width() - 375 * scale) <= 1, qPrintable(QString::number(bar.width())));
    QVERIFY2(std::abs(bar.left() - (room.width() - bar.right() - 1)) <= 1,
             qPrintable(QStringLiteral("face from %1 to %2").arg(bar.left()).arg(bar.right())));
    QVERIFY(std::abs(rig.form.height() - (bar.bottom() + 1) - (room.height() - 281 * scale) / 2) <=
            1);
    // Every control in proportion: a page's field and a read-out's font.
    const QRect field = rig.form.findChild<QWidget*>("Frame1_4")->geometry();
    QVERIFY(std::abs(field.width() - 225 * scale) <= 1);
    QVERIFY(std::abs(field.height() - 179 * scale) <= 1);
    QVERIFY(std::abs(field.left() - bar.left() - 32 * scale) <= 1);
    const auto* box = rig.form.findChild<QLineEdit*>("Text1_4");
    QVERIFY(std::abs(box->font().pixelSize() - 32 * scale) <= 1);
    const auto* caption = rig.form.findChild<QLabel*>("Label1_4");
    QVERIFY(std::abs(caption->font().pixelSize() - 13 * scale) <= 1);
    // The bezel's colour all round, day and night.
    const QPoint beside(bar.left() / 2, room.height() / 2);
    QCOMPARE(QColor(rig.form.grab().toImage().pixel(beside)), day_palette.body);
    rig.form.settings().set(SettingKey::night, true);
    QCOMPARE(QColor(rig.form.grab().toImage().pixel(beside)), night_palette.body);
  }

  void widest_texts_fit_at_every_size_and_unit_data() { add_screen_rows(); }
  void widest_texts_fit_at_every_size_and_unit() {
    QFETCH(QString, screen);
    QScreen* target = screen_named(screen);
    QVERIFY(target);
    StartedOnFake rig;
    QVERIFY(full_screen_on(rig.form, target));
    QString cut = cut_text(rig.form);
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
    // The status bar's widest text, as a port that failed shows it.
    rig.form.findChild<StatusBar*>("StatusBar1")->set_panel_text(1, QStringLiteral("Port Error"));
    cut = cut_text(rig.form);
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
    for (const WideReadout& row : widest_readouts) {
      QLineEdit* box = show_readout(rig, row.sentence, QString::fromLatin1(row.box),
                                    QString::fromUtf8(row.text));
      QVERIFY2(box, row.legend);
      QCOMPARE(QFontInfo(box->font()).family(), QStringLiteral("Liberation Sans"));
      const QString fault = clipping_of(*box);
      QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
    for (const UnitReadout& row : unit_readouts) {
      choose_units(rig.form, row.units);
      QLineEdit* box = show_readout(rig, row.sentence, QString::fromLatin1(row.box),
                                    QString::fromUtf8(row.text));
      QVERIFY2(box, row.text);
      const QString fault = clipping_of(*box);
      QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
  }

  // The new unit texts fit the window as it always was, too.
  void unit_texts_fit_the_window() {
    StartedOnFake rig;
    for (const UnitReadout& row : unit_readouts) {
      choose_units(rig.form, row.units);
      QLineEdit* box = show_readout(rig, row.sentence, QString::fromLatin1(row.box),
                                    QString::fromUtf8(row.text));
      QVERIFY2(box, row.text);
      const QString fault = clipping_of(*box);
      QVERIFY2(fault.isEmpty(), qPrintable(fault));
      QCOMPARE(box->font(), readout_font());  // no shrinking needed
    }
  }

  void leaving_gives_back_the_window_where_it_was() {
    QScreen* target = screen_named(QStringLiteral("1024x600"));
    QVERIFY(target);
    StartedOnFake rig;
    const QPoint where = target->geometry().topLeft() + QPoint(300, 120);
    rig.form.move(where);
    QTRY_COMPARE(rig.form.pos(), where);
    QVERIFY(QTest::qWaitForWindowActive(&rig.form));  // the focus frame shows in both pictures
    const QImage before = rig.form.grab().toImage();
    rig.form.settings().set(SettingKey::full_screen, true);
    QTRY_COMPARE(rig.form.geometry(), target->geometry());
    rig.form.settings().set(SettingKey::full_screen, false);
    QTRY_COMPARE(rig.form.size(), QSize(375, 281));
    QTRY_COMPARE(rig.form.pos(), where);
    QVERIFY(!rig.form.isFullScreen());
    QCOMPARE(rig.form.minimumSize(), QSize(375, 281));
    QCOMPARE(rig.form.maximumSize(), QSize(375, 281));
    QCOMPARE(rig.form.grab().toImage(), before);
  }

  // Night and scaling add no paint: a sentence that changes no read-out repaints nothing but the
  // data light, which blinks for every sentence and paints only itself.
  void an_unchanged_readout_costs_no_repaint_data() {
    QTest::addColumn<bool>("night");
    QTest::addColumn<bool>("full_screen");
    QTest::newRow("day, window") << false << false;
    QTest::newRow("night, window") << true << false;
    QTest::newRow("night, full screen") << true << true;
  }
  void an_unchanged_readout_costs_no_repaint() {
    QFETCH(bool, night);
    QFETCH(bool, full_screen);
    struct PaintCounter : QObject {
      int paints = 0;
      bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint && object->objectName() != "DataLight") ++paints;
        return false;
      }
    } counter;
    StartedOnFake rig;
    rig.form.settings().set(SettingKey::night, night);
    if (full_screen) QVERIFY(full_screen_on(rig.form, screen_named(QStringLiteral("1280x800"))));
    QVERIFY(show_readout(rig, "$GPGLL,5404.870,N,01107.391,E\r\n", "Text1_4", "54° 04.87' N"));
    QTest::qWait(100);  // every paint the change asked for is done
    rig.form.on_Timer1_timeout();
    QCOMPARE(lifetime(rig.form, nmea::Quantity::latitude), page_lifetime - 1);
    qApp->installEventFilter(&counter);
    rig.fake->send("$GPGLL,5404.870,N,01107.391,E\r\n");
    QCOMPARE(lifetime(rig.form, nmea::Quantity::latitude),
             page_lifetime);  // the sentence has been read
    QTest::qWait(100);
    qApp->removeEventFilter(&counter);
    QCOMPARE(counter.paints, 0);
  }
};

QTEST_MAIN(FullScreenTest)
#include "full_screen_test.moc"
