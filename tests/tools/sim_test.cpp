// pelorix-sim against Pelorix and against its own trace: checksums, sentence fields and decoded
// values against the boat's own state, pacing, replay, its link's lifetime, and what it refuses.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "display/form1.h"
#include "form_probe.h"
#include "nmea/line_framer.h"
#include "nmea/sentence_stream.h"
#include "program_run.h"
#include "sim_trace.h"

using namespace pelorix;
using namespace pelorix::test;

namespace {

// How a finished run of the simulator ended.
struct Finished {
  bool in_time = false;
  int exit_code = -1;
  QByteArray out;
  QByteArray err;
};

// The simulator with a private XDG_CONFIG_HOME (and HOME), so that it and the window share a
// temporary ports folder and nothing reaches the user's own.
struct SimRig : ProgramRun {
  QProcess& sim = process;
  QString ports() const { return config_path() + QStringLiteral("/pelorix/ports"); }
  QString link(int n = 1) const { return ports() + QStringLiteral("/com%1").arg(n); }
  // What the simulator left in the config folder.
  QStringList created() const {
    return QDir(config_path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
  }

  void start(const QStringList& arguments) {
    QProcessEnvironment env = program_environment(config_path());
    env.insert(QStringLiteral("HOME"), config_path());
    ProgramRun::start(QStringLiteral(PELORIX_SIM), arguments, env);
    QVERIFY(sim.waitForStarted());
  }
  // Runs to the end; a run that is not done in time is killed and reported as such.
  Finished run(const QStringList& arguments, int timeout_ms = 30000) {
    start(arguments);
    Finished f;
    f.in_time = sim.waitForFinished(timeout_ms);
    if (!f.in_time) {
      sim.kill();
      sim.waitForFinished();
    }
    f.exit_code = sim.exitStatus() == QProcess::NormalExit ? sim.exitCode() : -1;
    f.out = sim.readAllStandardOutput();
    f.err = sim.readAllStandardError();
    return f;
  }
};

// A file the test makes, outside the simulator's config folder.
struct Files {
  QTemporaryDir dir;
  QString write(const QString& name, const QByteArray& bytes) const {
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
  }
};

bool checksum_ok(std::string_view line) {
  const auto star = line.rfind('*');
  if (line.empty() || line[0] != '$' || star == std::string_view::npos || star + 3 != line.size()) {
    return false;
  }
  unsigned sum = 0;
  for (char c : line.substr(1, star - 1)) sum ^= static_cast<unsigned char>(c);
  unsigned stated = 0;
  const auto hex = line.substr(star + 1);
  const auto result = std::from_chars(hex.data(), hex.data() + hex.size(), stated, 16);
  return result.ec == std::errc() && result.ptr == hex.data() + hex.size() && stated == sum;
}

using State = std::map<QString, double>;

// The boat's exact state when the last sentence of each type was sent, with "position" for the
// last of GLL, GGA, RMC and RMA and "course" for the last of RMC and RMA.
std::map<QString, State> last_states(const QString& trace_path) {
  std::map<QString, State> states;
  for (const SimTraceLine& line : read_sim_trace(trace_path)) {
    const QString type = QString::fromLatin1(line.sentence.mid(3, 3));
    states[type] = line.state;
    if (QStringList{"GLL", "GGA", "RMC", "RMA"}.contains(type)) states["position"] = line.state;
    if (QStringList{"RMC", "RMA"}.contains(type)) states["course"] = line.state;
  }
  return states;
}

// "48° 07.04' N" back to signed degrees.
double position_degrees(const QString& text) {
  static const QRegularExpression shape(QStringLiteral("^(\\d+)° (\\d+\\.\\d+)' ([NSEW])$"));
  const auto m = shape.match(text);
  if (!m.hasMatch()) return 1e9;
  const double value = m.captured(1).toDouble() + m.captured(2).toDouble() / 60;
  return m.captured(3) == QStringLiteral("S") || m.captured(3) == QStringLiteral("W") ? -value
                                                                                      : value;
}

double leading_number(const QString& text) {
  static const QRegularExpression number(QStringLiteral("-?\\d+(\\.\\d+)?"));
  const auto m = number.match(text);
  return m.hasMatch() ? m.captured(0).toDouble() : 1e9;
}

// ---------------------------------------------------------------------------------------------
// A sentence's fields against the state its trace line gives.

using Fields = QList<QByteArray>;  // [0] the address, [1] the first field, as numbered in NMEA
using Quantity = std::function<double(const State&)>;
using Rule = std::function<bool(const Fields&, const State&)>;

Quantity of(const char* name, double factor = 1) {
  return [=](const State& s) { return s.at(QLatin1String(name)) * factor; };
}

double angle_between(double a, double b) {
  const double d = std::fmod(std::abs(a - b), 360);
  return std::min(d, 360 - d);
}

// A value printed with one decimal: within half a tenth (and the trace's own rounding).
Rule tenths(int field, Quantity q) {
  return [=](const Fields& f, const State& s) {
    bool ok = false;
    const double value = f.value(field).toDouble(&ok);
    return ok && std::abs(value - q(s)) <= 0.05 + 1e-5;
  };
}

Rule angle_tenths(int field, Quantity q) {
  return [=](const Fields& f, const State& s) {
    bool ok = false;
    const double value = f.value(field).toDouble(&ok);
    return ok && angle_between(value, q(s)) <= 0.05 + 1e-5;
  };
}

// ddmm.mmmm,N or dddmm.mmmm,E at `field` and `field + 1`, to a ten-thousandth of a minute.
Rule position(int field, int degree_digits, const char* name, char negative) {
  return [=](const Fields& f, const State& s) {
    const QByteArray text = f.value(field);
    const double magnitude =
        text.left(degree_digits).toDouble() + text.mid(degree_digits).toDouble() / 60;
    const double value = f.value(field + 1) == QByteArray(1, negative) ? -magnitude : magnitude;
    return text.size() == degree_digits + 7 &&
           angle_between(value, s.at(QLatin1String(name))) <= 0.00005 / 60 + 1e-8;
  };
}

// hhmmss.00 of a run that starts at 10:00:00.
Rule time_of_day(int field) {
  return [=](const Fields& f, const State& s) {
    const QByteArray t = f.value(field);
    const double seconds =
        t.left(2).toInt() * 3600 + t.mid(2, 2).toInt() * 60 + t.mid(4, 2).toInt() - 10 * 3600;
    return t.size() == 9 && seconds <= s.at("time") + 0.0005 && s.at("time") - 0.0005 < seconds + 1;
  };
}

Rule text(int field, const char* expected) {
  return [=](const Fields& f, const State&) { return f.value(field) == expected; };
}

// L for wind from port, R from starboard (either when the angle rounds to zero).
Rule wind_side(int field) {
  return [=](const Fields& f, const State& s) {
    const double awa = s.at("awa");
    if (std::abs(awa) < 0.05) return f.value(field) == "L" || f.value(field) == "R";
    return f.value(field) == (awa < 0 ? "L" : "R");
  };
}

constexpr double variation = 2.1;  // east, as the RMC's field 10 states it
constexpr double feet = 0.3048, fathom = 1.8288, knot_in_ms = 0.514444, knot_in_kmh = 1.852;

const std::map<QByteArray, std::vector<std::pair<const char*, Rule>>> field_rules = {
    {"GPRMC",
     {{"1 time", time_of_day(1)},
      {"2 status", text(2, "A")},
      {"3-4 latitude", position(3, 2, "lat", 'S')},
      {"5-6 longitude", position(5, 3, "lon", 'W')},
      {"7 speed over ground", tenths(7, of("sog"))},
      {"8 course over ground", angle_tenths(8, of("cog"))},
      {"10 variation", text(10, "2.1")}}},
    {"GPRMA",
     {{"1 status", text(1, "A")},
      {"2-3 latitude", position(2, 2, "lat", 'S')},
      {"4-5 longitude", position(4, 3, "lon", 'W')},
      {"8 speed over ground", tenths(8, of("sog"))},
      {"9 course over ground", angle_tenths(9, of("cog"))}}},
    {"GPGLL",
     {{"1-2 latitude", position(1, 2, "lat", 'S')},
      {"3-4 longitude", position(3, 3, "lon", 'W')},
      {"5 time", time_of_day(5)},
      {"6 status", text(6, "A")}}},
    {"GPGGA",
     {{"1 time", time_of_day(1)},
      {"2-3 latitude", position(2, 2, "lat", 'S')},
      {"4-5 longitude", position(4, 3, "lon", 'W')},
      {"6 quality: a fix", text(6, "1")}}},
    {"SDDBT",
     {{"1 depth in feet", tenths(1, of("depth", 1 / feet))},
      {"3 depth in metres", tenths(3, of("depth"))},
      {"5 depth in fathoms", tenths(5, of("depth", 1 / fathom))}}},
    {"IIMTW", {{"1 water temperature", tenths(1, of("temp"))}}},
    {"IIVWR",
     {{"1 apparent wind angle", tenths(1, [](const State& s) { return std::abs(s.at("awa")); })},
      {"2 side", wind_side(2)},
      {"3 knots", tenths(3, of("aws"))},
      {"5 m/s", tenths(5, of("aws", knot_in_ms))},
      {"7 km/h", tenths(7, of("aws", knot_in_kmh))}}},
    {"IIMWV",
     {{"1 angle from the bow", angle_tenths(1, of("awa"))},
      {"2 relative", text(2, "R")},
      {"3 speed", tenths(3, of("aws"))}}},
    {"GPVTG",
     {{"1 course true", angle_tenths(1, of("cog"))},
      {"3 course magnetic",
       angle_tenths(3, [](const State& s) { return s.at("cog") - variation; })},
      {"5 knots", tenths(5, of("sog"))},
      {"7 km/h", tenths(7, of("sog", knot_in_kmh))}}},
    {"IIHDG", {{"1 heading", angle_tenths(1, of("hdg"))}}},
    {"IIVHW", {{"3 heading magnetic", angle_tenths(3, of("hdg"))}}},
};

// The sentences and the bytes of a run's standard output, one per CR LF line.
QList<QByteArray> crlf_lines(const QByteArray& out) {
  QList<QByteArray> lines = out.split('\n');
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  for (QByteArray& line : lines) {
    if (line.endsWith('\r')) line.chop(1);
  }
  return lines;
}

termios line_settings(int fd) {
  termios t{};
  tcgetattr(fd, &t);
  return t;
}

int line_speed(int fd) {
  const termios t = line_settings(fd);
  return static_cast<int>(cfgetospeed(&t));
}

// A pseudo-terminal pair that stands in for a serial device given with --device.
struct NullModem {
  int master = -1;
  int slave = -1;
  QString path;
  NullModem() {
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
    path = QString::fromLocal8Bit(name);
    termios t = line_settings(slave);
    cfsetospeed(&t, B1200);
    cfsetispeed(&t, B1200);
    tcsetattr(slave, TCSANOW, &t);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  }
  ~NullModem() {
    ::close(slave);
    ::close(master);
  }
};

}  // namespace

class SimTest : public QObject {
  Q_OBJECT

