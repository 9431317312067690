// The settings file: what is written comes back, and no file, however broken, stops a start; the
// store of the run's settings: each key reaches its setting, its followers and the file.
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
#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <vector>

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

std::string damping_text(const model::DampingSeconds& damping);

std::string describe(const Settings& s) {
  return std::string("night ") + (s.night ? "on" : "off") + ", full screen " +
         (s.full_screen ? "on" : "off") + ", depth " +
         std::to_string(static_cast<int>(s.units.depth)) + ", speed " +
         std::to_string(static_cast<int>(s.units.speed)) + ", temperature " +
         std::to_string(static_cast<int>(s.units.temperature)) + ", alarm " +
         (s.alarm.armed ? "armed" : "off") + " below " + std::to_string(s.alarm.limit_metres) +
         " m, wrong checksums " + (s.accept_wrong_checksums ? "accepted" : "dropped") +
         ", every sentence " + (s.every_sentence ? "read" : "not read") +
         ", lone LF on the serial port " + (s.serial_lf_line_ends ? "ends lines" : "no line end") +
         ", watch aids " + (s.watch_aids ? "on" : "off") + ", share '" + s.share.toStdString() +
         "', compute true wind " + (s.derived.compute_true_wind ? "on" : "off") + ", transducer " +
         std::to_string(s.derived.transducer_below_waterline) + " m below the waterline, keel " +
         std::to_string(s.derived.keel_below_transducer) + " m below it, damping " +
         damping_text(s.derived.damping) + ", sources held off " +
         std::to_string(s.source_hold_off_seconds) + " s, more sources '" +
         s.more_sources.join(QLatin1Char(' ')).toStdString() + "', " +
         std::to_string(s.pages.size()) + " pages";
}

std::string damping_text(const model::DampingSeconds& damping) {
  std::string text;
  for (const quantity::Row& row : quantity::rows) {
    if (damping.of(row.key) > 0) {
      text += std::string(row.word) + ' ' + std::to_string(damping.of(row.key)) + " s ";
    }
  }
  return text.empty() ? "none" : text;
}

model::DampingSeconds damping_of(std::initializer_list<std::pair<quantity::Key, double>> pairs) {
  model::DampingSeconds damping;
  for (const auto& [key, seconds] : pairs) damping.seconds[static_cast<std::size_t>(key)] = seconds;
  return damping;
}

// The warnings Qt is given while one of these lives: what standard error shows of the store.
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
      {.night = true,
       .units = {DepthUnit::feet, SpeedUnit::kilometres_per_hour, TemperatureUnit::fahrenheit},
       .alarm = {.armed = true, .limit_metres = 1.8288}},
      {.full_screen = true,
       .units = {DepthUnit::fathoms, SpeedUnit::metres_per_second, TemperatureUnit::celsius},
       .alarm = {.limit_metres = 5.4864}},
      {.night = true,
       .full_screen = true,
       .units = {DepthUnit::metres, SpeedUnit::knots, TemperatureUnit::as_sent},
       .alarm = {.armed = true, .limit_metres = 0.1}},
      {.accept_wrong_checksums = true},
      {.every_sentence = true},
      {.serial_lf_line_ends = true},
      {.accept_wrong_checksums = true, .alarm = {.armed = true, .limit_metres = 3.0}},
      {.watch_aids = true},
      {.share = "127.0.0.1:10110"},
      {.share = "[::1]:2000"},
      {.derived = {.compute_true_wind = true,
                   .transducer_below_waterline = 0.45,
                   .keel_below_transducer = 1.6,
                   .damping = damping_of(
                       {{quantity::Key::apparent_wind_angle, 3}, {quantity::Key::depth, 2.5}})}},
      {.derived = {.keel_below_transducer = 0.8}},
      {.source_hold_off_seconds = 12.5},
      {.source_hold_off_seconds = 0.5},
      {.more_sources = {"udp://:10110"}},
      {.source_hold_off_seconds = 3, .more_sources = {"2", "tcp://192.168.1.10:10110", "17"}},
      {.pages = {{"Depth", {"environment.depth.belowTransducer"}}}},
      // A comma and an & in a title, an empty place, and a name this Pelorix does not know: the
      // file keeps what the user chose, whether or not it can be shown.
      {.night = true,
       .pages = {{"Wind, true & apparent",
                  {"environment.wind.angleApparent", "", "environment.wind.angleTrueWater:dial",
                   "environment.wind.speedApparent"}},
                 {"", {"navigation.speedOverGround", "navigation.courseOverGroundTrue"}}}},
  };
  for (const Settings& written : cases) {
    ASSERT_EQ(save_settings(file, written).toStdString(), "");
    const LoadedSettings loaded = load_settings(file);
    EXPECT_EQ(loaded.settings, written) << describe(written);
    EXPECT_TRUE(loaded.may_write);
  }
}

