// Reading and writing the settings file with QSettings' INI format, checking every value.
#include "settings/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QVariant>
#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "quantity/quantity.h"
#include "quantity/units.h"
#include "share/share_address.h"

namespace pelorix {

namespace {

// The words the file uses for each choice, in the order of its enum: the unit table's.
constexpr auto depth_words = quantity::choice_words<quantity::Dimension::length>();
constexpr auto speed_words = quantity::choice_words<quantity::Dimension::speed>();
constexpr auto temperature_words = quantity::choice_words<quantity::Dimension::temperature>();

// Only "true" and "false": QVariant would read any other text but "0" as true.
std::optional<bool> read_flag(const QString& text) {
  if (text == QLatin1String("true")) return true;
  if (text == QLatin1String("false")) return false;
  return std::nullopt;
}

// A depth limit: a positive number of metres, below 1000 (no sounder reads deeper in shoal water).
std::optional<double> read_limit(const QString& text) {
  bool number = false;
  const double value = text.toDouble(&number);
  if (number && value > 0 && value < 1000) return value;
  return std::nullopt;
}

// Where the depth transducer sits, in metres: 0 (not set) up to less than 100 (no hull is that
// deep).
std::optional<double> read_offset(const QString& text) {
  bool number = false;
  const double value = text.toDouble(&number);
  if (number && value >= 0 && value < 100) return value;
  return std::nullopt;
}

// How long a quantity's source may be silent before the next source takes over, in seconds: from
// half a second (no source sends more often than twice a second and is still called silent) up to
// ten minutes.
std::optional<double> read_hold_off(const QString& text) {
  bool number = false;
  const double value = text.toDouble(&number);
  if (number && value >= 0.5 && value <= 600) return value;
  return std::nullopt;
}

// The sources beside the port, apart by spaces: port numbers (1 to 32767) and network addresses
// (SCHEME://HOST:PORT); anything else is left out, the others stand. Their full check is made
// where they are chosen, and a source that cannot open says so in the status bar's hint.
std::optional<QStringList> read_sources(const QString& text) {
  QStringList sources;
  for (const QString& entry : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    bool number = false;
    const int port = entry.toInt(&number);
    const bool address = entry.contains(QLatin1String("://"));
    if ((number && port >= 1 && port <= 32767 && !entry.startsWith(QLatin1Char('0'))) || address) {
      sources << entry;
    }
  }
  return sources;
}

QVariant write_sources(QStringList sources) {
  return sources.join(QLatin1Char(' '));
}

// Damping as "quantity:seconds" pairs apart by spaces ("apparent_wind_angle:3 depth:5"), each
// quantity by its word, each time above 0 and up to ten minutes. A pair that is misspelt or out
// of range is left out; the others stand.
std::optional<model::DampingSeconds> read_damping(const QString& text) {
  model::DampingSeconds damping;
  for (const QString& pair : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QStringList parts = pair.split(QLatin1Char(':'));
    if (parts.size() != 2) continue;
    bool number = false;
    const double seconds = parts[1].toDouble(&number);
    if (!number || !(seconds > 0 && seconds <= 600)) continue;
    for (const quantity::Row& row : quantity::rows) {
      const QLatin1String word(row.word.data(), static_cast<qsizetype>(row.word.size()));
      if (parts[0] == word && model::dampable(row.key)) {
        damping.seconds[static_cast<std::size_t>(row.key)] = seconds;
      }
    }
  }
  return damping;
}

QVariant write_damping(model::DampingSeconds damping) {
  QStringList pairs;
  for (const quantity::Row& row : quantity::rows) {
    const double seconds = damping.of(row.key);
    if (seconds <= 0) continue;
    pairs << QStringLiteral("%1:%2")
                 .arg(QLatin1String(row.word.data(), static_cast<qsizetype>(row.word.size())))
                 .arg(seconds);
  }
  return pairs.join(QLatin1Char(' '));
}

// The value's index among `words`, or nothing when it names none of them.
// Where the share listens, as parse_share_address reads it; empty for no share.
std::optional<QString> read_share(const QString& text) {
  if (text.isEmpty()) return text;
  const auto address = share::parse_share_address(text.toStdString());
  if (!address) return std::nullopt;
  return QString::fromStdString(share::share_address_text(*address));
}

template <typename Choice, const auto& words>
std::optional<Choice> read_word(const QString& text) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (text == QLatin1String(words[i].data(), static_cast<qsizetype>(words[i].size()))) {
      return static_cast<Choice>(i);
    }
  }
  return std::nullopt;
}

template <typename Choice, const auto& words>
QVariant word_of(Choice choice) {
  const std::string_view word = words[static_cast<std::size_t>(choice)];
  return QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size()));
}

// QSettings writes a flag as "true" or "false" and a number in as few digits as read back the same.
template <typename T>
QVariant as_written(T value) {
  return QVariant(value);
}

