// Watch keeping in the window: the shallow-water alarm on the title band, dimmed read-outs and
// the data light, driven by real sentences from a fake source, the tick slot and a clock
// the test moves. The tone here is a recorder of what the window asked for; the real one is
// heard in alarm_tone_test.
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "display/cockpit_menu.h"
#include "display/data_light.h"
#include "display/instrument_face.h"
#include "display/night_mode.h"
#include "fake_source.h"
#include "form_probe.h"

using namespace pelorix;
using namespace pelorix::test;
using namespace std::chrono_literals;

namespace {

// What the window asked of its tone, and what the tone finds when asked.
struct ToneState {
  bool on = false;
  QString fault_now;       // found by a look before sounding (as no sound device would be)
  QString fault_on_start;  // found when it starts to sound (as a device that cannot be opened)
};

struct ToneLog : watch::Tone {
  explicit ToneLog(std::shared_ptr<ToneState> state) : state_(std::move(state)) {}
  void set_sounding(bool sounding) override {
    state_->on = sounding;
    if (sounding) report_fault(state_->fault_on_start);
  }
  QString fault_now() const override { return state_->fault_now; }
  // The sound server goes away while the tone sounds.
  void fail(const QString& fault) { report_fault(fault); }
  std::shared_ptr<ToneState> state_;
};

// A started window on a fake source, its clock in the test's hand and its tone recorded.
struct Rig : StartedOnFake {
  watch::Clock::time_point now{};
  std::shared_ptr<ToneState> tone = std::make_shared<ToneState>();
  ToneLog* tone_made = nullptr;
  int tones_made = 0;

  Rig() { record_the_tone(); }
  explicit Rig(SettingsStore& settings) : StartedOnFake(settings) { record_the_tone(); }
  void record_the_tone() {
    Watchkeeper& watch = watchkeeper_of(form);
    watch.set_clock([this] { return now; });
    watch.set_tone_maker([this] {
      ++tones_made;
      auto made = std::make_unique<ToneLog>(tone);
      tone_made = made.get();
      return made;
    });
  }
  void arm(double limit_metres) { arm_alarm(form, limit_metres); }
  // Sends a sentence; the window has read it when the call returns.
  void send(const char* sentence) { fake->send(sentence); }
  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) form.on_Timer1_timeout();
  }
  QString title() const { return form.findChild<QLabel*>("Title")->text(); }
  QString hint() const { return form.findChild<QLabel*>("Title")->toolTip(); }
  // The message that the tone cannot sound, if it is on screen.
  QMessageBox* no_sound_warning() const {
    auto* box = form.findChild<QMessageBox*>("NoSoundWarning");
    return box && box->isVisible() ? box : nullptr;
  }
  bool band_lit() const { return watchkeeper_of(form).band_lit(); }
  QLineEdit* box(const char* name) const { return form.findChild<QLineEdit*>(name); }
  bool dimmed(const char* name) const {
    return box(name)->palette().color(QPalette::Text) == face_palette().dimmed_text;
  }
  QColor band_pixel() { return form.grab().toImage().pixelColor(28, 26); }
};

bool wait_for_read(Rig& rig, const QString& box, const QString& text) {
  return QTest::qWaitFor([&] { return rig.box(box.toLatin1())->text() == text; }, 5000);
}

}  // namespace

class WatchTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { set_night_mode(false); }

  void a_shallow_depth_sounds_on_any_page_until_silenced_and_clears_above_the_margin() {
    Rig rig;
    rig.arm(2.0);
    rig.form.on_Command1_clicked(2);  // the Wind page is on show
    rig.fake->send("$SDDBT,16.4,f,5.0,M,2.7,F*35\r\n");
    QVERIFY(wait_for_read(rig, "Text1_1", "5.0 Mtr."));
    QCOMPARE(rig.title(), QStringLiteral("Wind"));
    QVERIFY(!rig.tone->on);
    rig.fake->send("$SDDBT,6.2,f,1.9,M,1.0,F*0B\r\n");
    QVERIFY(wait_for_read(rig, "Text1_1", "1.9 Mtr."));
    // At once with the reading, not at the next tick.
    QCOMPARE(rig.title(), QStringLiteral("SHALLOW 1.9 Mtr."));
    QVERIFY(rig.tone->on);
    QVERIFY(rig.hint().isEmpty());
    QVERIFY(!rig.no_sound_warning());
    QVERIFY(rig.band_lit());
    QCOMPARE(rig.band_pixel(), day_palette.alarm_band);
    // The band flashes once a second: half a second lit, half plain.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.band_lit(), 800);
    QCOMPARE(rig.band_pixel(), day_palette.band);
    QTRY_VERIFY_WITH_TIMEOUT(rig.band_lit(), 800);
    // Space silences the tone; the band keeps flashing and saying why.
    rig.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&rig.form));
    QTest::keyClick(&rig.form, Qt::Key_Space);
    QVERIFY(!rig.tone->on);
    QCOMPARE(rig.title(), QStringLiteral("SHALLOW 1.9 Mtr."));
    // Flicker around the limit and inside the margin (2.3 m) does not sound again.
    for (const char* depth :
         {"$SDDBT,,f,2.1,M,,F*05\r\n", "$SDDBT,,f,1.95,M,,F*3B\r\n", "$SDDBT,,f,2.3,M,,F*07\r\n"}) {
      rig.send(depth);
      QVERIFY2(!rig.tone->on, depth);
      QVERIFY2(rig.title().startsWith(QStringLiteral("SHALLOW")), depth);
    }
    rig.send("$SDDBT,,f,2.4,M,,F*00\r\n");
    QCOMPARE(rig.title(), QStringLiteral("Wind"));
    QVERIFY(!rig.band_lit());
    QCOMPARE(rig.band_pixel(), day_palette.band);
    // Re-armed: the next shoal sounds again.
    rig.send("$SDDBT,,f,1.5,M,,F*02\r\n");
    QVERIFY(rig.tone->on);
  }

  void a_click_on_the_band_or_the_menu_silences() {
    Rig rig;
    rig.arm(3.0);
    rig.send("$SDDBT,,f,1.0,M,,F*07\r\n");
    QVERIFY(rig.tone->on);
    QTest::mouseClick(rig.form.findChild<QLabel*>("Title"), Qt::LeftButton);
    QVERIFY(!rig.tone->on);
    QVERIFY(rig.title().startsWith(QStringLiteral("SHALLOW")));
    rig.send("$SDDBT,,f,4.0,M,,F*02\r\n");
    rig.send("$SDDBT,,f,1.0,M,,F*07\r\n");
    QVERIFY(rig.tone->on);
    auto* silence = rig.form.findChild<QAction*>("SilenceAction");
    QVERIFY(silence && silence->isEnabled());
    silence->trigger();
    QVERIFY(!rig.tone->on);
    QVERIFY(!silence->isEnabled());  // Space belongs to the focused button again
  }

  void a_tone_that_cannot_sound_is_told_on_the_band_data() {
    QTest::addColumn<QString>("fault_now");
    QTest::addColumn<QString>("fault_on_start");
    QTest::addColumn<QString>("fault_while_sounding");
    QTest::newRow("no sound device: told on arming, before any alarm") << "no sound device"
                                                                       << "no sound device"
                                                                       << "";
    QTest::newRow("a device that cannot be opened: told when the alarm sounds") << ""
                                                                                << "cannot open"
                                                                                << "";
    QTest::newRow("a server that goes away while the tone sounds") << ""
                                                                   << ""
                                                                   << "server gone";
  }

  // Wherever the tone finds that it cannot sound, the band says so while the alarm is up, its
  // hover hint names the reason, and a message beside the window tells it once.
  void a_tone_that_cannot_sound_is_told_on_the_band() {
    QFETCH(QString, fault_now);
    QFETCH(QString, fault_on_start);
    QFETCH(QString, fault_while_sounding);
    const QString fault = !fault_now.isEmpty()        ? fault_now
                          : !fault_on_start.isEmpty() ? fault_on_start
                                                      : fault_while_sounding;
    const bool warned_on_arming = !fault_now.isEmpty();
    Rig rig;
    rig.tone->fault_now = fault_now;
    rig.tone->fault_on_start = fault_on_start;
    rig.arm(2.0);
    QCOMPARE(rig.no_sound_warning() != nullptr, warned_on_arming);
    QCOMPARE(rig.title(), QStringLiteral("Position"));  // no alarm: the page's title as always
    if (warned_on_arming) {
      QVERIFY(rig.no_sound_warning()->text().contains(fault));
      rig.no_sound_warning()->accept();
    }
    rig.send("$SDDBT,,f,1.0,M,,F*07\r\n");
    QVERIFY(rig.tone->on);
    if (!fault_while_sounding.isEmpty()) {
      QCOMPARE(rig.title(), QStringLiteral("SHALLOW 1.0 Mtr."));
      rig.tone_made->fail(fault_while_sounding);
    }
    QCOMPARE(rig.title(), QStringLiteral("SHALLOW 1.0 Mtr. \u00B7 NO SOUND"));
    QVERIFY2(rig.hint().contains(fault), qPrintable(rig.hint()));
    // Told once: what arming told is not told again when the alarm goes off.
    QCOMPARE(rig.no_sound_warning() != nullptr, !warned_on_arming);
    if (!warned_on_arming) QVERIFY(rig.no_sound_warning()->text().contains(fault));
    rig.send("$SDDBT,,f,5.0,M,,F*03\r\n");
    QCOMPARE(rig.title(), QStringLiteral("Position"));
    // The next alarm: a tone that plays again clears the word; one that still cannot keeps it.
    rig.tone->fault_on_start = fault_now;
    rig.send("$SDDBT,,f,1.0,M,,F*07\r\n");
    QCOMPARE(rig.title(), warned_on_arming ? QStringLiteral("SHALLOW 1.0 Mtr. \u00B7 NO SOUND")
                                           : QStringLiteral("SHALLOW 1.0 Mtr."));
    QCOMPARE(rig.hint().isEmpty(), !warned_on_arming);
    rig.form.settings().set(SettingKey::alarm_armed, false);
    QVERIFY(rig.hint().isEmpty());
  }

  void disarmed_it_stays_silent_and_opens_no_sound_device() {
    Rig rig;
    rig.send("$SDDBT,,f,0.5,M,,F*03\r\n");
    rig.tick(30);
    rig.fake->hang_up();
    QCOMPARE(panel_text(rig.form, 1), QStringLiteral("Port Error"));
    QCOMPARE(rig.title(), QStringLiteral("Position"));
    QCOMPARE(rig.tones_made, 0);
    QVERIFY(!rig.band_lit());
  }

  void depth_lost_when_the_depth_page_blanks_until_depths_come_back() {
    Rig rig;
    rig.arm(2.0);
    rig.send("$SDDBT,,f,5.0,M,,F*03\r\n");
    rig.tick(page_lifetime);
    QCOMPARE(rig.title(), QStringLiteral("Position"));
    rig.tick();  // the tick that blanks the Depth page
    QCOMPARE(rig.box("Text1_1")->text(), placeholder);
    QCOMPARE(rig.title(), QStringLiteral("DEPTH LOST"));
    QVERIFY(rig.tone->on);
    // A sounder that lost the bottom sends empty fields: no depth, the alarm stays.
    rig.send("$SDDBT,,f,,M,,F*28\r\n");
    QCOMPARE(rig.title(), QStringLiteral("DEPTH LOST"));
    rig.send("$SDDBT,,f,5.0,M,,F*03\r\n");
    QCOMPARE(rig.title(), QStringLiteral("Position"));
    QVERIFY(!rig.tone->on);
  }

  void depth_lost_when_the_source_reports_an_error() {
    Rig rig;
    rig.arm(2.0);
    rig.send("$SDDBT,,f,5.0,M,,F*03\r\n");
    rig.fake->hang_up();
    QCOMPARE(panel_text(rig.form, 1), QStringLiteral("Port Error"));
    QCOMPARE(rig.title(), QStringLiteral("DEPTH LOST"));
    QVERIFY(rig.tone->on);
    QCOMPARE(rig.form.findChild<DataLight*>("DataLight")->state(), DataLight::State::error);
  }

  void the_limit_is_asked_and_kept_in_the_unit_on_display() {
    QTemporaryDir config;
    const QString file = config.filePath(QStringLiteral("pelorix.ini"));
    SettingsStore settings(file);
    Rig rig(settings);
    choose_units(rig.form, {nmea::DepthUnit::feet});
    rig.form.findChild<QAction*>("AlarmAction")->trigger();
    auto* dialog = rig.form.findChild<QInputDialog*>("AlarmLimitDialog");
    QVERIFY(dialog);
    QVERIFY(dialog->labelText().contains(QStringLiteral("ft.")));
    QCOMPARE(dialog->textValue(), QStringLiteral("6.6"));  // the default 2 m, in feet
    dialog->setTextValue(QStringLiteral("6"));
    QSignalSpy writes(&settings, &SettingsStore::written);
    dialog->accept();
    QVERIFY(rig.form.settings().values().alarm.armed);
    QCOMPARE(rig.form.settings().values().alarm.limit_metres, 6 * 0.3048);
    QCOMPARE(load_settings(file).settings.alarm, (AlarmSetting{true, 6 * 0.3048}));
    QCOMPARE(writes.count(), 1);  // the limit and the arming are one choice, written at once
    QVERIFY(rig.form.findChild<QAction*>("AlarmOffAction")->isEnabled());
    rig.send("$SDDBT,6.1,f,1.86,M,1.0,F*3F\r\n");
    QVERIFY(!rig.tone->on);
    rig.send("$SDDBT,5.9,f,1.80,M,1.0,F*32\r\n");
    QCOMPARE(rig.title(), QStringLiteral("SHALLOW 5.9 ft."));
    QVERIFY(rig.tone->on);
    rig.form.findChild<QAction*>("AlarmOffAction")->trigger();
    QVERIFY(!rig.form.settings().values().alarm.armed);
    QVERIFY(!load_settings(file).settings.alarm.armed);
    QVERIFY(!rig.tone->on);
    QCOMPARE(rig.title(), QStringLiteral("Position"));
  }

  // Typed into the field key by key, as a user does: a spin box would drop the "e" of "1e9" and
  // the "-" of "-5" and arm at 19 and 5.
  void what_is_no_plain_positive_number_is_refused_as_typed_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("an exponent") << QStringLiteral("1e9");
    QTest::newRow("a sign") << QStringLiteral("-5");
    QTest::newRow("zero") << QStringLiteral("0");
    QTest::newRow("a unit after the number") << QStringLiteral("3 m");
    QTest::newRow("two points") << QStringLiteral("1.2.3");
    QTest::newRow("deeper than the settings file keeps") << QStringLiteral("1000");
    QTest::newRow("nothing") << QString();
  }
  void what_is_no_plain_positive_number_is_refused_as_typed() {
    QFETCH(QString, typed);
    QTemporaryDir config;
    const QString file = config.filePath(QStringLiteral("pelorix.ini"));
    SettingsStore settings(file);
    Rig rig(settings);
    rig.form.findChild<QAction*>("AlarmAction")->trigger();
    auto* dialog = rig.form.findChild<QInputDialog*>("AlarmLimitDialog");
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto* field = dialog->findChild<QLineEdit*>();
    QVERIFY(field);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, typed);
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(dialog->isVisible());
    QCOMPARE(field->text(), typed);
    QVERIFY2(
        dialog->labelText().contains(QStringLiteral("is not a plain number from 0.1 to 999.0")),
        qPrintable(dialog->labelText()));
    QVERIFY(!rig.form.settings().values().alarm.armed);
    QCOMPARE(load_settings(file).settings.alarm, AlarmSetting{});
    // Mended, it is taken.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("2.5"));
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_VERIFY(rig.form.findChild<QInputDialog*>("AlarmLimitDialog") == nullptr);
    QCOMPARE(rig.form.settings().values().alarm, (AlarmSetting{true, 2.5}));
  }

  void a_value_dims_when_well_past_its_own_rhythm() {
    Rig rig;
    rig.form.settings().set(SettingKey::watch_aids, true);
    // Latitude and longitude every second, water temperature every 5 s; DBT keeps page 1 alive.
    for (int s = 0; s <= 10; ++s) {
      rig.now = watch::Clock::time_point(std::chrono::seconds(s));
      rig.send("$GPGLL,5404.870,N,01107.391,E*6D\r\n");
      rig.send("$SDDBT,,f,5.0,M,,F*03\r\n");
      if (s % 5 == 0) rig.send("$IIMTW,14.5,C*13\r\n");
      rig.tick();
    }
    rig.now = watch::Clock::time_point(14s);  // the position 4 s old, the temperature 4 s old
    rig.tick();
    QVERIFY(rig.dimmed("Text1_4"));
    QVERIFY(rig.dimmed("Text2_4"));
    QVERIFY(!rig.dimmed("Text2_1"));
    QCOMPARE(rig.box("Text1_4")->text(), QStringLiteral("54° 04.87' N"));  // its text stays
    rig.send("$GPGLL,5404.870,N,01107.391,E*6D\r\n");
    QVERIFY(!rig.dimmed("Text1_4"));
    rig.now = watch::Clock::time_point(21s);  // the temperature 11 s old: twice 5 s and more
    rig.send("$SDDBT,,f,5.0,M,,F*03\r\n");
    rig.tick();
    QVERIFY(rig.dimmed("Text2_1"));
    // A blanked page has nothing left to dim.
    rig.tick(page_lifetime + 1);
    QCOMPARE(rig.box("Text1_4")->text(), placeholder);
    QVERIFY(!rig.dimmed("Text1_4"));
  }

  // A receiver that lost its fix and keeps repeating its last position (RMC status V).
  void a_position_without_a_fix_is_dimmed_and_the_title_says_so() {
    Rig rig;
    rig.form.settings().set(SettingKey::watch_aids, true);
    rig.send("$GPRMC,101500,A,5404.870,N,01107.391,E,6.4,231.8,131226,,*11\r\n");
    QCOMPARE(rig.title(), QStringLiteral("Position"));
    QVERIFY(!rig.dimmed("Text1_4"));
    rig.send("$GPRMC,101501,V,5404.870,N,01107.391,E,6.4,231.8,131226,,*07\r\n");
    QCOMPARE(rig.title(), QStringLiteral("Position \u2013 no fix"));
    QCOMPARE(rig.box("Text1_4")->text(), QStringLiteral("54° 04.87' N"));
    for (const char* box : {"Text1_4", "Text2_4", "Text1_3", "Text2_3"})
      QVERIFY2(rig.dimmed(box), box);
    QCOMPARE(lifetime(rig.form, nmea::Quantity::latitude),
             page_lifetime);  // its lifetime is renewed as always
    rig.form.on_Command1_clicked(3);
    QCOMPARE(rig.title(), QStringLiteral("Course \u2013 no fix"));
    rig.form.on_Command1_clicked(1);
    QCOMPARE(rig.title(), QStringLiteral("Depth"));
    rig.form.on_Command1_clicked(4);
    rig.send("$GPGGA,101502,5404.870,N,01107.391,E,1,08,0.9,5.0,M,,M,,*59\r\n");
    QCOMPARE(rig.title(), QStringLiteral("Position"));
    QVERIFY(!rig.dimmed("Text1_4"));
    QVERIFY(rig.dimmed("Text1_3"));  // the course still came from the RMC without a fix
    rig.send("$GPGGA,101503,5404.870,N,01107.391,E,0,00,,,M,,M,,*5D\r\n");
    QCOMPARE(rig.title(), QStringLiteral("Position \u2013 no fix"));
  }

  void the_data_light_blinks_counts_and_shows_errors() {
    Rig rig;
    rig.form.settings().set(SettingKey::watch_aids, true);
    auto* light = rig.form.findChild<DataLight*>("DataLight");
    QVERIFY(light);
    QCOMPARE(light->state(), DataLight::State::off);
    rig.tick();
    for (int i = 0; i < 5; ++i) rig.send("$SDDBT,,f,5.0,M,,F*03\r\n");
    rig.send("$GPGSV,1,1,01,07,10,333,39*47\r\n");  // a sentence this display does not decode
    QCOMPARE(light->state(), DataLight::State::on);
    QTRY_COMPARE(light->state(), DataLight::State::off);
    rig.now += 1s;
    rig.tick();
    QCOMPARE(light->toolTip(), QStringLiteral("Data: 5 sentences/s"));
    rig.now += 1s;
    rig.tick();
    QCOMPARE(light->toolTip(), QStringLiteral("Data: 0 sentences/s"));
    rig.fake->hang_up();
    QCOMPARE(light->state(), DataLight::State::error);
  }

  // Until the user asks for the watch aids, the face looks and reads as it always has: a stale
  // value or a lost fix dims nothing, the title is the page's, and there is no lamp. Asked for,
  // they judge what is on the face at once.
  void without_the_watch_aids_the_face_is_as_it_always_was() {
    Rig rig;
    auto* light = rig.form.findChild<DataLight*>("DataLight");
    QVERIFY(light);
    rig.send("$GPRMC,101501,V,5404.870,N,01107.391,E,6.4,231.8,131226,,*07\r\n");
    rig.now = watch::Clock::time_point(9s);
    rig.tick();
    QCOMPARE(rig.title(), QStringLiteral("Position"));
    for (const char* box : {"Text1_4", "Text2_4", "Text1_3", "Text2_3"})
      QVERIFY2(!rig.dimmed(box), box);
    QVERIFY(!light->isVisible());
    rig.form.settings().set(SettingKey::watch_aids, true);
    QCOMPARE(rig.title(), QStringLiteral("Position \u2013 no fix"));
    QVERIFY(rig.dimmed("Text1_4"));
    QVERIFY(light->isVisible());
    rig.form.settings().set(SettingKey::watch_aids, false);
    QCOMPARE(rig.title(), QStringLiteral("Position"));
    QVERIFY(!rig.dimmed("Text1_4"));
    QVERIFY(!light->isVisible());
  }

  void night_alarm_colours_are_bright_red_not_white() {
    Rig rig;
    rig.form.settings().set(SettingKey::night, true);
    rig.arm(2.0);
    rig.send("$SDDBT,,f,1.0,M,,F*07\r\n");
    QVERIFY(rig.band_lit());
    const QColor band = rig.band_pixel();
    QCOMPARE(band, night_palette.alarm_band);
    QCOMPARE(band.green(), 0);
    QCOMPARE(band.blue(), 0);
    auto* title = rig.form.findChild<QLabel*>("Title");
    QCOMPARE(title->palette().color(QPalette::WindowText), night_palette.alarm_text);
    // Back to day while it flashes: the day's alarm colours, nothing of the night left.
    rig.form.settings().set(SettingKey::night, false);
    if (!rig.band_lit()) QTRY_VERIFY_WITH_TIMEOUT(rig.band_lit(), 800);
    QCOMPARE(rig.band_pixel(), day_palette.alarm_band);
    QCOMPARE(title->palette().color(QPalette::WindowText), day_palette.alarm_text);
  }
};

QTEST_MAIN(WatchTest)
#include "watch_test.moc"
