// The settings file: what is written comes back, and no file, however broken, stops a start.
#include "settings/settings.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <ostream>

namespace {

using namespace pelorix;
using nmea::DepthUnit;
using nmea::SpeedUnit;
using nmea::TemperatureUnit;

QByteArray read_all(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void write_all(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

std::string describe(const Settings& s) {
  return std::string("night ") + (s.night ? "on" : "off") + ", full screen " +
         (s.full_screen ? "on" : "off") + ", depth " +
         std::to_string(static_cast<int>(s.units.depth)) + ", speed " +
         std::to_string(static_cast<int>(s.units.speed)) + ", temperature " +
         std::to_string(static_cast<int>(s.units.temperature)) + ", alarm " +
         (s.alarm.armed ? "armed" : "off") + " below " + std::to_string(s.alarm.limit_metres) +
         " m, wrong checksums " + (s.accept_wrong_checksums ? "accepted" : "dropped") +
         ", watch aids " + (s.watch_aids ? "on" : "off");
}

// The warnings Qt is given while one of these lives: what standard error shows of the keeper.
class Warnings {
 public:
  Warnings() : previous_(qInstallMessageHandler(&Warnings::keep)) { current_ = this; }
  ~Warnings() {
    qInstallMessageHandler(previous_);
    current_ = nullptr;
  }
  Warnings(const Warnings&) = delete;
  Warnings& operator=(const Warnings&) = delete;

  QStringList texts;

 private:
  static void keep(QtMsgType, const QMessageLogContext&, const QString& text) {
    current_->texts << text;
  }
  static inline Warnings* current_ = nullptr;
  QtMessageHandler previous_;
};

class SettingsFile : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  // In a folder that does not exist yet, as on a first start.
  QString file = dir.path() + QStringLiteral("/pelorix/pelorix.ini");
};

TEST_F(SettingsFile, EveryChoiceComesBackAsWritten) {
  const Settings cases[] = {
      {},
      {true,
       false,
       {DepthUnit::feet, SpeedUnit::kilometres_per_hour, TemperatureUnit::fahrenheit},
       false,
       {true, 1.8288}},
      {false,
       true,
       {DepthUnit::fathoms, SpeedUnit::metres_per_second, TemperatureUnit::celsius},
       false,
       {false, 5.4864}},
      {true,
       true,
       {DepthUnit::metres, SpeedUnit::knots, TemperatureUnit::as_sent},
       false,
       {true, 0.1}},
      {false, false, {}, true, {}},
      {false, false, {}, true, {true, 3.0}},
      {false, false, {}, false, {}, true},
  };
  for (const Settings& written : cases) {
    ASSERT_EQ(save_settings(file, written).toStdString(), "");
    const LoadedSettings loaded = load_settings(file);
    EXPECT_EQ(loaded.settings, written) << describe(written);
    EXPECT_TRUE(loaded.may_write);
  }
}

TEST_F(SettingsFile, IsAnIniFileAUserCanRead) {
  ASSERT_EQ(save_settings(file, {true,
                                 false,
                                 {DepthUnit::fathoms, SpeedUnit::kilometres_per_hour,
                                  TemperatureUnit::fahrenheit},
                                 false,
                                 {true, 2.5}})
                .toStdString(),
            "");
  const QByteArray text = read_all(file);
  for (const char* line :
       {"version=1", "[display]", "night=true", "full_screen=false", "watch_aids=false", "[units]",
        "depth=fathoms", "speed=km_h", "temperature=fahrenheit", "[alarm]", "armed=true",
        "limit_metres=2.5", "[input]", "accept_wrong_checksums=false"}) {
    EXPECT_TRUE(text.contains(line)) << line << " missing from:\n" << text.toStdString();
  }
  EXPECT_FALSE(text.contains("port")) << "the port is not kept";
}

struct BrokenFile {
  const char* legend;
  QByteArray content;
  Settings expected;
  bool may_write = true;
};

void PrintTo(const BrokenFile& c, std::ostream* os) {
  *os << c.legend;
}

class BrokenSettingsFile : public ::testing::TestWithParam<BrokenFile> {};

TEST_P(BrokenSettingsFile, GivesDefaultsWhereItCannotBeRead) {
  QTemporaryDir dir;
  const QString file = dir.path() + QStringLiteral("/pelorix.ini");
  write_all(file, GetParam().content);
  const LoadedSettings loaded = load_settings(file);
  EXPECT_EQ(loaded.settings, GetParam().expected) << describe(loaded.settings);
  EXPECT_EQ(loaded.may_write, GetParam().may_write);
}

const Settings defaults;
const Settings night_in_feet{
    true, false, {DepthUnit::feet, SpeedUnit::knots, TemperatureUnit::as_sent}, false, {}};
const Settings armed_at_3_metres{false, false, {}, false, {true, 3.0}};

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenSettingsFile,
    ::testing::Values(
        BrokenFile{"empty", "", defaults},
        BrokenFile{"binary noise", QByteArray("\x00\xff\xfe[\x01=\x02\n\x89PNG\r\n\x1a\n=\x00", 16),
                   defaults},
        BrokenFile{"prose", "This is not a settings file.\nNight: yes please\n", defaults},
        BrokenFile{"from a newer Pelorix: defaults, and left alone",
                   "version=2\n[display]\nnight=true\n[units]\ndepth=feet\n", defaults, false},
        BrokenFile{"a version that is no number", "version=one\n[display]\nnight=true\n", defaults},
        BrokenFile{"out of range: each value falls back",
                   "version=1\n[display]\nnight=maybe\nfull_screen=2\n"
                   "[units]\ndepth=furlongs\nspeed=7\ntemperature=kelvin\n"
                   "[input]\naccept_wrong_checksums=1\n",
                   defaults},
        BrokenFile{"good values beside bad ones are kept",
                   "version=1\n[display]\nnight=true\nfull_screen=yes\n"
                   "[units]\ndepth=feet\nspeed=warp\n",
                   night_in_feet},
        BrokenFile{"no version line, as a user might write it",
                   "[display]\nnight=true\n"
                   "[units]\ndepth=feet\n",
                   night_in_feet},
        BrokenFile{"keys outside their sections mean nothing", "night=true\ndepth=feet\n",
                   defaults},
        BrokenFile{"an older file of this version with blanks and quotes",
                   "version = 1\n[display]\nnight = true \n[units]\ndepth = \"feet\"\n",
                   night_in_feet},
        BrokenFile{"an armed alarm and its limit", "[alarm]\narmed=true\nlimit_metres=3\n",
                   armed_at_3_metres},
        BrokenFile{"a limit that is no depth falls back, the armed flag stays",
                   "[alarm]\narmed=true\nlimit_metres=-3\n",
                   Settings{false, false, {}, false, {true, 2.0}}},
        BrokenFile{"a limit that is no number", "[alarm]\narmed=false\nlimit_metres=shallow\n",
                   defaults},
        // Armed at 0 m the alarm would read armed and never sound: no depth is below the surface.
        BrokenFile{"a limit of 0 m falls back, the armed flag stays",
                   "[alarm]\narmed=true\nlimit_metres=0\n",
                   Settings{false, false, {}, false, {true, 2.0}}},
        BrokenFile{"a limit beyond any sounder's shoal range", "[alarm]\nlimit_metres=1e9\n",
                   defaults}));

TEST(SettingsFiles, WhatIsNoFileGivesDefaults) {
  QTemporaryDir dir;
  EXPECT_EQ(load_settings(dir.path() + QStringLiteral("/missing.ini")).settings, defaults);
  // A folder where the file should be, and a link that leads nowhere.
  const QString folder = dir.path() + QStringLiteral("/folder.ini");
  ASSERT_TRUE(QDir().mkpath(folder));
  EXPECT_EQ(load_settings(folder).settings, defaults);
  const QString dangling = dir.path() + QStringLiteral("/dangling.ini");
  ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/nowhere"), dangling));
  EXPECT_EQ(load_settings(dangling).settings, defaults);
}

TEST(SettingsKeeper, WritesEachChangeOnTopOfWhatTheFileHeld) {
  QTemporaryDir dir;
  const QString file = dir.path() + QStringLiteral("/pelorix.ini");
  write_all(file, "[units]\ndepth=fathoms\n");
  SettingsKeeper keeper(file);
  EXPECT_EQ(keeper.stored().units.depth, DepthUnit::fathoms);
  keeper.keep_night(true);
  Settings expected;
  expected.night = true;
  expected.units.depth = DepthUnit::fathoms;
  EXPECT_EQ(load_settings(file).settings, expected);
  keeper.keep_units({DepthUnit::metres, SpeedUnit::metres_per_second, TemperatureUnit::celsius});
  keeper.keep_full_screen(true);
  keeper.keep_alarm({true, 1.5});
  expected.full_screen = true;
  expected.alarm = {true, 1.5};
  expected.units = {DepthUnit::metres, SpeedUnit::metres_per_second, TemperatureUnit::celsius};
  EXPECT_EQ(load_settings(file).settings, expected);
  EXPECT_EQ(keeper.stored(), expected);
}

TEST(SettingsKeeper, NeverOverwritesAFileFromANewerPelorix) {
  QTemporaryDir dir;
  const QString file = dir.path() + QStringLiteral("/pelorix.ini");
  const QByteArray newer = "version=7\n[display]\nnight=true\n[future]\nalarms=on\n";
  write_all(file, newer);
  SettingsKeeper keeper(file);
  keeper.keep_night(false);
  EXPECT_EQ(read_all(file), newer);
}

TEST(SettingsKeeper, ReplacesANonsenseFileWithAGoodOne) {
  QTemporaryDir dir;
  const QString file = dir.path() + QStringLiteral("/pelorix.ini");
  write_all(file, "\x01\x02 nonsense ]]]\n");
  SettingsKeeper keeper(file);
  keeper.keep_night(true);
  Settings expected;
  expected.night = true;
  EXPECT_EQ(load_settings(file).settings, expected);
}

TEST(SettingsKeeper, AFileThatCannotBeWrittenCostsNothingButTheChoice) {
  QTemporaryDir dir;
  // The settings folder's place is taken by a file: nothing can be written below it.
  write_all(dir.path() + QStringLiteral("/pelorix"), "a file, not a folder");
  const QString file = dir.path() + QStringLiteral("/pelorix/pelorix.ini");
  EXPECT_NE(save_settings(file, defaults).toStdString(), "");
  Warnings warnings;
  SettingsKeeper keeper(file);
  keeper.keep_night(true);
  keeper.keep_full_screen(true);
  EXPECT_TRUE(keeper.stored().night);
  EXPECT_EQ(load_settings(file).settings, defaults);
  EXPECT_NE(keeper.unkept().toStdString(), "");
  EXPECT_EQ(warnings.texts.size(), 1) << "said once, at the first change";
}

// What stands at a path, as far as a write could change it: its kind, a link's target and what
// stands there, a device's number.
std::string what_stands_at(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  if (::lstat(name.constData(), &st) != 0) return "nothing";
  std::string text = "mode " + std::to_string(st.st_mode);
  if (S_ISLNK(st.st_mode)) {
    const QString target = QFile::symLinkTarget(path);
    return text + ", a link to " + target.toStdString() + " where stands " + what_stands_at(target);
  }
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
    text +=
        ", device " + std::to_string(major(st.st_rdev)) + "," + std::to_string(minor(st.st_rdev));
  }
  return text;
}

