// pelorix-sim against Pelorix: checksums, decoded values against the boat's own state, replay,
// and its link's lifetime.
#include <fcntl.h>
#include <unistd.h>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <charconv>
#include <map>

#include "display/form1.h"
#include "form_probe.h"
#include "nmea/line_framer.h"

using namespace pelorix;
using namespace pelorix::test;

namespace {

// A private XDG_CONFIG_HOME, so the simulator and the window share a temporary ports folder.
struct SimRig {
  QTemporaryDir config;
  QProcess sim;
  QString ports() const { return config.path() + QStringLiteral("/pelorix/ports"); }
  QString link(int n = 1) const { return ports() + QStringLiteral("/com%1").arg(n); }

  void start(const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    sim.setProcessEnvironment(env);
    sim.start(QStringLiteral(PELORIX_SIM), arguments);
    QVERIFY(sim.waitForStarted());
  }
  ~SimRig() {
    if (sim.state() != QProcess::NotRunning) {
      sim.kill();
      sim.waitForFinished();
    }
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

// The boat's exact state when the last sentence of each type was sent, from --trace.
std::map<QString, std::map<QString, double>> last_states(const QString& trace_path) {
  QFile file(trace_path);
  file.open(QIODevice::ReadOnly);
  std::map<QString, std::map<QString, double>> states;
  static const QRegularExpression pair(QStringLiteral("(\\w+)=(-?[0-9.]+)"));
  for (const QByteArray& raw : file.readAll().split('\n')) {
    const QString line = QString::fromLatin1(raw);
    const qsizetype dollar = line.indexOf(QLatin1Char('$'));
    if (dollar < 0) continue;
    std::map<QString, double> values;
    for (auto it = pair.globalMatch(line.left(dollar)); it.hasNext();) {
      const auto m = it.next();
      values[m.captured(1)] = m.captured(2).toDouble();
    }
    const QString type = line.mid(dollar + 3, 3);
    states[type] = values;
    if (QStringList{"GLL", "GGA", "RMC", "RMA"}.contains(type))
      states[QStringLiteral("position")] = values;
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

}  // namespace

class SimTest : public QObject {
  Q_OBJECT

 private slots:
  void every_line_carries_a_correct_checksum() {
    QProcess sim;
    sim.start(QStringLiteral(PELORIX_SIM),
              {"--stdout", "--fast", "--count", "3000", "--seed", "11", "--start", "-0.01,179.99",
               "--course", "135", "--speed", "30"});
    QVERIFY(sim.waitForFinished(30000));
    QCOMPARE(sim.exitCode(), 0);
    const QByteArray out = sim.readAllStandardOutput();
    nmea::LineFramer framer;
    framer.append(std::string_view(out.constData(), static_cast<std::size_t>(out.size())));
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

  void faults_come_as_asked() {
    const auto run = [](const QStringList& options) {
      QProcess sim;
      sim.start(QStringLiteral(PELORIX_SIM),
                QStringList{"--stdout", "--fast", "--count", "2000", "--seed", "5"} + options);
      sim.waitForFinished(30000);
      return sim.readAllStandardOutput();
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

  void pelorix_shows_the_boat_as_the_simulator_knows_it_data() {
    QTest::addColumn<QStringList>("where");
    QTest::newRow("Baltic") << QStringList{};
    QTest::newRow("across the equator and the 180th meridian")
        << QStringList{"--start", "0.005,179.995", "--course", "135", "--speed", "40"};
  }
  void pelorix_shows_the_boat_as_the_simulator_knows_it() {
    QFETCH(QStringList, where);
    SimRig rig;
    const QString trace = rig.config.path() + QStringLiteral("/trace.txt");
    rig.start(
        QStringList{"--port", "1", "--fast", "--seed", "7", "--count", "1500", "--trace", trace} +
        where);
    QTRY_VERIFY(QFileInfo(rig.link()).isSymLink());
    Form1 form(PortMapping{rig.ports(), false});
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

  void sigterm_removes_the_link() {
    SimRig rig;
    rig.start({"--port", "3"});
    QTRY_VERIFY(QFileInfo(rig.link(3)).isSymLink());
    rig.sim.terminate();
    QVERIFY(rig.sim.waitForFinished(5000));
    QCOMPARE(rig.sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(rig.sim.exitCode(), 0);
    QVERIFY(!QFileInfo(rig.link(3)).isSymLink());
  }

  void refuses_a_link_that_is_not_its_own_and_bad_arguments() {
    SimRig rig;
    QDir().mkpath(rig.ports());
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), rig.link()));
    rig.start({"--port", "1"});
    QVERIFY(rig.sim.waitForFinished(5000));
    QCOMPARE(rig.sim.exitCode(), 1);
    QVERIFY(rig.sim.readAllStandardError().contains("--force"));
    QCOMPARE(QFileInfo(rig.link()).symLinkTarget(), QStringLiteral("/dev/null"));

    for (const QStringList& bad :
         {QStringList{"--port", "0"}, QStringList{"--baud", "fast"}, QStringList{"--noise", "2"},
          QStringList{"--loop"}, QStringList{"--what"}}) {
      QProcess sim;
      sim.start(QStringLiteral(PELORIX_SIM), bad);
      QVERIFY(sim.waitForFinished(5000));
      QCOMPARE(sim.exitCode(), 2);
      QVERIFY(!sim.readAllStandardError().isEmpty());
    }
  }
};

QTEST_MAIN(SimTest)
#include "sim_test.moc"
