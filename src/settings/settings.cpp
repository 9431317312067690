// Reading and writing the settings file with QSettings' INI format, checking every value.
#include "settings/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <array>
#include <optional>
#include <string_view>

#include "quantity/units.h"

namespace pelorix {

namespace {

// The words the file uses for each choice, in the order of its enum: the unit table's.
constexpr auto depth_words = quantity::choice_words<quantity::Dimension::length>();
constexpr auto speed_words = quantity::choice_words<quantity::Dimension::speed>();
constexpr auto temperature_words = quantity::choice_words<quantity::Dimension::temperature>();

const QString version_key = QStringLiteral("version");
const QString night_key = QStringLiteral("display/night");
const QString full_screen_key = QStringLiteral("display/full_screen");
const QString depth_key = QStringLiteral("units/depth");
const QString speed_key = QStringLiteral("units/speed");
const QString temperature_key = QStringLiteral("units/temperature");
const QString watch_aids_key = QStringLiteral("display/watch_aids");
const QString alarm_armed_key = QStringLiteral("alarm/armed");
const QString alarm_limit_key = QStringLiteral("alarm/limit_metres");
const QString accept_wrong_checksums_key = QStringLiteral("input/accept_wrong_checksums");

// The value's index among `words`, or the default when it names none of them.
template <typename Choice, std::size_t n>
Choice read_word(const QSettings& file, const QString& key,
                 const std::array<std::string_view, n>& words, Choice fallback) {
  const QString value = file.value(key).toString().trimmed();
  for (std::size_t i = 0; i < n; ++i) {
    if (value == QLatin1String(words[i].data(), static_cast<qsizetype>(words[i].size()))) {
      return static_cast<Choice>(i);
    }
  }
  return fallback;
}

template <typename Choice, std::size_t n>
QString word_of(Choice choice, const std::array<std::string_view, n>& words) {
  const std::string_view word = words[static_cast<std::size_t>(choice)];
  return QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size()));
}

// Only "true" and "false": QVariant would read any other text but "0" as true.
bool read_flag(const QSettings& file, const QString& key, bool fallback) {
  const QString value = file.value(key).toString().trimmed();
  if (value == QLatin1String("true")) return true;
  if (value == QLatin1String("false")) return false;
  return fallback;
}

// A depth limit: a positive number of metres, below 1000 (no sounder reads deeper in shoal water).
double read_limit(const QSettings& file, const QString& key, double fallback) {
  bool number = false;
  const double value = file.value(key).toString().trimmed().toDouble(&number);
  return number && value > 0 && value < 1000 ? value : fallback;
}

// The file's version: absent counts as this one; std::nullopt for a version that is no number.
std::optional<int> read_version(const QSettings& file) {
  if (!file.contains(version_key)) return settings_version;
  bool number = false;
  const int version = file.value(version_key).toString().trimmed().toInt(&number);
  return number ? std::optional<int>(version) : std::nullopt;
}

// What a place that is no regular file is, for the sentence that says why it is left alone.
struct NotAFile {
  mode_t type;
  const char* name;
};
constexpr NotAFile not_files[] = {
    {S_IFCHR, "a device"},  {S_IFBLK, "a device"}, {S_IFIFO, "a FIFO"},
    {S_IFSOCK, "a socket"}, {S_IFDIR, "a folder"},
};

QString what_it_is(mode_t mode) {
  for (const NotAFile& kind : not_files) {
    if ((mode & S_IFMT) == kind.type) return QString::fromLatin1(kind.name);
  }
  return QStringLiteral("something else");
}

// Why `file` must not be written, or empty when it may (see save_settings).
QString settings_place_problem(const QString& file) {
  const QByteArray name = QFile::encodeName(file);
  struct stat st {};
  // Nothing there: a new file is made. A folder on the way that cannot be reached or made fails
  // the write, which says so.
  if (::lstat(name.constData(), &st) != 0) return {};
  const bool link = S_ISLNK(st.st_mode);
  if (link && ::stat(name.constData(), &st) != 0) {
    return QStringLiteral("%1 is a link that leads nowhere").arg(file);
  }
  if (!S_ISREG(st.st_mode)) {
    return QStringLiteral("%1 is %2%3, not a regular file")
        .arg(file, link ? QStringLiteral("a link to ") : QString(), what_it_is(st.st_mode));
  }
  if (::access(name.constData(), R_OK) != 0) return QStringLiteral("%1 cannot be read").arg(file);
  return {};
}

}  // namespace

QString settings_file_from_environment() {
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
  return config + QStringLiteral("/pelorix/pelorix.ini");
}