TEST_F(SettingsFile, IsAnIniFileAUserCanRead) {
  const Settings written{
      .night = true,
      .units = {DepthUnit::fathoms, SpeedUnit::kilometres_per_hour, TemperatureUnit::fahrenheit},
      .alarm = {.armed = true, .limit_metres = 2.5},
      .derived = {.keel_below_transducer = 1.25,
                  .damping = damping_of(
                      {{quantity::Key::apparent_wind_angle, 3}, {quantity::Key::depth, 2.5}})}};
  ASSERT_EQ(save_settings(file, written).toStdString(), "");
  const QByteArray text = read_all(file);
  for (const char* line : {"version=1",
                           "[display]",
                           "night=true",
                           "full_screen=false",
                           "watch_aids=false",
                           "[units]",
                           "depth=fathoms",
                           "speed=km_h",
                           "temperature=fahrenheit",
                           "[alarm]",
                           "armed=true",
                           "limit_metres=2.5",
                           "[input]",
                           "accept_wrong_checksums=false",
                           "[wind]",
                           "compute_true_wind=false",
                           "[depth]",
                           "transducer_below_waterline=0",
                           "keel_below_transducer=1.25",
                           "[damping]",
                           "seconds=depth:2.5 apparent_wind_angle:3",
                           "[sources]",
                           "hold_off_seconds=5"}) {
    EXPECT_TRUE(text.contains(line)) << line << " missing from:\n" << text.toStdString();
  }
  EXPECT_FALSE(text.contains("port")) << "the port is not kept";
  EXPECT_FALSE(text.contains("pages")) << "the default pages are not spelt out";
}

TEST_F(SettingsFile, KeepsPagesAsAnArrayOfTitlesAndNames) {
  const Settings written{.pages = {{"Passage", {"navigation.speedOverGround", ""}},
                                   {"Depth", {"environment.depth.belowTransducer"}}}};
  ASSERT_EQ(save_settings(file, written).toStdString(), "");
  const QByteArray text = read_all(file);
  for (const char* line :
       {"[pages]", "size=2", "1\\title=Passage", "1\\instruments=\"navigation.speedOverGround,\"",
        "2\\title=Depth", "2\\instruments=environment.depth.belowTransducer"}) {
    EXPECT_TRUE(text.contains(line)) << line << " missing from:\n" << text.toStdString();
  }
}

// As a user types pages into the file (tests/data/settings/pages-by-hand.ini).
TEST(SettingsFiles, ReadsPagesWrittenByHand) {
  const LoadedSettings loaded =
      load_settings(QStringLiteral(PELORIX_TEST_DATA "/settings/pages-by-hand.ini"));
  const LayoutWords expected = {
      {"Passage",
       {"environment.depth.belowTransducer", "navigation.speedOverGround", "",
        "navigation.courseOverGroundTrue"}},
      {"Wind, apparent", {"environment.wind.angleApparent", "environment.wind.speedApparent"}},
      {"Spare", {"environment.outside.barometer"}},
  };
  EXPECT_EQ(loaded.settings.pages, expected);
  EXPECT_TRUE(loaded.settings.night);
}