 private slots:
  void every_line_carries_a_correct_checksum() {
    SimRig rig;
    const Finished run = rig.run({"--stdout", "--fast", "--count", "3000", "--seed", "11",
                                  "--start", "-0.01,179.99", "--course", "135", "--speed", "30"});
    QCOMPARE(run.exit_code, 0);
    nmea::LineFramer framer;
    framer.append(std::string_view(run.out.constData(), static_cast<std::size_t>(run.out.size())));
    int lines = 0;
    std::map<std::string, int> types;
    for (; framer.has_line(); framer.consume_line(), ++lines) {
      QVERIFY2(checksum_ok(framer.first_line()), std::string(framer.first_line()).c_str());
      ++types[std::string(framer.first_line().substr(3, 3))];
    }
    QCOMPARE(lines, 3000);
    QVERIFY(framer.contents().empty());  // every line ends in CR LF
    for (const char* type :
         {"GLL", "GGA", "RMC", "RMA", "DBT", "MTW", "VWR", "MWV", "VTG", "HDG", "VHW"}) {
      QVERIFY2(types[type] > 0, type);
    }
  }

  // Every sentence the simulator sends gives Pelorix values (reading every sentence, as pages a
  // user arranges do): its help names each and calls none of them ignored.
  void its_help_names_what_it_sends_and_calls_none_of_it_ignored() {
    SimRig rig;
    const Finished run = rig.run({"--stdout", "--fast", "--count", "200", "--seed", "3"});
    QCOMPARE(run.exit_code, 0);
    nmea::SentenceStream stream;
    stream.set_face_sources(nmea::FaceSources::every_sentence);
    std::map<QString, bool> gave_values;
    stream.feed(std::string_view(run.out.constData(), static_cast<std::size_t>(run.out.size())),
                [&](const nmea::Received& received) {
                  const QString type = QString::fromLatin1(received.line.substr(3, 3));
                  gave_values[type] = gave_values[type] || !received.readings.empty();
                  return true;
                });
    QCOMPARE(gave_values.size(), std::size_t{11});
    SimRig help_rig;
    const QString help = QString::fromUtf8(help_rig.run({"--help"}).out);
    for (const auto& [type, values] : gave_values) {
      QVERIFY2(values, qPrintable(type));
      QVERIFY2(help.contains(type), qPrintable(type));
    }
    QVERIFY2(!help.contains(QStringLiteral("ignore")),
             qPrintable(help.section(QLatin1Char('\n'), 0, 4)));
  }

