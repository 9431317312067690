// The choices that stay between runs: night mode, full screen, the units of the read-outs,
// whether sentences with a wrong checksum are shown, the serial port's line ends, the shallow-water
// alarm, the watch aids and sharing on the network.
// The port is not among them: every start opens COM1, and the ports folder pins what COM1 is.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <initializer_list>
#include <utility>
#include <variant>
#include <vector>

#include "layout/layout.h"
#include "model/derivation.h"
#include "nmea/units.h"

namespace pelorix {

// The shallow-water alarm: off until the user arms it; the limit is kept in metres whatever unit
// it was entered in.
struct AlarmSetting {
  bool armed = false;
  double limit_metres = 2.0;

  bool operator==(const AlarmSetting&) const = default;
};

// The run's settings; the defaults are what Pelorix has always looked like.
struct Settings {
  bool night = false;
  bool full_screen = false;
  nmea::UnitChoice units{};
  // For a device whose checksums are broken: shows what it sends as the instrument once did.
  bool accept_wrong_checksums = false;
  // For a boat that sends its wind as MWV, its depth as DPT or its course as VTG: those give the
  // default pages' read-outs too, while the sentences that always gave them are silent.
  bool every_sentence = false;
  // For an interface or a serial cable that ends its lines in LF alone: a lone LF ends a line of
  // the serial port too, as it always does on the network.
  bool serial_lf_line_ends = false;
  AlarmSetting alarm{};
  // Read-outs dimmed when old or without a fix, and the data light: off, so that the instrument
  // looks as it always has until the user asks for them.
  bool watch_aids = false;
  // Where the lines received are passed on over TCP, "127.0.0.1:10110"; empty: not shared.
  QString share{};
  // Values Pelorix works out (true wind, depth offsets) and damping: all off until chosen.
  model::DerivationChoice derived{};
  // With several sources: how long a quantity's source may be silent before the next one takes
  // over, and how long a more wanted one must deliver again to take back over.
  double source_hold_off_seconds = 5;
  // Sources read beside the port, in the user's order ("2", "udp://:10110"); none: the port alone,
  // as ever. The port itself is not kept.
  QStringList more_sources{};
  // The pages and their instruments; none: the default pages, which the file does not spell out.
  LayoutWords pages{};

  bool operator==(const Settings&) const = default;
};

// One key per word the file keeps. A new setting is a member of Settings, a key here, its row in
// settings.cpp (word, member, how it is read and written) and whoever follows it.
enum class SettingKey {
  night,
  full_screen,
  watch_aids,
  depth_unit,
  speed_unit,
  temperature_unit,
  accept_wrong_checksums,
  every_sentence,
  serial_lf_line_ends,
  alarm_armed,
  alarm_limit_metres,
  share,
  compute_true_wind,
  transducer_below_waterline,
  keel_below_transducer,
  damping,
  source_hold_off,
  more_sources,
  pages,  // the last: setting_key_count counts from it
};
inline constexpr std::size_t setting_key_count = static_cast<std::size_t>(SettingKey::pages) + 1;

// A setting's value, of the type its key's member has.
using SettingValue =
    std::variant<bool, double, nmea::DepthUnit, nmea::SpeedUnit, nmea::TemperatureUnit, QString,
                 model::DampingSeconds, LayoutWords, QStringList>;
// A key and the value chosen for it.
using SettingChoice = std::pair<SettingKey, SettingValue>;

// The layout of the file this Pelorix writes. A file from a newer Pelorix is read as the defaults
// and never overwritten, so that going back to an older version loses nothing; a file from an
// older one is brought up to this layout step by step as it is read (see settings.cpp).
inline constexpr int settings_version = 1;

// $XDG_CONFIG_HOME/pelorix/pelorix.ini, by default ~/.config/pelorix/pelorix.ini: an INI file a
// user can read and edit.
QString settings_file_from_environment();

struct LoadedSettings {
  Settings settings;
  bool may_write = true;  // false for a file from a newer version
  // Why the file's list of pages was not taken, so that the default pages stand; empty when the
  // file has no list or a list that reads.
  QString broken_pages;
};

// Never fails: a missing, unreadable or broken file gives the defaults, and a value that is
// missing, misspelt or out of range gives its own default.
LoadedSettings load_settings(const QString& file);

// Writes every setting; the reason when nothing was written, empty when the file holds them.
// Settings go only into a regular file (one that does not exist yet is made): a link is written
// through when it ends at a regular file (as dotfile managers keep it), and anything else (a
// device, a FIFO, a socket, a folder, a link that leads nowhere, a file this user cannot read) is
// left alone. Saving replaces the file: written over a link's target, it would replace a device
// node with a regular file.
QString save_settings(const QString& file, const Settings& settings);

// The run's settings: the menu writes them, and whoever shows or uses one follows its key. A
// change the user makes is kept in the settings file; a command-line option changes only its run.
class SettingsStore : public QObject {
  Q_OBJECT

 public:
  // The defaults, kept nowhere.
  explicit SettingsStore(QObject* parent = nullptr);
  // What `file` holds; the user's changes are written into it.
  explicit SettingsStore(QString file, QObject* parent = nullptr);

  const Settings& values() const { return values_; }

  // The user's choice: for this run, and in the file on top of what the file holds, so that a
  // command-line option never goes into it. `value` has the type of the key's member.
  void set(SettingKey key, const SettingValue& value);
  // Choices the user makes as one, such as the alarm armed at a new limit: each key changes in
  // turn, in the order given, and the file is written once.
  void set(std::initializer_list<SettingChoice> choices);
  // A command-line option (--night, --fullscreen): for this run only.
  void set_for_run(SettingKey key, const SettingValue& value);

  // Calls `apply` now and after each change of one of `keys`, while `context` lives.
  template <typename Apply>
  void follow(std::initializer_list<SettingKey> keys, const QObject* context, Apply apply) {
    connect(this, &SettingsStore::changed, context,
            [followed = std::vector<SettingKey>(keys), apply](SettingKey key) {
              if (std::find(followed.begin(), followed.end(), key) != followed.end()) apply();
            });
    apply();
  }

  // Why the user's choices will not be kept for the next start; empty while they are. Known at
  // once for a place that must not be written, otherwise at the first change that fails. The
  // store says it on standard error itself, once.
  const QString& unkept() const { return unkept_; }
  // Why the file's list of pages could not be read, while the default pages stand in its place;
  // empty once pages are chosen.
  const QString& broken_pages() const { return broken_pages_; }

 signals:
  void changed(pelorix::SettingKey key);
  void unkept_found(const QString& reason);
  // The file now holds the user's choices: once for each set() that could be kept.
  void written();

 private:
  bool put(SettingKey key, const SettingValue& value);
  void keep(std::initializer_list<SettingChoice> choices);
  void give_up(const QString& problem);

  QString file_;  // empty: kept nowhere
  Settings values_;
  bool may_write_ = false;
  QString unkept_;
  QString broken_pages_;
};

}  // namespace pelorix