// What a file holds: each word ("display/night") with its text, as read and trimmed.
using FileWords = QMap<QString, QString>;

// How one type of value is written in the file and read back: std::nullopt for what is none of
// its values (a misspelt word, a number out of range, a broken list of pages), which leaves the
// default.
template <typename T>
struct Format {
  std::optional<T> (*read)(const FileWords& words, const QString& word);
  void (*write)(QSettings& ini, const QString& word, const T& value);
};

// A value kept in one word of the file.
template <typename T, std::optional<T> (*read_text)(const QString&), QVariant (*as_text)(T)>
constexpr Format<T> one_word{
    [](const FileWords& words, const QString& word) { return read_text(words.value(word)); },
    [](QSettings& ini, const QString& word, const T& value) { ini.setValue(word, as_text(value)); },
};

constexpr Format<bool> flag = one_word<bool, read_flag, as_written<bool>>;
constexpr Format<double> depth_limit = one_word<double, read_limit, as_written<double>>;
constexpr Format<QString> share_format = one_word<QString, read_share, as_written<QString>>;
constexpr Format<double> offset = one_word<double, read_offset, as_written<double>>;
constexpr Format<double> hold_off = one_word<double, read_hold_off, as_written<double>>;
constexpr Format<QStringList> source_list = one_word<QStringList, read_sources, write_sources>;
constexpr Format<model::DampingSeconds> damping_format =
    one_word<model::DampingSeconds, read_damping, write_damping>;
template <typename Choice, const auto& words>
constexpr Format<Choice> word_format =
    one_word<Choice, read_word<Choice, words>, word_of<Choice, words>>;

// The pages as a QSettings array: pages/size, and per page n (from 1) pages/n/title and
// pages/n/instruments, the names separated by commas. A list that cannot be read leaves `why`.
std::optional<LayoutWords> read_pages_saying_why(const FileWords& words, const QString& word,
                                                 std::string& why) {
  bool number = false;
  const int size = words.value(word + QStringLiteral("/size")).toInt(&number);
  if (!number) {
    why = "its size line is missing or no number";
    return std::nullopt;
  }
  if (size < 1 || size > most_pages) {
    why = "its size is " + std::to_string(size) + ", and a face holds 1 to " +
          std::to_string(most_pages) + " pages";
    return std::nullopt;
  }
  LayoutWords pages;
  for (int n = 1; n <= size; ++n) {
    const QString page = QStringLiteral("%1/%2/").arg(word).arg(n);
    const QString names = page + QStringLiteral("instruments");
    if (!words.contains(names)) {
      why =
          "page " + std::to_string(n) + " of " + std::to_string(size) + " has no instruments line";
      return std::nullopt;
    }
    PageWords& read = pages.emplace_back();
    read.title = words.value(page + QStringLiteral("title")).toStdString();
    for (const QString& name : words.value(names).split(QLatin1Char(','))) {
      read.instruments.push_back(name.trimmed().toStdString());
    }
  }
  why = why_unreadable(pages);
  if (!why.empty()) return std::nullopt;
  return pages;
}

std::optional<LayoutWords> read_pages(const FileWords& words, const QString& word) {
  std::string ignored;
  return read_pages_saying_why(words, word, ignored);
}

// Why the file's list of pages is not taken; empty when it has none or one that reads.
QString why_pages_unread(const FileWords& words, const QString& file) {
  const QString word = QStringLiteral("pages");
  const bool has_list = std::any_of(words.keyBegin(), words.keyEnd(), [&](const QString& key) {
    return key.startsWith(word + QLatin1Char('/'));
  });
  std::string why;
  if (!has_list || read_pages_saying_why(words, word, why)) return {};
  return QStringLiteral(
             "%1: the list of pages cannot be read (%2); the default pages stand in "
             "its place")
      .arg(file, QString::fromStdString(why));
}

void write_pages(QSettings& ini, const QString& word, const LayoutWords& pages) {
  if (pages.empty()) return;  // the default pages
  ini.beginWriteArray(word, static_cast<int>(pages.size()));
  for (std::size_t i = 0; i < pages.size(); ++i) {
    ini.setArrayIndex(static_cast<int>(i));
    ini.setValue(QStringLiteral("title"), QString::fromStdString(pages[i].title));
    QStringList names;
    for (const std::string& name : pages[i].instruments) names << QString::fromStdString(name);
    ini.setValue(QStringLiteral("instruments"), names.join(QLatin1Char(',')));
  }
  ini.endArray();
}

constexpr Format<LayoutWords> page_list{read_pages, write_pages};