struct BrokenFile {
  const char* legend;
  QByteArray content;
  Settings expected;
  bool may_write = true;
  // What the reason for a broken list of pages says; empty: the file gives no reason.
  const char* pages_broken_because = "";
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
  const QString because = QString::fromUtf8(GetParam().pages_broken_because);
  if (because.isEmpty()) {
    EXPECT_EQ(loaded.broken_pages, QString());
  } else {
    EXPECT_TRUE(loaded.broken_pages.contains(because)) << loaded.broken_pages.toStdString();
    EXPECT_TRUE(loaded.broken_pages.contains(file)) << "names the file";
  }
}

const Settings defaults;
const Settings night_in_feet{.night = true, .units = {.depth = DepthUnit::feet}};
const Settings armed_at_3_metres{.alarm = {.armed = true, .limit_metres = 3.0}};
const Settings armed_at_the_default_limit{.alarm = {.armed = true}};
const Settings night_on{.night = true};
const Settings one_page_of_three_places{
    .pages = {{"Three", {"navigation.speedOverGround", "", "environment.depth.belowTransducer"}}}};

// A list of pages that cannot be read as pages gives the default pages; the rest of the file
// stays as it was.
QByteArray with_pages(const char* pages) {
  return QByteArray("[display]\nnight=true\n[pages]\n") + pages;
}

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
                   "[input]\naccept_wrong_checksums=1\n"
                   "[network]\nshare=boat.local:10110\n",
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
                   "[alarm]\narmed=true\nlimit_metres=-3\n", armed_at_the_default_limit},
        BrokenFile{"a limit that is no number", "[alarm]\narmed=false\nlimit_metres=shallow\n",
                   defaults},
        // Armed at 0 m the alarm would read armed and never sound: no depth is below the surface.
        BrokenFile{"a limit of 0 m falls back, the armed flag stays",
                   "[alarm]\narmed=true\nlimit_metres=0\n", armed_at_the_default_limit},
        BrokenFile{"a limit beyond any sounder's shoal range", "[alarm]\nlimit_metres=1e9\n",
                   defaults},
        BrokenFile{"offsets that no hull has: not set",
                   "[depth]\ntransducer_below_waterline=-0.5\nkeel_below_transducer=150\n",
                   defaults},
        BrokenFile{
            "damping: pairs misspelt or out of range are left out, the others stand",
            "[damping]\nseconds=apparent_wind_angle:3 warp:2 depth:-1 depth:x "
            "speed_over_ground:601 latitude:4 course_over_ground 5 "
            "apparent_wind_speed:1.5\n",
            {.derived = {.damping = damping_of({{quantity::Key::apparent_wind_angle, 3},
                                                {quantity::Key::apparent_wind_speed, 1.5}})}}},
        BrokenFile{"a hold-off too short to tell silence from a slow source",
                   "[sources]\nhold_off_seconds=0.1\n", defaults},
        BrokenFile{"a hold-off beyond ten minutes falls back, the rest stands",
                   "[sources]\nhold_off_seconds=601\n[display]\nnight=true\n", night_on},
        BrokenFile{"a hold-off that is no number", "[sources]\nhold_off_seconds=five\n", defaults},
        BrokenFile{"sources that are no port and no address are left out, the others stand",
                   "[sources]\nmore=0 2 COM3 udp://:10110 32768 -4 ttyUSB0  07 8\n",
                   {.more_sources = {"2", "udp://:10110", "8"}}},
        BrokenFile{"pages without a size",
                   with_pages("1\\title=A\n1\\instruments=navigation.speedOverGround\n"), night_on,
                   true, "size line is missing"},
        BrokenFile{"pages whose size is no number",
                   with_pages("size=two\n1\\title=A\n1\\instruments=navigation.speedOverGround\n"),
                   night_on, true, "no number"},
        BrokenFile{"no pages at all", with_pages("size=0\n"), night_on, true, "size is 0"},
        BrokenFile{"more pages than a face holds", with_pages("size=21\n"), night_on, true,
                   "size is 21, and a face holds 1 to 20 pages"},
        BrokenFile{"a page the size counts but the file lacks",
                   with_pages("size=2\n1\\title=A\n1\\instruments=navigation.speedOverGround\n"),
                   night_on, true, "page 2 of 2 has no instruments line"},
        BrokenFile{"a page with more than six places",
                   with_pages("size=1\n1\\title=A\n1\\instruments=a,b,c,d,e,f,g\n"), night_on, true,
                   "page 1 (A) names 7 instruments, and a page holds 1 to 6"},
        BrokenFile{
            "three names are a page of three places, read as written",
            "[pages]\nsize=1\n1\\title=Three\n"
            "1\\instruments=navigation.speedOverGround, ,environment.depth.belowTransducer\n",
            one_page_of_three_places}));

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