  // Every field of every sentence against the state the trace gives for it, so that a speed in
  // the course's place, a wrong hemisphere or a unit mixed up shows. Started near 0°, 180° so
  // that all four hemispheres occur; with seed 1 the wind also comes round to port.
  void each_field_says_what_the_trace_says() {
    SimRig rig;
    const QString trace = rig.config_path() + QStringLiteral("/trace.txt");
    const Finished run =
        rig.run({"--stdout", "--fast", "--count", "3000", "--seed", "1", "--start", "0.005,179.995",
                 "--course", "135", "--speed", "40", "--trace", trace});
    QCOMPARE(run.exit_code, 0);
    const std::vector<SimTraceLine> traced = read_sim_trace(trace);
    const QList<QByteArray> sent = crlf_lines(run.out);
    QCOMPARE(traced.size(), static_cast<std::size_t>(sent.size()));
    std::map<QByteArray, int> checked;
    std::set<QByteArray> hemispheres_and_sides;
    for (std::size_t i = 0; i < traced.size(); ++i) {
      const QByteArray& sentence = traced[i].sentence;
      QCOMPARE(sentence, sent[static_cast<qsizetype>(i)]);  // the trace is of what was sent
      const Fields fields = sentence.mid(1, sentence.indexOf('*') - 1).split(',');
      const auto rules = field_rules.find(fields[0]);
      QVERIFY2(rules != field_rules.end(), sentence.constData());
      for (const auto& [legend, holds] : rules->second) {
        QVERIFY2(holds(fields, traced[i].state),
                 qPrintable(QStringLiteral("%1: %2").arg(legend, QString::fromLatin1(sentence))));
      }
      ++checked[fields[0]];
      if (fields[0] == "GPGLL") hemispheres_and_sides.insert({fields[2], fields[4]});
      if (fields[0] == "IIVWR") hemispheres_and_sides.insert(fields[2]);
    }
    QCOMPARE(checked.size(), field_rules.size());
    QVERIFY(hemispheres_and_sides == (std::set<QByteArray>{"N", "S", "E", "W", "L", "R"}));
  }