std::string listing(const QString& folder) {
  return QDir(folder)
      .entryList(QDir::AllEntries | QDir::System)
      .join(QLatin1Char(' '))
      .toStdString();
}

// Each maker puts its kind of thing at `path` (anything it links to goes in `elsewhere`, another
// folder) and answers why it could not, for a skip; empty when it did.
using PlaceMaker = std::function<std::string(const QString& path, const QString& elsewhere)>;

std::string make_device(const QString& path, const QString&) {
  if (::geteuid() != 0) return "only root may make a device node";
  // The number of /dev/null: harmless should anything open it.
  if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
    return std::string("mknod refused here: ") + std::strerror(errno);
  }
  return {};
}

std::string make_fifo(const QString& path, const QString&) {
  if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0) {
    return std::string("mkfifo: ") + std::strerror(errno);
  }
  return {};
}

std::string make_socket(const QString& path, const QString&) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray name = QFile::encodeName(path);
  if (static_cast<std::size_t>(name.size()) >= sizeof(address.sun_path)) {
    return "the test folder's path is too long for a socket";
  }
  std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);  // the socket's node stays in the folder
  return bound ? std::string() : std::string("bind: ") + std::strerror(errno);
}

std::string make_folder(const QString& path, const QString&) {
  return QDir().mkdir(path) ? std::string() : "mkdir failed";
}