// Settings files as older versions of Pelorix wrote them (tests/data/README.md), with what their
// users had chosen.
struct OldFile {
  const char* name;
  Settings chosen;
};

void PrintTo(const OldFile& old, std::ostream* os) {
  *os << old.name;
}

class OlderSettingsFile : public ::testing::TestWithParam<OldFile> {};

TEST_P(OlderSettingsFile, ReadsAsItsUserLeftItAndKeepsThatWhenWrittenAgain) {
  QTemporaryDir dir;
  const QString file = dir.path() + QStringLiteral("/pelorix.ini");
  ASSERT_TRUE(QFile::copy(QStringLiteral(PELORIX_TEST_DATA "/settings/") + GetParam().name, file));
  const LoadedSettings loaded = load_settings(file);
  EXPECT_EQ(loaded.settings, GetParam().chosen) << describe(loaded.settings);
  EXPECT_TRUE(loaded.may_write);

  SettingsStore store(file);
  store.set(SettingKey::watch_aids, true);
  Settings expected = GetParam().chosen;
  expected.watch_aids = true;
  EXPECT_EQ(load_settings(file).settings, expected) << describe(load_settings(file).settings);
  EXPECT_TRUE(read_all(file).contains("version=" + QByteArray::number(settings_version)));
}

INSTANTIATE_TEST_SUITE_P(
    Files, OlderSettingsFile,
    ::testing::Values(OldFile{"first-b9fce8e.ini",
                              {.night = true,
                               .full_screen = true,
                               .units = {DepthUnit::fathoms, SpeedUnit::kilometres_per_hour,
                                         TemperatureUnit::fahrenheit}}},
                      OldFile{"checksums-92c6f62.ini",
                              {.night = true,
                               .units = {DepthUnit::feet, SpeedUnit::metres_per_second,
                                         TemperatureUnit::celsius},
                               .accept_wrong_checksums = true}},
                      OldFile{"alarm-140a1b9.ini",
                              {.full_screen = true,
                               .units = {.depth = DepthUnit::metres},
                               .accept_wrong_checksums = true,
                               .alarm = {.armed = true, .limit_metres = 6 * 0.3048}}}));

// Each key reaches its own setting and only it, tells who follows it, and is kept in the file.
struct KeyCase {
  SettingKey key;
  SettingValue value;
  Settings expected;
};

const KeyCase key_cases[] = {
    {SettingKey::night, true, {.night = true}},
    {SettingKey::full_screen, true, {.full_screen = true}},
    {SettingKey::watch_aids, true, {.watch_aids = true}},
    {SettingKey::depth_unit, DepthUnit::fathoms, {.units = {.depth = DepthUnit::fathoms}}},
    {SettingKey::speed_unit,
     SpeedUnit::metres_per_second,
     {.units = {.speed = SpeedUnit::metres_per_second}}},
    {SettingKey::temperature_unit,
     TemperatureUnit::fahrenheit,
     {.units = {.temperature = TemperatureUnit::fahrenheit}}},
    {SettingKey::accept_wrong_checksums, true, {.accept_wrong_checksums = true}},
    {SettingKey::every_sentence, true, {.every_sentence = true}},
    {SettingKey::serial_lf_line_ends, true, {.serial_lf_line_ends = true}},
    {SettingKey::alarm_armed, true, {.alarm = {.armed = true}}},
    {SettingKey::alarm_limit_metres, 4.5, {.alarm = {.limit_metres = 4.5}}},
    {SettingKey::share, QStringLiteral("127.0.0.1:10110"), {.share = "127.0.0.1:10110"}},
    {SettingKey::compute_true_wind, true, {.derived = {.compute_true_wind = true}}},
    {SettingKey::transducer_below_waterline, 0.5, {.derived = {.transducer_below_waterline = 0.5}}},
    {SettingKey::keel_below_transducer, 1.75, {.derived = {.keel_below_transducer = 1.75}}},
    {SettingKey::damping,
     damping_of({{quantity::Key::speed_over_ground, 4}}),
     {.derived = {.damping = damping_of({{quantity::Key::speed_over_ground, 4}})}}},
    {SettingKey::source_hold_off, 8.0, {.source_hold_off_seconds = 8}},
    {SettingKey::more_sources,
     QStringList{"udp://:10110", "3"},
     {.more_sources = {"udp://:10110", "3"}}},
    {SettingKey::pages,
     LayoutWords{{"Log", {"navigation.speedOverGround"}}},
     {.pages = {{"Log", {"navigation.speedOverGround"}}}}},
};

