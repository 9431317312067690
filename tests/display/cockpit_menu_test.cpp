// The context menu and the keys: what they offer, what they switch, and what is kept for the
// next start.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "dialog/dialog.h"
#include "display/cockpit_menu.h"
#include "display/depth_offsets_dialog.h"
#include "display/form1.h"
#include "display/night_mode.h"
#include "display/status_bar.h"
#include "fake_source.h"
#include "form_probe.h"
#include "settings/settings.h"

using namespace pelorix;
using namespace pelorix::test;
using nmea::DepthUnit;
using nmea::SpeedUnit;
using nmea::TemperatureUnit;

namespace {

// The menu's entries as a reader sees them: "Night [N] x" for a checked entry with its key,
// "Units > Depth > Feet" for entries in submenus, "Silence (off)" for one that cannot be chosen
// now, "" for a separator.
QStringList entries_of(const QMenu& menu, const QString& path = {}) {
  QStringList entries;
  for (QAction* action : menu.actions()) {
    const QString name = path + action->text();
    if (action->menu()) {
      entries << entries_of(*action->menu(), name + QStringLiteral(" > "));
      continue;
    }
    QString entry = name;
    if (!action->shortcut().isEmpty())
      entry += QStringLiteral(" [%1]").arg(action->shortcut().toString());
    if (action->isChecked()) entry += QStringLiteral(" x");
    if (!action->isEnabled()) entry += QStringLiteral(" (off)");
    entries << entry;
  }
  return entries;
}

QAction* entry_named(const QMenu& menu, const QString& path) {
  const QStringList steps = path.split(QStringLiteral(" > "));
  const QMenu* at = &menu;
  for (int i = 0; i < steps.size(); ++i) {
    QAction* found = nullptr;
    for (QAction* action : at->actions()) {
      if (action->text() == steps[i]) found = action;
    }
    if (!found || i == steps.size() - 1) return found;
    at = found->menu();
    if (!at) return nullptr;
  }
  return nullptr;
}

// A right click on a caption, through the window as the platform delivers it.
QMenu* open_menu(Form1& form) {
  auto* caption = form.findChild<QLabel*>("Label1_4");
  QTest::mouseClick(form.windowHandle(), Qt::RightButton, {},
                    caption->mapTo(&form, caption->rect().center()));
  QMenu* menu = form.cockpit_menu()->menu();
  return menu && QTest::qWaitFor([menu] { return menu->isVisible(); }) ? menu : nullptr;
}

// The user picks an entry of the open menu.
bool choose(Form1& form, const QString& path) {
  QMenu* menu = open_menu(form);
  QAction* action = menu ? entry_named(*menu, path) : nullptr;
  if (!action) return false;
  action->trigger();
  menu->close();
  // The offscreen platform does not hand the focus back from a closed popup by itself.
  form.activateWindow();
  return QTest::qWaitForWindowActive(&form);
}

struct KeptSettings {
  QTemporaryDir config;
  QString file = config.path() + QStringLiteral("/pelorix.ini");
  SettingsStore settings{file};
};

// A started window whose settings are kept in a file of the test's own.
struct KeptRig : KeptSettings, StartedOnFake {
  KeptRig() : StartedOnFake(settings) {}
};

}  // namespace

class CockpitMenuTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { set_night_mode(false); }

  void a_right_click_offers_night_full_screen_and_units() {
    StartedOnFake rig;
    QMenu* menu = open_menu(rig.form);
    QVERIFY(menu);
    const QStringList expected = {
        "Night [N]",
        "Full screen [F11]",
        "Pages…",
        "Pages for what this boat sends",
        "Units > Depth > As sent x",
        "Units > Depth > Metres",
        "Units > Depth > Feet",
        "Units > Depth > Fathoms",
        "Units > Speed > Knots x",
        "Units > Speed > km/h",
        "Units > Speed > m/s",
        "Units > Temperature > As sent x",
        "Units > Temperature > °C",
        "Units > Temperature > °F",
        "",
        "Accept sentences with wrong checksums",
        "Wind, depth and course from every sentence",
        "Serial port: lines may end in LF alone",
        "Compute true wind",
        "Depth offsets…",
        "",
        "Value age and data light",
        "Shallow alarm…",
        "Alarm off (off)",
        "Silence [Space] (off)",
        "",
        "Data monitor [M]",
        "Record…",
        "Share on the network…",
    };
    QCOMPARE(entries_of(*menu), expected);
    menu->close();
  }

  // The platform turns the Menu key into a context menu request to the focused widget, here a
  // page button; the offscreen platform has no keyboard of its own, so the test sends the request.
  void the_menu_key_opens_it_too() {
    StartedOnFake rig;
    QVERIFY(QTest::qWaitForWindowActive(&rig.form));
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused && focused->objectName().startsWith(QLatin1String("Command1_")));
    QContextMenuEvent request(QContextMenuEvent::Keyboard, focused->rect().center(),
                              focused->mapToGlobal(focused->rect().center()));
    QApplication::sendEvent(focused, &request);
    QMenu* menu = rig.form.cockpit_menu()->menu();
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    menu->close();
  }

  void keys_switch_night_and_full_screen() {
    StartedOnFake rig;
    QVERIFY(QTest::qWaitForWindowActive(&rig.form));
    QWindow* window = rig.form.windowHandle();
    QTest::keyClick(window, Qt::Key_Escape);  // not full screen: Esc does nothing
    QVERIFY(!rig.form.isFullScreen());
    QTest::keyClick(window, Qt::Key_N);
    QVERIFY(night_mode());
    QVERIFY(rig.form.settings().values().night);
    QTest::keyClick(window, Qt::Key_N);
    QVERIFY(!night_mode());
    QTest::keyClick(window, Qt::Key_F11);
    QTRY_VERIFY(rig.form.isFullScreen());
    QTest::keyClick(rig.form.windowHandle(), Qt::Key_Escape);
    QTRY_COMPARE(rig.form.size(), QSize(375, 281));
    QVERIFY(!rig.form.isFullScreen());
    QTest::keyClick(rig.form.windowHandle(), Qt::Key_F11);
    QTRY_VERIFY(rig.form.isFullScreen());
    QTest::keyClick(rig.form.windowHandle(), Qt::Key_F11);
    QTRY_COMPARE(rig.form.size(), QSize(375, 281));
    // The page buttons keep their Alt keys.
    QTest::keyClick(&rig.form, Qt::Key_D, Qt::AltModifier);
    QTRY_COMPARE(page_now(rig.form), 1);
  }

  void the_menu_shows_what_is_switched_by_key() {
    StartedOnFake rig;
    rig.form.settings().set(SettingKey::night, true);
    choose_units(rig.form,
                 {DepthUnit::fathoms, SpeedUnit::metres_per_second, TemperatureUnit::fahrenheit});
    QMenu* menu = open_menu(rig.form);
    QVERIFY(menu);
    const QStringList entries = entries_of(*menu);
    for (const char* checked : {"Night [N] x", "Units > Depth > Fathoms x", "Units > Speed > m/s x",
                                "Units > Temperature > °F x"}) {
      QVERIFY2(entries.contains(QString::fromUtf8(checked)), checked);
    }
    menu->close();
  }

  void a_right_click_on_the_status_bar_still_only_asks_for_the_port() {
    StartedOnFake rig;
    auto* bar = rig.form.findChild<StatusBar*>("StatusBar1");
    QTest::mouseClick(rig.form.windowHandle(), Qt::RightButton, {},
                      bar->mapTo(&rig.form, QPoint(20, 10)));
    QVERIFY(rig.form.port_dialog() && rig.form.port_dialog()->isVisible());
    QTest::qWait(50);
    QVERIFY(!rig.form.cockpit_menu()->menu() || !rig.form.cockpit_menu()->menu()->isVisible());
  }

  void a_chosen_unit_shows_with_the_next_sentence_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QByteArray>("sentence");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    const QByteArray depth = "$SDDBT,40.0,f,12.3,M,6.0,F\r\n";
    QTest::newRow("feet") << "Units > Depth > Feet" << depth << "Text1_1"
                          << "40.0 ft.";
    QTest::newRow("fathoms") << "Units > Depth > Fathoms" << depth << "Text1_1"
                             << "6.0 fm.";
    QTest::newRow("metres") << "Units > Depth > Metres" << QByteArray("$SDDBT,40.0,f,,,,\r\n")
                            << "Text1_1"
                            << "12.2 Mtr.";
    QTest::newRow("km/h") << "Units > Speed > km/h"
                          << QByteArray("$IIVWR,45.0,R,10.0,N,5.1,M,18.5,K\r\n") << "Text2_2"
                          << "18.5 km/h";
    QTest::newRow("m/s") << "Units > Speed > m/s"
                         << QByteArray("$GPRMC,,A,5404.870,N,01107.391,E,10.0,231.8,,,\r\n")
                         << "Text2_3"
                         << "5.1 m/s";
    QTest::newRow("°F") << "Units > Temperature > °F" << QByteArray("$IIMTW,14.5,C\r\n")
                        << "Text2_1"
                        << "58.1° F";
  }
  void a_chosen_unit_shows_with_the_next_sentence() {
    QFETCH(QString, entry);
    QFETCH(QByteArray, sentence);
    QFETCH(QString, box);
    QFETCH(QString, text);
    KeptRig rig;
    QVERIFY(choose(rig.form, entry));
    rig.fake->send(std::string_view(sentence.constData(), sentence.size()));
    QCOMPARE(value_text(rig.form, qPrintable(box.left(5)), box.right(1).toInt()), text);
    // Kept for the next start.
    QCOMPARE(load_settings(rig.file).settings.units, rig.form.settings().values().units);
    QVERIFY(load_settings(rig.file).settings.units != nmea::UnitChoice{});
  }

  // A kiosk start (pelorix --night --fullscreen) changes only its run: what the user chooses is
  // written on top of what the file held, and the options never are.
  void the_users_choices_are_kept_and_start_options_are_not() {
    QTemporaryDir config;
    const QString file = config.filePath(QStringLiteral("pelorix.ini"));
    QCOMPARE(save_settings(file, Settings{}), QString());
    SettingsStore settings(file);
    settings.set_for_run(SettingKey::night, true);
    settings.set_for_run(SettingKey::full_screen, true);
    StartedOnFake rig(settings);
    QTRY_VERIFY(rig.form.isFullScreen());
    QVERIFY(night_mode());
    QVERIFY(choose(rig.form, QStringLiteral("Units > Speed > km/h")));
    Settings kept = load_settings(file).settings;
    QCOMPARE(kept.units.speed, SpeedUnit::kilometres_per_hour);
    QVERIFY(!kept.night);
    QVERIFY(!kept.full_screen);
    QTest::keyClick(rig.form.windowHandle(), Qt::Key_Escape);
    QTRY_COMPARE(rig.form.size(), QSize(375, 281));
    QVERIFY(choose(rig.form, QStringLiteral("Night")));  // night off, by the user
    QVERIFY(!night_mode());
    QTest::keyClick(rig.form.windowHandle(), Qt::Key_N);  // and on again
    kept = load_settings(file).settings;
    QVERIFY(kept.night);
    QVERIFY(!kept.full_screen);
    QCOMPARE(kept.units.speed, SpeedUnit::kilometres_per_hour);
  }

  // Noise flipped the metres of an intact sentence (its checksum is that of 3.7 m): the read-out
  // keeps what it had, until the user accepts wrong checksums for a device that breaks them.
  void a_damaged_sentence_shows_only_when_wrong_checksums_are_accepted() {
    KeptRig rig;
    rig.fake->send(
        "$SDDBT,12.1,f,3.7,M,2.0,F*32\r\n$SDDBT,12.1,f,1.7,M,2.0,F*32\r\n$IIMTW,18.5,C\r\n");
    QCOMPARE(value_text(rig.form, "Text2", 1), QStringLiteral("18.5° C"));
    QCOMPARE(value_text(rig.form, "Text1", 1), QStringLiteral("3.7 Mtr."));
    QVERIFY(choose(rig.form, QStringLiteral("Accept sentences with wrong checksums")));
    rig.fake->send("$SDDBT,12.1,f,1.7,M,2.0,F*32\r\n");
    QCOMPARE(value_text(rig.form, "Text1", 1), QStringLiteral("1.7 Mtr."));
    QVERIFY(load_settings(rig.file).settings.accept_wrong_checksums);
    QVERIFY(entry_named(*rig.form.cockpit_menu()->menu(),
                        QStringLiteral("Accept sentences with wrong checksums"))
                ->isChecked());
  }

  // A boat that sends its wind only as MWV and its depth only as DPT: the default pages show them
  // once the user lets every sentence feed them, in the texts the older sentences gave.
  void every_sentence_fills_the_default_pages_from_newer_sentences() {
    KeptRig rig;
    const std::string_view boat = "$WIMWV,315.0,R,10.5,N,A\r\n$SDDPT,3.7,0.4\r\n";
    rig.fake->send(boat);
    const QString placeholder = QStringLiteral("- - - - -");
    QCOMPARE(value_text(rig.form, "Text1", 2), placeholder);
    QCOMPARE(value_text(rig.form, "Text1", 1), placeholder);
    QVERIFY(choose(rig.form, QStringLiteral("Wind, depth and course from every sentence")));
    rig.fake->send(boat);
    QCOMPARE(value_text(rig.form, "Text1", 2), QStringLiteral("045° <<"));
    QCOMPARE(value_text(rig.form, "Text2", 2), QStringLiteral("10.5 Kn"));
    QCOMPARE(value_text(rig.form, "Text1", 1), QStringLiteral("3.7 Mtr."));
    QVERIFY(load_settings(rig.file).settings.every_sentence);
    QVERIFY(entry_named(*rig.form.cockpit_menu()->menu(),
                        QStringLiteral("Wind, depth and course from every sentence"))
                ->isChecked());
  }

  // A serial cable that ends its lines in LF alone: nothing shows, until the user says so; then
  // the lines that waited show too.
  void lf_line_ends_on_the_serial_port_show_once_chosen_and_are_kept() {
    KeptRig rig;
    rig.fake->send("$SDDBT,12.1,f,3.7,M,2.0,F*32\n$IIMTW,18.5,C\n");
    QCOMPARE(value_text(rig.form, "Text1", 1), QStringLiteral("- - - - -"));
    QVERIFY(choose(rig.form, QStringLiteral("Serial port: lines may end in LF alone")));
    rig.fake->send("$SDDBT,40.3,f,12.3,M,6.7,F\n");
    QCOMPARE(value_text(rig.form, "Text2", 1), QStringLiteral("18.5° C"));
    QCOMPARE(value_text(rig.form, "Text1", 1), QStringLiteral("12.3 Mtr."));
    QVERIFY(load_settings(rig.file).settings.serial_lf_line_ends);
    QVERIFY(entry_named(*rig.form.cockpit_menu()->menu(),
                        QStringLiteral("Serial port: lines may end in LF alone"))
                ->isChecked());
  }

  void compute_true_wind_is_a_switch_that_is_kept() {
    KeptRig rig;
    QVERIFY(choose(rig.form, QStringLiteral("Compute true wind")));
    QVERIFY(load_settings(rig.file).settings.derived.compute_true_wind);
    QVERIFY(choose(rig.form, QStringLiteral("Compute true wind")));
    QVERIFY(!load_settings(rig.file).settings.derived.compute_true_wind);
  }

  // Both offsets are one choice: the file is written once, and Cancel keeps what was there.
  void depth_offsets_are_asked_in_metres_and_kept_together() {
    KeptRig rig;
    QSignalSpy written(&rig.settings, &SettingsStore::written);
    const auto ask = [&rig] {
      return choose(rig.form, QStringLiteral("Depth offsets…")) &&
             QTest::qWaitFor([&rig] { return rig.form.findChild<DepthOffsetsDialog*>(); });
    };
    QVERIFY(ask());
    auto* dialog = rig.form.findChild<DepthOffsetsDialog*>();
    auto* waterline = dialog->findChild<QDoubleSpinBox*>("TransducerBelowWaterline");
    auto* keel = dialog->findChild<QDoubleSpinBox*>("KeelBelowTransducer");
    QCOMPARE(waterline->text(), QStringLiteral("not set"));
    waterline->setValue(0.45);
    keel->setValue(1.6);
    dialog->accept();
    QCOMPARE(written.count(), 1);
    model::DerivationChoice kept = load_settings(rig.file).settings.derived;
    QCOMPARE(kept.transducer_below_waterline, 0.45);
    QCOMPARE(kept.keel_below_transducer, 1.6);

    QTRY_VERIFY(!rig.form.findChild<DepthOffsetsDialog*>());  // closed and gone
    QVERIFY(ask());
    dialog = rig.form.findChild<DepthOffsetsDialog*>();
    QCOMPARE(dialog->findChild<QDoubleSpinBox*>("KeelBelowTransducer")->value(), 1.6);
    dialog->findChild<QDoubleSpinBox*>("KeelBelowTransducer")->setValue(9);
    dialog->reject();
    QCOMPARE(written.count(), 1);
    QCOMPARE(load_settings(rig.file).settings.derived.keel_below_transducer, 1.6);
  }

  void stored_settings_apply_from_the_first_paint() {
    PortsFolder folder;
    QTemporaryDir config;
    const QString file = config.filePath(QStringLiteral("pelorix.ini"));
    const Settings stored{.night = true,
                          .full_screen = true,
                          .units = {.depth = DepthUnit::feet},
                          .accept_wrong_checksums = true};
    QCOMPARE(save_settings(file, stored), QString());
    SettingsStore settings(file);
    Form1 form(settings, folder.mapping());
    FakeSource* fake = nullptr;
    use_fake_sources(form, fake);
    QVERIFY(night_mode());  // before the window first shows
    form.start();
    QTRY_VERIFY(form.isFullScreen());
    fake->send("$SDDBT,40.0,f,12.3,M,6.0,F\r\n");
    QCOMPARE(value_text(form, "Text1", 1), QStringLiteral("40.0 ft."));
    QCOMPARE(form.settings().values(), stored);
  }
};

QTEST_MAIN(CockpitMenuTest)
#include "cockpit_menu_test.moc"