std::string make_unreadable_file(const QString& path, const QString&) {
  if (::geteuid() == 0) return "root reads any file";
  write_all(path, "[display]\nnight=true\n");
  return QFile::setPermissions(path, QFile::WriteOwner) ? std::string() : "chmod failed";
}

// A link in place of the file, to what `make` puts in the other folder.
PlaceMaker link_to(PlaceMaker make) {
  return [make](const QString& path, const QString& elsewhere) {
    const QString target = elsewhere + QStringLiteral("/target");
    const std::string why = make(target, elsewhere);
    if (!why.empty()) return why;
    return QFile::link(target, path) ? std::string() : "the link cannot be made";
  };
}

std::string make_dangling_link(const QString& path, const QString& elsewhere) {
  return QFile::link(elsewhere + QStringLiteral("/nowhere.ini"), path) ? std::string()
                                                                       : "the link cannot be made";
}

struct Place {
  const char* legend;
  PlaceMaker make;
  const char* reason_names;  // what the reason given must say the place is
};

void PrintTo(const Place& place, std::ostream* os) {
  *os << place.legend;
}

class NotARegularFile : public ::testing::TestWithParam<Place> {};

// Saving replaces the file: written over a device node (or through a link to one, as root runs a
// cockpit kiosk) it would turn the node into a small regular file.
TEST_P(NotARegularFile, IsNeverWrittenAndTheKeeperSaysSoOnce) {
  QTemporaryDir dir;
  QTemporaryDir elsewhere;
  const QString file = dir.path() + QStringLiteral("/pelorix.ini");
  const std::string why_not = GetParam().make(file, elsewhere.path());
  if (!why_not.empty()) GTEST_SKIP() << why_not;
  const std::string before = what_stands_at(file);
  const std::string elsewhere_before = listing(elsewhere.path());

  Warnings warnings;
  SettingsKeeper keeper(file);
  QString told;
  keeper.on_unkept([&told](const QString& why) { told += why; });
  keeper.keep_night(true);
  keeper.keep_units({DepthUnit::feet, SpeedUnit::knots, TemperatureUnit::celsius});
  EXPECT_NE(save_settings(file, keeper.stored()).toStdString(), "");

  EXPECT_EQ(what_stands_at(file), before);
  EXPECT_EQ(listing(elsewhere.path()), elsewhere_before) << "nothing is made where a link leads";
  EXPECT_TRUE(keeper.stored().night) << "the choice holds for this run";
  EXPECT_TRUE(keeper.unkept().contains(QLatin1String(GetParam().reason_names)))
      << keeper.unkept().toStdString();
  EXPECT_EQ(told, keeper.unkept()) << "told once, at once";
  ASSERT_EQ(warnings.texts.size(), 1) << warnings.texts.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(warnings.texts[0],
            QStringLiteral("pelorix: settings will not be kept: ") + keeper.unkept());
}