// A store on a file of its own, with the keys it said changed and the times it wrote the file.
struct ListenedStore {
  QTemporaryDir dir;
  QString file = dir.path() + QStringLiteral("/pelorix.ini");
  SettingsStore store{file};
  std::vector<SettingKey> heard;
  int writes = 0;

  ListenedStore() {
    QObject::connect(&store, &SettingsStore::changed,
                     [this](SettingKey key) { heard.push_back(key); });
    QObject::connect(&store, &SettingsStore::written, [this] { ++writes; });
  }
};

TEST(SettingsStore, EachKeyChangesItsOwnSettingAndTheFileKeepsIt) {
  for (std::size_t k = 0; k < setting_key_count; ++k) {
    const auto key = static_cast<SettingKey>(k);
    EXPECT_TRUE(std::any_of(std::begin(key_cases), std::end(key_cases),
                            [key](const KeyCase& c) { return c.key == key; }))
        << "no case for key " << k;
  }
  for (const KeyCase& c : key_cases) {
    ListenedStore on_file;
    on_file.store.set(c.key, c.value);
    on_file.store.set(c.key, c.value);  // the same again: no change to tell
    EXPECT_EQ(on_file.store.values(), c.expected) << describe(on_file.store.values());
    EXPECT_EQ(on_file.heard, std::vector<SettingKey>{c.key}) << describe(c.expected);
    EXPECT_EQ(load_settings(on_file.file).settings, c.expected)
        << describe(load_settings(on_file.file).settings);
  }
}

TEST(SettingsStore, AFollowerAppliesAtOnceAndAtEachChangeOfItsKeysWhileItLives) {
  SettingsStore store;
  std::vector<AlarmSetting> seen;
  auto follower = std::make_unique<QObject>();
  store.follow({SettingKey::alarm_armed, SettingKey::alarm_limit_metres}, follower.get(),
               [&] { seen.push_back(store.values().alarm); });
  store.set(SettingKey::night, true);
  store.set(SettingKey::alarm_limit_metres, 3.0);
  store.set(SettingKey::alarm_armed, true);
  follower.reset();
  store.set(SettingKey::alarm_armed, false);
  const std::vector<AlarmSetting> expected = {
      {}, {.limit_metres = 3.0}, {.armed = true, .limit_metres = 3.0}};
  EXPECT_EQ(seen, expected);
}

TEST(SettingsStore, WritesEachChangeOnTopOfWhatTheFileHeld) {
  QTemporaryDir dir;
  const QString file = dir.path() + QStringLiteral("/pelorix.ini");
  write_all(file, "[units]\ndepth=fathoms\n");
  SettingsStore store(file);
  EXPECT_EQ(store.values().units.depth, DepthUnit::fathoms);
  store.set(SettingKey::night, true);
  Settings expected{.night = true, .units = {.depth = DepthUnit::fathoms}};
  EXPECT_EQ(load_settings(file).settings, expected);
  store.set(SettingKey::depth_unit, DepthUnit::metres);
  store.set(SettingKey::speed_unit, SpeedUnit::metres_per_second);
  store.set(SettingKey::full_screen, true);
  store.set(SettingKey::alarm_limit_metres, 1.5);
  store.set(SettingKey::alarm_armed, true);
  expected = {.night = true,
              .full_screen = true,
              .units = {.depth = DepthUnit::metres, .speed = SpeedUnit::metres_per_second},
              .alarm = {.armed = true, .limit_metres = 1.5}};
  EXPECT_EQ(load_settings(file).settings, expected) << describe(load_settings(file).settings);
  EXPECT_EQ(store.values(), expected);
}

