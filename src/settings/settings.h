// The choices that stay between runs: night mode, full screen, the units of the read-outs,
// whether sentences with a wrong checksum are shown, the shallow-water alarm and the watch aids.
// The port is not among them: every start opens COM1, and the ports folder pins what COM1 is.
#pragma once

#include <QString>
#include <functional>

#include "nmea/units.h"

namespace pelorix {

// The shallow-water alarm: off until the user arms it; the limit is kept in metres whatever unit
// it was entered in.
struct AlarmSetting {
  bool armed = false;
  double limit_metres = 2.0;

  bool operator==(const AlarmSetting&) const = default;
};

struct Settings {
  bool night = false;
  bool full_screen = false;
  nmea::UnitChoice units;
  // For a device whose checksums are broken: shows what it sends as the instrument once did.
  bool accept_wrong_checksums = false;
  AlarmSetting alarm;
  // Read-outs dimmed when old or without a fix, and the data light: off, so that the instrument
  // looks as it always has until the user asks for them.
  bool watch_aids = false;

  bool operator==(const Settings&) const = default;
};

// The layout of the file this Pelorix writes. A file from a newer Pelorix is read as the defaults
// and never overwritten, so that going back to an older version loses nothing.
inline constexpr int settings_version = 1;

// $XDG_CONFIG_HOME/pelorix/pelorix.ini, by default ~/.config/pelorix/pelorix.ini: an INI file a
// user can read and edit.
QString settings_file_from_environment();

struct LoadedSettings {
  Settings settings;
  bool may_write = true;  // false for a file from a newer version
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

// What the user chose, as the file keeps it. A command-line option changes only its run, so it is
// no part of this: each change the user makes is written on top of what the file held.
class SettingsKeeper {
 public:
  explicit SettingsKeeper(QString file);

  const Settings& stored() const { return stored_; }
  void keep_night(bool night);
  void keep_full_screen(bool full_screen);
  void keep_watch_aids(bool watch_aids);
  void keep_units(const nmea::UnitChoice& units);
  void keep_alarm(const AlarmSetting& alarm);
  void keep_accept_wrong_checksums(bool accept);

  // Why the user's choices will not be kept for the next start; empty while they are. Known at
  // once for a file that must not be written, otherwise at the first change that fails.
  const QString& unkept() const { return unkept_; }
  // `tell` hears the reason when it becomes known (at once when it already is). The keeper says it
  // on standard error itself, once.
  void on_unkept(std::function<void(const QString&)> tell);

 private:
  void save();
  void give_up(const QString& problem);

  QString file_;
  Settings stored_;
  bool may_write_ = true;
  QString unkept_;
  std::function<void(const QString&)> tell_unkept_;
};

}  // namespace pelorix