INSTANTIATE_TEST_SUITE_P(
    Places, NotARegularFile,
    ::testing::Values(Place{"a device node", make_device, "a device"},
                      Place{"a link to a device node", link_to(make_device), "a link to a device"},
                      Place{"a FIFO", make_fifo, "a FIFO"},
                      Place{"a link to a FIFO", link_to(make_fifo), "a link to a FIFO"},
                      Place{"a socket", make_socket, "a socket"},
                      Place{"a folder", make_folder, "a folder"},
                      Place{"a link that leads nowhere", make_dangling_link, "leads nowhere"},
                      Place{"a file this user cannot read", make_unreadable_file,
                            "cannot be read"}));

// Dotfile managers keep the settings file as a link into their own folder.
TEST(SettingsKeeper, WritesThroughALinkToARegularFileAndKeepsTheLink) {
  QTemporaryDir dir;
  QTemporaryDir dotfiles;
  const QString target = dotfiles.path() + QStringLiteral("/pelorix.ini");
  write_all(target, "[units]\ndepth=fathoms\n");
  const QString file = dir.path() + QStringLiteral("/pelorix.ini");
  ASSERT_TRUE(QFile::link(target, file));
  Warnings warnings;
  SettingsKeeper keeper(file);
  EXPECT_EQ(keeper.stored().units.depth, DepthUnit::fathoms);
  keeper.keep_night(true);
  EXPECT_EQ(QFile::symLinkTarget(file), target);
  Settings expected;
  expected.night = true;
  expected.units.depth = DepthUnit::fathoms;
  EXPECT_EQ(load_settings(target).settings, expected) << describe(load_settings(target).settings);
  EXPECT_EQ(keeper.unkept().toStdString(), "");
  EXPECT_TRUE(warnings.texts.isEmpty()) << warnings.texts.join(QLatin1Char('\n')).toStdString();
}

TEST(SettingsFiles, LiveInThePelorixConfigFolder) {
  const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", "/tmp/some-config");
  EXPECT_EQ(settings_file_from_environment(),
            QStringLiteral("/tmp/some-config/pelorix/pelorix.ini"));
  qunsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(settings_file_from_environment(), QDir::homePath() + "/.config/pelorix/pelorix.ini");
  if (!saved.isNull()) qputenv("XDG_CONFIG_HOME", saved);
}

}  // namespace
