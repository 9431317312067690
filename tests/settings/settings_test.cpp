// The settings file: what is written comes back, and no file, however broken, stops a start.
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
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
    ASSERT_TRUE(save_settings(file, written));
    const LoadedSettings loaded = load_settings(file);
    EXPECT_EQ(loaded.settings, written) << describe(written);
    EXPECT_TRUE(loaded.may_write);
  }
}

TEST_F(SettingsFile, IsAnIniFileAUserCanRead) {
  ASSERT_TRUE(save_settings(
      file, {true,
             false,
             {DepthUnit::fathoms, SpeedUnit::kilometres_per_hour, TemperatureUnit::fahrenheit},
             false,
             {true, 2.5}}));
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
  EXPECT_FALSE(save_settings(file, defaults));
  SettingsKeeper keeper(file);
  keeper.keep_night(true);
  EXPECT_TRUE(keeper.stored().night);
  EXPECT_EQ(load_settings(file).settings, defaults);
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