  void faults_come_as_asked() {
    const auto run = [](const QStringList& options) {
      SimRig rig;
      return rig.run(QStringList{"--stdout", "--fast", "--count", "2000", "--seed", "5"} + options)
          .out;
    };
    // Without a fix, every position sentence has empty position fields.
    for (const QByteArray& line : run({"--no-fix"}).split('\n')) {
      if (line.startsWith("$GPGLL")) QVERIFY2(line.startsWith("$GPGLL,,,,,"), line.constData());
    }
    // A dropout silences one type for a while: depth first, for 5 s of line time (2400 bytes at
    // 4800 baud), while the others go on.
    const QByteArray dropped = run({"--dropout", "5"});
    const qsizetype gap_start = dropped.indexOf("$SDDBT", 2400);
    qsizetype longest_gap = 0;
    for (qsizetype at = 0, next; (next = dropped.indexOf("$SDDBT", at + 1)) > 0; at = next) {
      longest_gap = std::max(longest_gap, next - at);
    }
    QVERIFY(gap_start > 0);
    QVERIFY2(longest_gap >= 2000, qPrintable(QString::number(longest_gap)));
    // Noise breaks some sentences but leaves most of them whole.
    const QByteArray noisy = run({"--noise", "0.002"});
    nmea::LineFramer framer;
    framer.append(std::string_view(noisy.constData(), static_cast<std::size_t>(noisy.size())));
    int good = 0, bad = 0;
    for (; framer.has_line(); framer.consume_line())
      ++(checksum_ok(framer.first_line()) ? good : bad);
    QVERIFY(bad > 0);
    QVERIFY(good > 10 * bad);
  }

  // A real run at 4800 baud: a byte is 10 bits on the line (start, 8 data, stop), so 480 bytes a
  // second. Pacing keeps to deadlines from the start, so a run can only take longer than the
  // line would, never shorter; a busy machine adds start-up time, which the lower bound allows
  // for on a 5 s run. Counting 8 bits a byte (600 bytes/s) or 12 (400) cannot pass.
  void paces_the_bytes_at_ten_bits_a_byte() {
    SimRig rig;
    QElapsedTimer clock;
    clock.start();
    const Finished run = rig.run({"--stdout", "--count", "60", "--baud", "4800"});
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    QCOMPARE(run.exit_code, 0);
    const double ratio = (static_cast<double>(run.out.size()) / seconds) / 480.0;
    QVERIFY2(ratio >= 0.88 && ratio <= 1.02,
             qPrintable(QStringLiteral("%1 bytes in %2 s: %3 of 480 bytes/s")
                            .arg(run.out.size())
                            .arg(seconds)
                            .arg(ratio)));
  }