// The alarm armed at a new limit is one choice: followers hear each key in turn, the file is
// written once, and a later choice is written again.
TEST(SettingsStore, ChoicesMadeAsOneChangeInTurnAndAreWrittenOnce) {
  ListenedStore on_file;
  on_file.store.set({{SettingKey::alarm_limit_metres, 1.5}, {SettingKey::alarm_armed, true}});
  const std::vector<SettingKey> in_turn = {SettingKey::alarm_limit_metres, SettingKey::alarm_armed};
  EXPECT_EQ(on_file.heard, in_turn);
  EXPECT_EQ(on_file.writes, 1);
  EXPECT_EQ(load_settings(on_file.file).settings.alarm,
            (AlarmSetting{.armed = true, .limit_metres = 1.5}));
  on_file.store.set(SettingKey::night, true);
  EXPECT_EQ(on_file.writes, 2);
  EXPECT_TRUE(load_settings(on_file.file).settings.night);
}

// A kiosk start (pelorix --night --fullscreen): the options hold for the run, the file keeps what
// it held, and what the user chooses is written on top of that.
TEST(SettingsStore, ACommandLineOptionChangesOnlyItsRun) {
  QTemporaryDir dir;
  const QString file = dir.path() + QStringLiteral("/pelorix.ini");
  ASSERT_EQ(save_settings(file, {.units = {.depth = DepthUnit::fathoms}}).toStdString(), "");
  const QByteArray before = read_all(file);
  SettingsStore store(file);
  store.set_for_run(SettingKey::night, true);
  store.set_for_run(SettingKey::full_screen, true);
  EXPECT_EQ(store.values(),
            (Settings{.night = true, .full_screen = true, .units = {.depth = DepthUnit::fathoms}}));
  EXPECT_EQ(read_all(file), before);
  store.set(SettingKey::speed_unit, SpeedUnit::kilometres_per_hour);
  EXPECT_EQ(
      load_settings(file).settings,
      (Settings{.units = {.depth = DepthUnit::fathoms, .speed = SpeedUnit::kilometres_per_hour}}));
  store.set(SettingKey::night, false);  // by the user: night off
  store.set(SettingKey::night, true);   // and on again
  EXPECT_EQ(
      load_settings(file).settings,
      (Settings{.night = true,
                .units = {.depth = DepthUnit::fathoms, .speed = SpeedUnit::kilometres_per_hour}}));
  EXPECT_TRUE(store.values().full_screen);
}

TEST(SettingsStore, NeverOverwritesAFileFromANewerPelorix) {
  QTemporaryDir dir;
  const QString file = dir.path() + QStringLiteral("/pelorix.ini");
  const QByteArray newer = "version=7\n[display]\nnight=true\n[future]\nalarms=on\n";
  write_all(file, newer);
  SettingsStore store(file);
  EXPECT_EQ(store.values(), defaults);
  store.set(SettingKey::night, false);
  store.set(SettingKey::depth_unit, DepthUnit::feet);
  EXPECT_EQ(read_all(file), newer);
}

TEST(SettingsStore, ReplacesANonsenseFileWithAGoodOne) {
  QTemporaryDir dir;
  const QString file = dir.path() + QStringLiteral("/pelorix.ini");
  write_all(file, "\x01\x02 nonsense ]]]\n");
  SettingsStore store(file);
  store.set(SettingKey::night, true);
  EXPECT_EQ(load_settings(file).settings, (Settings{.night = true}));
}