// One word of the file: where its value lives in Settings, and how it is read and written. The
// functions are made from the member's path and the format by row() below.
struct SettingRow {
  SettingKey key;
  const char* word;  // group/name, as the file has it
  void (*read)(const FileWords& words, const char* word, Settings& into);
  void (*write)(QSettings& ini, const char* word, const Settings& from);
  SettingValue (*get)(const Settings& from);
  bool (*put)(Settings& into, const SettingValue& value);  // false for a value of another type
};

// The member at the end of `path`: member<&Settings::alarm, &AlarmSetting::armed>(settings), a
// fold of .* over the path.
template <auto... path>
constexpr auto& member(auto& settings) {
  return (settings.*....*path);
}

template <const auto& format, auto... path>
constexpr SettingRow row(SettingKey key, const char* name) {
  using Value = std::remove_cvref_t<decltype(member<path...>(std::declval<Settings&>()))>;
  static_assert(std::is_same_v<decltype(format), const Format<Value>&>,
                "the format reads and writes the member's type");
  return {
      key,
      name,
      [](const FileWords& words, const char* word, Settings& into) {
        if (std::optional<Value> value = format.read(words, QLatin1String(word))) {
          member<path...>(into) = std::move(*value);
        }
      },
      [](QSettings& ini, const char* word, const Settings& from) {
        format.write(ini, QLatin1String(word), member<path...>(from));
      },
      [](const Settings& from) { return SettingValue(member<path...>(from)); },
      [](Settings& into, const SettingValue& value) {
        const Value* typed = std::get_if<Value>(&value);
        if (typed) member<path...>(into) = *typed;
        return typed != nullptr;
      },
  };
}

using model::DerivationChoice;
using nmea::UnitChoice;

// Every setting the file keeps, in the order of SettingKey. The default of each is its member's
// in Settings.
constexpr SettingRow setting_rows[] = {
    row<flag, &Settings::night>(SettingKey::night, "display/night"),
    row<flag, &Settings::full_screen>(SettingKey::full_screen, "display/full_screen"),
    row<flag, &Settings::watch_aids>(SettingKey::watch_aids, "display/watch_aids"),
    row<word_format<nmea::DepthUnit, depth_words>, &Settings::units, &UnitChoice::depth>(
        SettingKey::depth_unit, "units/depth"),
    row<word_format<nmea::SpeedUnit, speed_words>, &Settings::units, &UnitChoice::speed>(
        SettingKey::speed_unit, "units/speed"),
    row<word_format<nmea::TemperatureUnit, temperature_words>, &Settings::units,
        &UnitChoice::temperature>(SettingKey::temperature_unit, "units/temperature"),
    row<flag, &Settings::accept_wrong_checksums>(SettingKey::accept_wrong_checksums,
                                                 "input/accept_wrong_checksums"),
    row<flag, &Settings::every_sentence>(SettingKey::every_sentence, "input/every_sentence"),
    row<flag, &Settings::serial_lf_line_ends>(SettingKey::serial_lf_line_ends,
                                              "input/serial_lf_line_ends"),
    row<flag, &Settings::alarm, &AlarmSetting::armed>(SettingKey::alarm_armed, "alarm/armed"),
    row<depth_limit, &Settings::alarm, &AlarmSetting::limit_metres>(SettingKey::alarm_limit_metres,
                                                                    "alarm/limit_metres"),
    row<share_format, &Settings::share>(SettingKey::share, "network/share"),
    row<flag, &Settings::derived, &DerivationChoice::compute_true_wind>(
        SettingKey::compute_true_wind, "wind/compute_true_wind"),
    row<offset, &Settings::derived, &DerivationChoice::transducer_below_waterline>(
        SettingKey::transducer_below_waterline, "depth/transducer_below_waterline"),
    row<offset, &Settings::derived, &DerivationChoice::keel_below_transducer>(
        SettingKey::keel_below_transducer, "depth/keel_below_transducer"),
    row<damping_format, &Settings::derived, &DerivationChoice::damping>(SettingKey::damping,
                                                                        "damping/seconds"),
    row<hold_off, &Settings::source_hold_off_seconds>(SettingKey::source_hold_off,
                                                      "sources/hold_off_seconds"),
    row<source_list, &Settings::more_sources>(SettingKey::more_sources, "sources/more"),
    row<page_list, &Settings::pages>(SettingKey::pages, "pages"),
};

constexpr bool rows_follow_keys() {
  if (std::size(setting_rows) != setting_key_count) return false;
  for (std::size_t i = 0; i < std::size(setting_rows); ++i) {
    if (static_cast<std::size_t>(setting_rows[i].key) != i) return false;
  }
  return true;
}
static_assert(rows_follow_keys(), "one row per key, in the order of SettingKey");

const SettingRow& row_of(SettingKey key) {
  return setting_rows[static_cast<std::size_t>(key)];
}

const QString version_word = QStringLiteral("version");
// Every Pelorix wrote its version; a file without one (written by hand) is read as the oldest.
constexpr int oldest_version = 1;