  // The boat moves with its own clock, the line time: how many sentences that time is cut into
  // must not change how far the depth wanders. A bottom that drifts like the model's (a few
  // tenths of a metre a minute) stays within 3 m of the start over a minute at any rate, and
  // still moves.
  void depth_moves_with_time_not_with_the_sentence_rate_data() {
    QTest::addColumn<QString>("baud");
    QTest::addColumn<QString>("seed");
    QTest::addColumn<QString>("count");  // enough sentences for a minute of line time
    QTest::newRow("4800 baud") << "4800"
                               << "1"
                               << "800";
    QTest::newRow("38400 baud") << "38400"
                                << "3"
                                << "6000";
    QTest::newRow("115200 baud") << "115200"
                                 << "1"
                                 << "18000";
    QTest::newRow("115200 baud, another seed") << "115200"
                                               << "2"
                                               << "18000";
  }
  void depth_moves_with_time_not_with_the_sentence_rate() {
    QFETCH(QString, baud);
    QFETCH(QString, seed);
    QFETCH(QString, count);
    SimRig rig;
    const QString trace = rig.config_path() + QStringLiteral("/trace.txt");
    const Finished run = rig.run(
        {"--stdout", "--fast", "--baud", baud, "--seed", seed, "--count", count, "--trace", trace});
    QCOMPARE(run.exit_code, 0);
    double low = 1e9, high = -1e9, last_time = 0;
    for (const SimTraceLine& line : read_sim_trace(trace)) {
      if (line.state.at("time") > 60) break;
      low = std::min(low, line.state.at("depth"));
      high = std::max(high, line.state.at("depth"));
      last_time = line.state.at("time");
    }
    QVERIFY2(last_time > 59, qPrintable(QString::number(last_time)));
    QVERIFY2(low > 12.3 - 3 && high < 12.3 + 3,
             qPrintable(QStringLiteral("depth from %1 to %2 m").arg(low).arg(high)));
    QVERIFY(high - low > 0.1);
  }

  void pelorix_shows_the_boat_as_the_simulator_knows_it_data() {
    QTest::addColumn<QStringList>("where");
    QTest::newRow("Baltic") << QStringList{};
    QTest::newRow("across the equator and the 180th meridian")
        << QStringList{"--start", "0.005,179.995", "--course", "135", "--speed", "40"};
  }
  void pelorix_shows_the_boat_as_the_simulator_knows_it() {
    QFETCH(QStringList, where);
    SimRig rig;
    const QString trace = rig.config_path() + QStringLiteral("/trace.txt");
    rig.start(
        QStringList{"--port", "1", "--fast", "--seed", "7", "--count", "1500", "--trace", trace} +
        where);
    QTRY_VERIFY(QFileInfo(rig.link()).isSymLink());
    Form1 form(PortMapping{rig.ports(), nullptr});
    form.start();
    QCOMPARE(panel_text(form, 1), QStringLiteral("COM 1"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.sim.state() == QProcess::NotRunning, 20000);
    QCOMPARE(rig.sim.exitCode(), 0);
    QTest::qWait(100);
    QVERIFY(pending_input(form).empty());

    auto states = last_states(trace);
    // The display rounds minutes to 0.01 (1/6000 degree), tenths to 0.05 and angles to 0.5.
    const double minute = 0.005 / 60 + 1e-7;
    const double lat_error =
        std::abs(position_degrees(value_text(form, "Text1", 4)) - states["position"]["lat"]);
    const double lon_error =
        std::abs(position_degrees(value_text(form, "Text2", 4)) - states["position"]["lon"]);
    QVERIFY2(lat_error <= minute, qPrintable(value_text(form, "Text1", 4)));
    QVERIFY2(lon_error <= minute, qPrintable(value_text(form, "Text2", 4)));
    if (!where.isEmpty()) {
      QVERIFY(value_text(form, "Text1", 4).endsWith(QLatin1String(" S")));
      QVERIFY(value_text(form, "Text2", 4).endsWith(QLatin1String(" W")));
    }
    QVERIFY(value_text(form, "Text1", 1).endsWith(QLatin1String(" Mtr.")));
    QVERIFY(std::abs(leading_number(value_text(form, "Text1", 1)) - states["DBT"]["depth"]) <= 0.1);
    const double awa = states["VWR"]["awa"];
    const QString angle_text = value_text(form, "Text1", 2);
    QVERIFY2(angle_text.startsWith(QLatin1String(">> ")) == (awa >= 0), qPrintable(angle_text));
    QVERIFY(std::abs(leading_number(angle_text.mid(angle_text.startsWith(">>") ? 3 : 0)) -
                     std::abs(awa)) <= 0.6);
    QVERIFY(std::abs(leading_number(value_text(form, "Text2", 2)) - states["VWR"]["aws"]) <= 0.1);
    QVERIFY(std::abs(leading_number(value_text(form, "Text2", 1)) - states["MTW"]["temp"]) <= 0.1);
    const QString course = value_text(form, "Text1", 3);
    const QString speed = value_text(form, "Text2", 3);
    QVERIFY2(course.endsWith(QStringLiteral("°")) &&
                 angle_between(leading_number(course), states["course"]["cog"]) <= 0.051,
             qPrintable(course));
    QVERIFY2(speed.endsWith(QLatin1String(" Kn")) &&
                 std::abs(leading_number(speed) - states["course"]["sog"]) <= 0.051,
             qPrintable(speed));
  }

  void replay_puts_exactly_the_files_bytes_on_the_port() {
    SimRig rig;
    const QString log = QStringLiteral(PELORIX_TEST_DATA "/handmade.log");
    rig.start({"--port", "1", "--replay", log, "--baud", "115200"});
    QTRY_VERIFY(QFileInfo(rig.link()).isSymLink());
    const int fd = ::open(QFile::encodeName(rig.link()).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    QByteArray received;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
          char buffer[4096];
          for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) received.append(buffer, n);
          return rig.sim.state() == QProcess::NotRunning;
        }(),
        10000);
    ::close(fd);
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(received, file.readAll());
    QVERIFY(!QFileInfo::exists(rig.link()) && !QFileInfo(rig.link()).isSymLink());
  }