TEST(SettingsStore, AFileThatCannotBeWrittenCostsNothingButTheChoice) {
  QTemporaryDir dir;
  // The settings folder's place is taken by a file: nothing can be written below it.
  write_all(dir.path() + QStringLiteral("/pelorix"), "a file, not a folder");
  const QString file = dir.path() + QStringLiteral("/pelorix/pelorix.ini");
  EXPECT_NE(save_settings(file, defaults).toStdString(), "");
  Warnings warnings;
  SettingsStore store(file);
  QStringList told;
  QObject::connect(&store, &SettingsStore::unkept_found,
                   [&told](const QString& why) { told << why; });
  store.set(SettingKey::night, true);
  store.set(SettingKey::full_screen, true);
  EXPECT_TRUE(store.values().night);
  EXPECT_EQ(load_settings(file).settings, defaults);
  EXPECT_NE(store.unkept().toStdString(), "");
  EXPECT_EQ(told, QStringList{store.unkept()}) << "told at the first change";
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
TEST_P(NotARegularFile, IsNeverWrittenAndTheStoreSaysSoOnce) {
  QTemporaryDir dir;
  QTemporaryDir elsewhere;
  const QString file = dir.path() + QStringLiteral("/pelorix.ini");
  const std::string why_not = GetParam().make(file, elsewhere.path());
  if (!why_not.empty()) GTEST_SKIP() << why_not;
  const std::string before = what_stands_at(file);
  const std::string elsewhere_before = listing(elsewhere.path());

  Warnings warnings;
  SettingsStore store(file);
  // Known at once, before any change: nobody who listens from now on hears it again.
  const QString known_at_once = store.unkept();
  int told_again = 0;
  QObject::connect(&store, &SettingsStore::unkept_found, [&told_again] { ++told_again; });
  store.set(SettingKey::night, true);
  store.set(SettingKey::temperature_unit, TemperatureUnit::celsius);
  EXPECT_NE(save_settings(file, store.values()).toStdString(), "");

  EXPECT_EQ(what_stands_at(file), before);
  EXPECT_EQ(listing(elsewhere.path()), elsewhere_before) << "nothing is made where a link leads";
  EXPECT_TRUE(store.values().night) << "the choice holds for this run";
  EXPECT_TRUE(known_at_once.contains(QLatin1String(GetParam().reason_names)))
      << known_at_once.toStdString();
  EXPECT_EQ(store.unkept(), known_at_once);
  EXPECT_EQ(told_again, 0);
  ASSERT_EQ(warnings.texts.size(), 1) << warnings.texts.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(warnings.texts[0],
            QStringLiteral("pelorix: settings will not be kept: ") + known_at_once);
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
TEST(SettingsStore, WritesThroughALinkToARegularFileAndKeepsTheLink) {
  QTemporaryDir dir;
  QTemporaryDir dotfiles;
  const QString target = dotfiles.path() + QStringLiteral("/pelorix.ini");
  write_all(target, "[units]\ndepth=fathoms\n");
  const QString file = dir.path() + QStringLiteral("/pelorix.ini");
  ASSERT_TRUE(QFile::link(target, file));
  Warnings warnings;
  SettingsStore store(file);
  EXPECT_EQ(store.values().units.depth, DepthUnit::fathoms);
  store.set(SettingKey::night, true);
  EXPECT_EQ(QFile::symLinkTarget(file), target);
  const Settings expected{.night = true, .units = {.depth = DepthUnit::fathoms}};
  EXPECT_EQ(load_settings(target).settings, expected) << describe(load_settings(target).settings);
  EXPECT_EQ(store.unkept().toStdString(), "");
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

TEST(SettingsStore, WithoutAFileKeepsNothing) {
  QTemporaryDir dir;
  const QString home = dir.path();
  const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home));
  const std::string before = listing(home);
  Warnings warnings;
  SettingsStore store;
  store.set(SettingKey::night, true);
  EXPECT_TRUE(store.values().night);
  EXPECT_EQ(listing(home), before);
  EXPECT_EQ(store.unkept().toStdString(), "");
  EXPECT_TRUE(warnings.texts.isEmpty()) << warnings.texts.join(QLatin1Char('\n')).toStdString();
  if (saved.isNull()) {
    qunsetenv("XDG_CONFIG_HOME");
  } else {
    qputenv("XDG_CONFIG_HOME", saved);
  }
}

}  // namespace