// One change of the file's layout, from version `from` to the next: words renamed, values
// converted. A new layout raises settings_version and adds its step here, so that the files of
// every older Pelorix are still read as their users left them.
struct MigrationStep {
  int from;
  void (*apply)(FileWords& words);
};

// Every Pelorix so far wrote version 1: words were only added, and a missing word gives its
// default. So there is no step yet.
constexpr std::array<MigrationStep, settings_version - oldest_version> migration_steps{};

constexpr bool steps_in_order() {
  for (std::size_t i = 0; i < migration_steps.size(); ++i) {
    const MigrationStep& step = migration_steps[i];
    if (step.from != oldest_version + static_cast<int>(i) || step.apply == nullptr) return false;
  }
  return true;
}
static_assert(steps_in_order(), "one step from each older version to the next");

// A value with a comma that was written by hand without quotes, QSettings reads as a list: it is
// put back together, as the user wrote it.
FileWords words_of(const QSettings& ini) {
  FileWords words;
  for (const QString& key : ini.allKeys()) {
    const QVariant value = ini.value(key);
    const QString text = value.typeId() == QMetaType::QStringList
                             ? value.toStringList().join(QLatin1Char(','))
                             : value.toString();
    words.insert(key, text.trimmed());
  }
  return words;
}

// The file's version: absent counts as the oldest; std::nullopt for a version that is no number.
std::optional<int> read_version(const FileWords& words) {
  if (!words.contains(version_word)) return oldest_version;
  bool number = false;
  const int version = words.value(version_word).toInt(&number);
  return number ? std::optional<int>(version) : std::nullopt;
}

void migrate(FileWords& words, int version) {
  for (int from = std::max(version, oldest_version); from < settings_version; ++from) {
    migration_steps[static_cast<std::size_t>(from - oldest_version)].apply(words);
  }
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
  FileWords words = words_of(ini);
  const std::optional<int> version = read_version(words);
  if (!version) return loaded;
  if (*version > settings_version) {
    loaded.may_write = false;
    return loaded;
  }
  migrate(words, *version);
  for (const SettingRow& row : setting_rows) row.read(words, row.word, loaded.settings);
  loaded.broken_pages = why_pages_unread(words, file);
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
  ini.setValue(version_word, settings_version);
  for (const SettingRow& row : setting_rows) row.write(ini, row.word, settings);
  ini.sync();
  if (ini.status() != QSettings::NoError) return QStringLiteral("%1 cannot be written").arg(file);
  return {};
}

SettingsStore::SettingsStore(QObject* parent) : QObject(parent) {}

SettingsStore::SettingsStore(QString file, QObject* parent)
    : QObject(parent), file_(std::move(file)) {
  const LoadedSettings loaded = load_settings(file_);
  values_ = loaded.settings;
  may_write_ = loaded.may_write;
  broken_pages_ = loaded.broken_pages;
  if (may_write_) give_up(settings_place_problem(file_));
}

void SettingsStore::set(SettingKey key, const SettingValue& value) {
  set({{key, value}});
}

void SettingsStore::set(std::initializer_list<SettingChoice> choices) {
  for (const auto& [key, value] : choices) set_for_run(key, value);
  keep(choices);
}

void SettingsStore::set_for_run(SettingKey key, const SettingValue& value) {
  const SettingRow& row = row_of(key);
  // Pages chosen take the place of a broken list, the default pages too: its reason goes with it.
  const bool mends = key == SettingKey::pages && !broken_pages_.isEmpty();
  if (mends) broken_pages_.clear();
  if (row.get(values_) == value && !mends) return;
  const bool typed = row.put(values_, value);
  Q_ASSERT_X(typed, "SettingsStore::set", "a value of another type than the key's");
  if (typed) emit changed(key);
}

// On top of what the file holds now, which never has the command line's options in it.
void SettingsStore::keep(std::initializer_list<SettingChoice> choices) {
  // A file that cannot be written costs the user the choice at the next start, nothing more.
  // Each change is tried again: the place is checked anew every time, and the user may mend it.
  if (!may_write_) return;
  LoadedSettings on_file = load_settings(file_);
  if (!on_file.may_write) return;
  for (const auto& [key, value] : choices) {
    if (!row_of(key).put(on_file.settings, value)) return;
  }
  const QString problem = save_settings(file_, on_file.settings);
  give_up(problem);
  if (problem.isEmpty()) emit written();
}

void SettingsStore::give_up(const QString& problem) {
  if (problem.isEmpty() || !unkept_.isEmpty()) return;
  unkept_ = problem;
  qWarning().noquote() << QStringLiteral("pelorix: settings will not be kept: %1").arg(problem);
  emit unkept_found(unkept_);
}

}  // namespace pelorix