  // A log saved with LF line ends, replayed onto the port, shows on Pelorix's serial port, which
  // takes CR LF alone: the simulator ends each line as the interface did.
  void a_replay_of_lf_lines_shows_on_the_serial_port() {
    SimRig rig;
    // Again and again, so that the port opens in time for a whole pass.
    rig.start({"--port", "1", "--loop", "--baud", "38400", "--replay",
               PELORIX_TEST_DATA "/handmade.lf.log"});
    QTRY_VERIFY(QFileInfo(rig.link()).isSymLink());
    Form1 form(PortMapping{rig.ports(), nullptr});
    form.start();
    QCOMPARE(panel_text(form, 1), QStringLiteral("COM 1"));
    QTRY_COMPARE(value_text(form, "Text2", 3), QStringLiteral("22.4 Kn"));
    QCOMPARE(value_text(form, "Text1", 1), QStringLiteral("3.7 Mtr."));
    QCOMPARE(value_text(form, "Text2", 1), QStringLiteral("18.5\u00B0 C"));
    QCOMPARE(value_text(form, "Text1", 2), QStringLiteral("045\u00B0 <<"));
  }

  void replay_sends_as_many_passes_as_asked_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("passes");
    QTest::newRow("one pass by default") << QStringList{} << 1;
    QTest::newRow("--count 3: three passes") << QStringList{"--count", "3"} << 3;
    QTest::newRow("--loop --count 2: two passes") << QStringList{"--loop", "--count", "2"} << 2;
  }
  void replay_sends_as_many_passes_as_asked() {
    QFETCH(QStringList, options);
    QFETCH(int, passes);
    Files files;
    const QByteArray log = "$IIMTW,14.5,C*15\r\n$SDDBT,40.3,f,12.3,M,6.7,F*00\r\n";
    SimRig rig;
    const Finished run =
        rig.run(QStringList{"--stdout", "--fast", "--replay", files.write("log", log)} + options);
    QCOMPARE(run.exit_code, 0);
    QCOMPARE(run.out, log.repeated(passes));
  }

  // Pelorix's serial port frames lines by CR LF: a line of the log that ends in LF alone goes out
  // ended in CR LF, as the interface sent it; a log of CR lines would show nothing, so the
  // simulator says so when it starts, and still sends the bytes as they are.
  void replays_lf_lines_in_cr_lf_and_warns_of_a_log_without_line_ends_data() {
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("warning");  // empty: none
    QTest::newRow("LF alone, as cat > log writes on Linux: no warning")
        << QByteArray("$IIMTW,14.5,C*15\n$IIMTW,14.6,C*16\n$IIMTW,14.7,C*17\n")
        << QByteArray("$IIMTW,14.5,C*15\r\n$IIMTW,14.6,C*16\r\n$IIMTW,14.7,C*17\r\n")
        << QByteArray();
    QTest::newRow("CR alone") << QByteArray("$IIMTW,14.5,C*15\r$IIMTW,14.6,C*16\r")
                              << QByteArray("$IIMTW,14.5,C*15\r$IIMTW,14.6,C*16\r")
                              << QByteArray("no CR LF or LF line ends (2 lines end in CR alone)");
    QTest::newRow("no line end at all")
        << QByteArray("$IIMTW,14.5,C*15") << QByteArray("$IIMTW,14.5,C*15")
        << QByteArray("no CR LF or LF line ends (0 lines end in CR alone)");
    QTest::newRow("CR LF and a stray LF: no warning")
        << QByteArray("$IIMTW,14.5,C*15\r\n$IIMTW,14.6,C*16\n\r\n")
        << QByteArray("$IIMTW,14.5,C*15\r\n$IIMTW,14.6,C*16\r\n\r\n") << QByteArray();
    // The simulator reads 64 KiB at a time: a line end across two reads is still one CR LF.
    QTest::newRow("the only CR LF across two reads: no warning")
        << QByteArray(65535, 'x') + "\r\n$IIMTW,14.6,C*16"
        << QByteArray(65535, 'x') + "\r\n$IIMTW,14.6,C*16" << QByteArray();
    QTest::newRow("a line longer than a read, LF alone") << QByteArray(3 * 65536 + 7, 'x') + "\n"
                                                         << QByteArray(3 * 65536 + 7, 'x') + "\r\n"
                                                         << QByteArray();
  }
  void replays_lf_lines_in_cr_lf_and_warns_of_a_log_without_line_ends() {
    QFETCH(QByteArray, log);
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, warning);
    Files files;
    SimRig rig;
    const Finished run =
        rig.run({"--stdout", "--fast", "--replay", files.write(QStringLiteral("log"), log)});
    QCOMPARE(run.exit_code, 0);
    QCOMPARE(run.out, sent);
    if (warning.isEmpty()) {
      QVERIFY2(run.err.isEmpty(), run.err.constData());
    } else {
      QVERIFY2(run.err.contains(warning) && run.err.contains(files.dir.filePath("log").toUtf8()),
               run.err.constData());
    }
  }

  // A request that cannot be carried out is refused with status 2 before anything is made: no
  // ports folder, no link, no trace, and no run that spins on an empty file.
  void refuses_a_replay_it_cannot_send_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("said");
    QTest::newRow("a directory") << QStringList{"--replay", "<files>/"} << QByteArray("directory");
    QTest::newRow("a missing file")
        << QStringList{"--replay", "<files>/nonexistent"} << QByteArray("No such file");
    QTest::newRow("an empty file")
        << QStringList{"--replay", "<files>/empty"} << QByteArray("empty");
    QTest::newRow("an empty file, looped")
        << QStringList{"--replay", "<files>/empty", "--loop"} << QByteArray("empty");
    // Read whole, /dev/zero grew until the memory ran out, and a pipe waited for a writer.
    QTest::newRow("a pipe") << QStringList{"--replay", "<files>/fifo"}
                            << QByteArray("it is a pipe, not a regular file");
    QTest::newRow("a character device")
        << QStringList{"--replay", "/dev/null"}
        << QByteArray("cannot replay /dev/null: it is a character device, not a regular file");
    QTest::newRow("--trace: a replay has no boat to trace")
        << QStringList{"--replay", "<files>/log", "--trace", "<config>/trace.txt"}
        << QByteArray("--trace");
    QTest::newRow("--dropout: a replay has no sentence types of its own")
        << QStringList{"--replay", "<files>/log", "--dropout", "5"} << QByteArray("--dropout");
  }
  void refuses_a_replay_it_cannot_send() {
    QFETCH(QStringList, options);
    QFETCH(QByteArray, said);
    Files files;
    files.write(QStringLiteral("empty"), {});
    files.write(QStringLiteral("log"), "$IIMTW,14.5,C*15\r\n");
    QCOMPARE(
        ::mkfifo(QFile::encodeName(files.dir.filePath(QStringLiteral("fifo"))).constData(), 0600),
        0);
    SimRig rig;
    options.replaceInStrings(QStringLiteral("<files>"), files.dir.path());
    options.replaceInStrings(QStringLiteral("<config>"), rig.config_path());
    const Finished run = rig.run(QStringList{"--port", "1"} + options, 5000);
    QVERIFY2(run.in_time, "still running");
    QCOMPARE(run.exit_code, 2);
    QVERIFY2(run.err.contains(said), run.err.constData());
    QCOMPARE(rig.created(), QStringList());
  }

  // The link goes however the run ends, so that no later pseudo-terminal that gets the same
  // number is taken for the simulator's.
  void stop_signals_remove_the_link_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP: the terminal that started it closed") << int(SIGHUP);
  }
  void stop_signals_remove_the_link() {
    QFETCH(int, signal);
    SimRig rig;
    rig.start({"--port", "3"});
    QTRY_VERIFY(QFileInfo(rig.link(3)).isSymLink());
    ::kill(static_cast<pid_t>(rig.sim.processId()), signal);
    QVERIFY(rig.sim.waitForFinished(5000));
    QCOMPARE(rig.sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(rig.sim.exitCode(), 0);
    QVERIFY(!QFileInfo(rig.link(3)).isSymLink());
  }

  void an_error_while_running_removes_the_link() {
    if (!QFileInfo::exists(QStringLiteral("/dev/full"))) QSKIP("no /dev/full here");
    SimRig rig;
    const Finished run =
        rig.run({"--port", "1", "--fast", "--count", "500", "--trace", "/dev/full"});
    QCOMPARE(run.exit_code, 1);
    QVERIFY2(run.err.contains("sending on") && run.err.contains("cannot write the trace"),
             run.err.constData());
    QVERIFY(!QFileInfo(rig.link()).isSymLink());
  }

  // On a serial device the line is set to the rate asked for, not to a default.
  void sets_the_asked_rate_on_a_device_data() {
    QTest::addColumn<QString>("baud");
    QTest::addColumn<int>("speed");
    QTest::newRow("4800") << "4800" << int(B4800);
    QTest::newRow("9600") << "9600" << int(B9600);
    QTest::newRow("38400") << "38400" << int(B38400);
    QTest::newRow("230400") << "230400" << int(B230400);
    QTest::newRow("921600") << "921600" << int(B921600);
  }
  void sets_the_asked_rate_on_a_device() {
    QFETCH(QString, baud);
    QFETCH(int, speed);
    if (baud == QLatin1String("921600") && qEnvironmentVariableIsSet("PELORIX_UNDER_QEMU"))
      QSKIP("qemu 7.2's user-mode emulation translates no line speed above 460800 baud");
    NullModem modem;
    QVERIFY(!modem.path.isEmpty());
    SimRig rig;
    const Finished run =
        rig.run({"--device", modem.path, "--baud", baud, "--fast", "--count", "3"});
    QCOMPARE(run.exit_code, 0);
    QCOMPARE(line_speed(modem.slave), speed);
    char buffer[4096];
    const ssize_t n = ::read(modem.master, buffer, sizeof buffer);
    QVERIFY(n > 0 && QByteArray(buffer, n).startsWith("$GPRMC"));
  }

  void refuses_bad_arguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("said");
    QTest::newRow("COM0") << QStringList{"--port", "0"} << QByteArray("--port");
    QTest::newRow("a word for a rate") << QStringList{"--baud", "fast"} << QByteArray("--baud");
    QTest::newRow("a probability above 1") << QStringList{"--noise", "2"} << QByteArray("--noise");
    QTest::newRow("--loop without --replay") << QStringList{"--loop"} << QByteArray("--replay");
    QTest::newRow("two targets") << QStringList{"--port", "1", "--stdout"}
                                 << QByteArray("choose one");
    QTest::newRow("an unknown option") << QStringList{"--what"} << QByteArray("--what");
    QTest::newRow("a rate a serial line cannot be set to")
        << QStringList{"--device", "<modem>", "--baud", "12345"} << QByteArray("12345");
    QTest::newRow("not a serial line")
        << QStringList{"--device", "/dev/null"} << QByteArray("not a serial line");
    QTest::newRow("a seed past 2^52")
        << QStringList{"--seed", "4503599627370497"} << QByteArray("--seed");
    QTest::newRow("a count past 2^52")
        << QStringList{"--count", "4503599627370497"} << QByteArray("--count");
  }
  void refuses_bad_arguments() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, said);
    NullModem modem;
    arguments.replaceInStrings(QStringLiteral("<modem>"), modem.path);
    SimRig rig;
    const Finished run = rig.run(arguments, 5000);
    QCOMPARE(run.exit_code, 2);
    QVERIFY2(run.err.contains(said), run.err.constData());
    QCOMPARE(rig.created(), QStringList());
    QCOMPARE(line_speed(modem.slave), int(B1200));
  }

  // The bounds are 64-bit on every architecture: where long has 32 bits (armhf) a bound of
  // 1L << 52 came to 0, and no seed but 0 (nor any count) was taken.
  void takes_the_largest_seed() {
    SimRig rig;
    const Finished run =
        rig.run({"--stdout", "--fast", "--count", "3", "--seed", "4503599627370496"});
    QCOMPARE(run.exit_code, 0);
    QCOMPARE(run.out.count("\r\n"), 3);
  }

  void refuses_a_link_that_is_not_its_own() {
    SimRig rig;
    QDir().mkpath(rig.ports());
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), rig.link()));
    const Finished run = rig.run({"--port", "1"}, 5000);
    QCOMPARE(run.exit_code, 1);
    QVERIFY(run.err.contains("--force"));
    QCOMPARE(QFileInfo(rig.link()).symLinkTarget(), QStringLiteral("/dev/null"));
  }
};

QTEST_MAIN(SimTest)
#include "sim_test.moc"