LoadedSettings load_settings(const QString& file) {
  LoadedSettings loaded;
  if (!QFileInfo(file).isFile()) return loaded;
  const QSettings ini(file, QSettings::IniFormat);
  if (ini.status() != QSettings::NoError) return loaded;
  const std::optional<int> version = read_version(ini);
  if (!version) return loaded;
  if (*version > settings_version) {
    loaded.may_write = false;
    return loaded;
  }
  const Settings defaults;
  Settings& s = loaded.settings;
  s.night = read_flag(ini, night_key, defaults.night);
  s.full_screen = read_flag(ini, full_screen_key, defaults.full_screen);
  s.units.depth = read_word(ini, depth_key, depth_words, defaults.units.depth);
  s.units.speed = read_word(ini, speed_key, speed_words, defaults.units.speed);
  s.units.temperature =
      read_word(ini, temperature_key, temperature_words, defaults.units.temperature);
  s.watch_aids = read_flag(ini, watch_aids_key, defaults.watch_aids);
  s.alarm.armed = read_flag(ini, alarm_armed_key, defaults.alarm.armed);
  s.alarm.limit_metres = read_limit(ini, alarm_limit_key, defaults.alarm.limit_metres);
  s.accept_wrong_checksums =
      read_flag(ini, accept_wrong_checksums_key, defaults.accept_wrong_checksums);
  return loaded;
}

QString save_settings(const QString& file, const Settings& settings) {
  if (QString problem = settings_place_problem(file); !problem.isEmpty()) return problem;
  // Through a link, into the file it ends at: the link stays as its owner made it, and the file
  // written is the one just checked.
  const QFileInfo place(file);
  const QString target = place.isSymLink() ? place.canonicalFilePath() : file;
  if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
    return QStringLiteral("the folder of %1 cannot be made").arg(file);
  }
  QSettings ini(target, QSettings::IniFormat);
  ini.clear();
  ini.setValue(version_key, settings_version);
  ini.setValue(night_key, settings.night);
  ini.setValue(full_screen_key, settings.full_screen);
  ini.setValue(depth_key, word_of(settings.units.depth, depth_words));
  ini.setValue(speed_key, word_of(settings.units.speed, speed_words));
  ini.setValue(temperature_key, word_of(settings.units.temperature, temperature_words));
  ini.setValue(watch_aids_key, settings.watch_aids);
  ini.setValue(alarm_armed_key, settings.alarm.armed);
  ini.setValue(alarm_limit_key, settings.alarm.limit_metres);
  ini.setValue(accept_wrong_checksums_key, settings.accept_wrong_checksums);
  ini.sync();
  if (ini.status() != QSettings::NoError) return QStringLiteral("%1 cannot be written").arg(file);
  return {};
}

SettingsKeeper::SettingsKeeper(QString file) : file_(std::move(file)) {
  const LoadedSettings loaded = load_settings(file_);
  stored_ = loaded.settings;
  may_write_ = loaded.may_write;
  if (may_write_) give_up(settings_place_problem(file_));
}

void SettingsKeeper::on_unkept(std::function<void(const QString&)> tell) {
  tell_unkept_ = std::move(tell);
  if (!unkept_.isEmpty() && tell_unkept_) tell_unkept_(unkept_);
}

void SettingsKeeper::keep_night(bool night) {
  stored_.night = night;
  save();
}

void SettingsKeeper::keep_full_screen(bool full_screen) {
  stored_.full_screen = full_screen;
  save();
}

void SettingsKeeper::keep_units(const nmea::UnitChoice& units) {
  stored_.units = units;
  save();
}

void SettingsKeeper::keep_watch_aids(bool watch_aids) {
  stored_.watch_aids = watch_aids;
  save();
}

void SettingsKeeper::keep_alarm(const AlarmSetting& alarm) {
  stored_.alarm = alarm;
  save();
}

void SettingsKeeper::keep_accept_wrong_checksums(bool accept) {
  stored_.accept_wrong_checksums = accept;
  save();
}

void SettingsKeeper::save() {
  // A file that cannot be written costs the user the choice at the next start, nothing more.
  // Each change is tried again: the place is checked anew every time, and the user may mend it.
  if (may_write_) give_up(save_settings(file_, stored_));
}

void SettingsKeeper::give_up(const QString& problem) {
  if (problem.isEmpty() || !unkept_.isEmpty()) return;
  unkept_ = problem;
  qWarning().noquote() << QStringLiteral("pelorix: settings will not be kept: %1").arg(problem);
  if (tell_unkept_) tell_unkept_(unkept_);
}

}  // namespace pelorix
