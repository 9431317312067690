// The menu's entries come from small tables; the unit entries carry their choice as data, which
// their group's row turns into the setting.
#include "display/cockpit_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QWidget>

#include "quantity/units.h"
#include "share/share_address.h"

namespace pelorix {

namespace {

using nmea::DepthUnit;
using nmea::SpeedUnit;
using nmea::TemperatureUnit;

using quantity::Dimension;

// A group's entries come from the unit table, in the order of its choice's enum. "As sent" is
// what Pelorix has always shown: a depth in metres, or feet when the sounder sends only feet; a
// temperature in the sensor's own unit.
template <Dimension dimension>
QActionGroup* add_unit_group(QMenu& units, QObject* owner) {
  const std::string_view title = quantity::choice_group(dimension).title;
  QMenu* menu =
      units.addMenu(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
  // The group belongs to `owner`, not the menu; being exclusive, checking one unit unchecks the
  // others of its dimension.
  auto* group = new QActionGroup(owner);
  group->setExclusive(true);
  int index = 0;
  for (std::string_view entry : quantity::choice_menu_names<dimension>()) {
    QAction* action =
        menu->addAction(QString::fromUtf8(entry.data(), static_cast<qsizetype>(entry.size())));
    action->setCheckable(true);
    // The running index is the entry's position in its choice's enum, which unit_at and check rely
    // on; the entry order must therefore match the enum order.
    action->setData(index++);
    group->addAction(action);
  }
  return group;
}

void check(QActionGroup* group, int index) {
  // Does nothing while the groups are still null, as when show_settings runs before the menu is
  // first built; `index` must lie within the group's entries.
  if (group) group->actions().at(index)->setChecked(true);
}

// A unit entry's data as its setting: the entry's index in its group's enum.
template <typename Unit>
SettingValue unit_at(int index) {
  // Turns a unit entry's index back into its enum value; the index comes from the data set in
  // add_unit_group.
  return static_cast<Unit>(index);
}

}  // namespace

CockpitMenu::CockpitMenu(QWidget& window, SettingsStore& settings)
    : QObject(&window),
      window_(window),
      settings_(settings),
      night_(new QAction(QStringLiteral("Night"), this)),
      full_screen_(new QAction(QStringLiteral("Full screen"), this)),
      leave_full_screen_(new QAction(QStringLiteral("Leave full screen"), this)),
      watch_aids_(new QAction(QStringLiteral("Value age and data light"), this)),
      alarm_(new QAction(QStringLiteral("Shallow alarm\u2026"), this)),
      alarm_off_(new QAction(QStringLiteral("Alarm off"), this)),
      silence_(new QAction(QStringLiteral("Silence"), this)),
      accept_wrong_checksums_(
          new QAction(QStringLiteral("Accept sentences with wrong checksums"), this)),
      every_sentence_(
          new QAction(QStringLiteral("Wind, depth and course from every sentence"), this)),
      serial_lf_line_ends_(
          new QAction(QStringLiteral("Serial port: lines may end in LF alone"), this)),
      compute_true_wind_(new QAction(QStringLiteral("Compute true wind"), this)),
      depth_offsets_(new QAction(QStringLiteral("Depth offsets\u2026"), this)),
      monitor_(new QAction(QStringLiteral("Data monitor"), this)),
      record_(new QAction(this)),
      share_(new QAction(this)),
      pages_(new QAction(QStringLiteral("Pages\u2026"), this)),
      boat_pages_(new QAction(QStringLiteral("Pages for what this boat sends"), this)) {
  night_->setObjectName(QStringLiteral("NightAction"));
  night_->setCheckable(true);
  night_->setShortcut(QKeySequence(Qt::Key_N));
  full_screen_->setObjectName(QStringLiteral("FullScreenAction"));
  full_screen_->setCheckable(true);
  full_screen_->setShortcut(QKeySequence(Qt::Key_F11));
  leave_full_screen_->setObjectName(QStringLiteral("LeaveFullScreenAction"));
  leave_full_screen_->setShortcut(QKeySequence(Qt::Key_Escape));
  // Esc belongs to whatever else wants it while the window is not full screen.
  leave_full_screen_->setEnabled(false);
  monitor_->setObjectName(QStringLiteral("DataMonitorAction"));
  monitor_->setShortcut(QKeySequence(Qt::Key_M));
  alarm_->setObjectName(QStringLiteral("AlarmAction"));
  alarm_off_->setObjectName(QStringLiteral("AlarmOffAction"));
  // Enabled by show_settings only while the alarm is armed.
  alarm_off_->setEnabled(false);
  silence_->setObjectName(QStringLiteral("SilenceAction"));
  silence_->setShortcut(QKeySequence(Qt::Key_Space));
  // Stays disabled until show_sounding(true), so Space is left to the focused button while no
  // alarm sounds.
  silence_->setEnabled(false);
  // These shortcuts go on the window, not the menu, so they work from the start even though the
  // menu is built only on first popup.
  for (QAction* key : {night_, full_screen_, leave_full_screen_, monitor_, silence_}) {
    key->setShortcutContext(Qt::WindowShortcut);
    window.addAction(key);
  }
  switch_setting(night_, SettingKey::night);
  switch_setting(full_screen_, SettingKey::full_screen);
  // Only clears the setting; show_settings then unchecks Full screen and disables this Esc action
  // again.
  connect(leave_full_screen_, &QAction::triggered, this,
          [this] { settings_.set(SettingKey::full_screen, false); });
  watch_aids_->setObjectName(QStringLiteral("WatchAidsAction"));
  watch_aids_->setCheckable(true);
  switch_setting(watch_aids_, SettingKey::watch_aids);
  connect(alarm_, &QAction::triggered, this, &CockpitMenu::alarm_limit_asked);
  connect(alarm_off_, &QAction::triggered, this,
          [this] { settings_.set(SettingKey::alarm_armed, false); });
  connect(silence_, &QAction::triggered, this, &CockpitMenu::silence_chosen);
  accept_wrong_checksums_->setObjectName(QStringLiteral("AcceptWrongChecksumsAction"));
  accept_wrong_checksums_->setCheckable(true);
  switch_setting(accept_wrong_checksums_, SettingKey::accept_wrong_checksums);
  every_sentence_->setObjectName(QStringLiteral("EverySentenceAction"));
  every_sentence_->setCheckable(true);
  switch_setting(every_sentence_, SettingKey::every_sentence);
  serial_lf_line_ends_->setObjectName(QStringLiteral("SerialLfLineEndsAction"));
  serial_lf_line_ends_->setCheckable(true);
  switch_setting(serial_lf_line_ends_, SettingKey::serial_lf_line_ends);
  compute_true_wind_->setObjectName(QStringLiteral("ComputeTrueWindAction"));
  compute_true_wind_->setCheckable(true);
  switch_setting(compute_true_wind_, SettingKey::compute_true_wind);
  depth_offsets_->setObjectName(QStringLiteral("DepthOffsetsAction"));
  connect(depth_offsets_, &QAction::triggered, this, &CockpitMenu::depth_offsets_asked);
  connect(monitor_, &QAction::triggered, this, &CockpitMenu::monitor_chosen);
  record_->setObjectName(QStringLiteral("RecordAction"));
  connect(record_, &QAction::triggered, this, &CockpitMenu::record_chosen);
  // record_ is created without text; this gives it "Record…" until show_recording says a recording
  // runs.
  show_recording(false);
  share_->setObjectName(QStringLiteral("ShareAction"));
  connect(share_, &QAction::triggered, this, &CockpitMenu::choose_share);
  pages_->setObjectName(QStringLiteral("PagesAction"));
  connect(pages_, &QAction::triggered, this, &CockpitMenu::pages_asked);
  boat_pages_->setObjectName(QStringLiteral("BoatPagesAction"));
  connect(boat_pages_, &QAction::triggered, this, &CockpitMenu::boat_pages_asked);
  // Any change to the settings, from this menu or elsewhere, re-checks the entries, so they always
  // show what the store holds.
  connect(&settings_, &SettingsStore::changed, this, &CockpitMenu::show_settings);
  // At this point the unit groups are null, so only the plain entries are set; build_menu repeats
  // the call once the groups exist.
  show_settings();
}

void CockpitMenu::switch_setting(QAction* action, SettingKey key) {
  // The triggered signal carries the entry's new checked state, which is written straight into the
  // setting.
  connect(action, &QAction::triggered, this, [this, key](bool on) { settings_.set(key, on); });
}

void CockpitMenu::build_menu() {
  // The menu is a child of the window, so it is destroyed with it.
  menu_ = new QMenu(&window_);
  menu_->setObjectName(QStringLiteral("CockpitMenu"));
  menu_->addAction(night_);
  menu_->addAction(full_screen_);
  menu_->addAction(pages_);
  menu_->addAction(boat_pages_);
  QMenu* units = menu_->addMenu(QStringLiteral("Units"));
  units->setObjectName(QStringLiteral("UnitsMenu"));
  depth_ = add_unit_group<Dimension::length>(*units, this);
  speed_ = add_unit_group<Dimension::speed>(*units, this);
  temperature_ = add_unit_group<Dimension::temperature>(*units, this);
  // Pairs each unit group with its setting key and the converter from entry index to that
  // setting's enum, so one loop connects all three.
  const struct {
    QActionGroup* group;
    SettingKey key;
    SettingValue (*choice)(int index);
  } unit_settings[] = {
      {depth_, SettingKey::depth_unit, unit_at<DepthUnit>},
      {speed_, SettingKey::speed_unit, unit_at<SpeedUnit>},
      {temperature_, SettingKey::temperature_unit, unit_at<TemperatureUnit>},
  };
  for (const auto& unit : unit_settings) {
    // `unit` is captured by value because the table is local to this function and is gone when an
    // entry is triggered.
    connect(unit.group, &QActionGroup::triggered, this, [this, unit](QAction* entry) {
      settings_.set(unit.key, unit.choice(entry->data().toInt()));
    });
  }
  menu_->addSeparator();
  menu_->addAction(accept_wrong_checksums_);
  menu_->addAction(every_sentence_);
  menu_->addAction(serial_lf_line_ends_);
  menu_->addAction(compute_true_wind_);
  menu_->addAction(depth_offsets_);
  menu_->addSeparator();
  menu_->addAction(watch_aids_);
  menu_->addAction(alarm_);
  menu_->addAction(alarm_off_);
  menu_->addAction(silence_);
  menu_->addSeparator();
  menu_->addAction(monitor_);
  menu_->addAction(record_);
  menu_->addAction(share_);
  // Now that the groups exist, this checks the unit entries that the constructor's call had to
  // skip.
  show_settings();
}

void CockpitMenu::show_settings() {
  const Settings& settings = settings_.values();
  night_->setChecked(settings.night);
  full_screen_->setChecked(settings.full_screen);
  leave_full_screen_->setEnabled(settings.full_screen);
  watch_aids_->setChecked(settings.watch_aids);
  check(depth_, static_cast<int>(settings.units.depth));
  check(speed_, static_cast<int>(settings.units.speed));
  check(temperature_, static_cast<int>(settings.units.temperature));
  accept_wrong_checksums_->setChecked(settings.accept_wrong_checksums);
  every_sentence_->setChecked(settings.every_sentence);
  serial_lf_line_ends_->setChecked(settings.serial_lf_line_ends);
  compute_true_wind_->setChecked(settings.derived.compute_true_wind);
  alarm_off_->setEnabled(settings.alarm.armed);
  // The entry's text tells which of the two actions choose_share will take, based on whether a
  // share address is kept.
  share_->setText(settings.share.isEmpty() ? QStringLiteral("Share on the network\u2026")
                                           : QStringLiteral("Stop sharing"));
}

void CockpitMenu::choose_share() {
  // While sharing, the entry stops it by storing an empty address; nothing is asked.
  if (!settings_.values().share.isEmpty()) return settings_.set(SettingKey::share, QString());
  QString problem;
  while (true) {
    // Uses the replacement question when one is set, otherwise the dialog; both get the problem
    // with the last answer, empty the first time.
    const QString answer =
        (ask_share_address ? ask_share_address(problem) : share_address_from_dialog(problem))
            .trimmed();
    // Cancel, or an answer of only spaces, leaves the setting as it was.
    if (answer.isEmpty()) return;
    if (const auto address = share::parse_share_address(answer.toStdString())) {
      // Stores the address in the form share_address_text writes it, which may differ from what
      // the user typed.
      return settings_.set(SettingKey::share,
                           QString::fromStdString(share::share_address_text(*address)));
    }
    // A refused answer is quoted in the next question and the loop asks again, until a valid
    // address or a cancel.
    problem = QStringLiteral("\u201C%1\u201D is no [ADDRESS:]PORT.").arg(answer);
  }
}

QString CockpitMenu::share_address_from_dialog(const QString& problem) {
  // The field starts with the text of a default-constructed share address.
  const QString default_address = QString::fromStdString(share::share_address_text({}));
  const QString label =
      (problem.isEmpty() ? QString() : problem + QStringLiteral("\n\n")) +
      QStringLiteral(
          "Pass every line received on to programs that connect over TCP (a chart\n"
          "plotter, gpsd). 127.0.0.1 is this computer only; * is every network of it.\n"
          "NMEA 0183 over TCP has no password: anyone who reaches the port reads it.\n\n"
          "[ADDRESS:]PORT:");
  bool ok = false;
  const QString answer = QInputDialog::getText(&window_, QStringLiteral("Share on the network"),
                                               label, QLineEdit::Normal, default_address, &ok);
  // Cancel yields an empty string, which choose_share treats as giving up.
  return ok ? answer : QString();
}

void CockpitMenu::show_sounding(bool sounding) {
  silence_->setEnabled(sounding);
}

void CockpitMenu::show_recording(bool recording) {
  record_->setText(recording ? QStringLiteral("Stop recording") : QStringLiteral("Record\u2026"));
}

void CockpitMenu::popup(const QPoint& global_position) {
  // Builds the menu on first use; later popups reuse the same menu and groups.
  if (!menu_) build_menu();
  menu_->popup(global_position);
}

}  // namespace pelorix
