// A 115200-baud flood from pelorix-sim into a running window, with the data monitor closed and
// then open: the window's CPU time per second of flood (the simulator runs in its own process and
// is not counted), the lines it read, how often the eight read-outs changed, and how current they
// stayed: the longest time the window went without reading from the port while the simulator
// sent (a repaint that held up the event loop would show here).
// --soak keeps the monitor open under a noisy flood for MINUTES and prints the CPU share
// interval by interval, with the first and the last five minutes (a third of a shorter run)
// against each other: what the monitor repaints must not grow with the time it has been open.
//   monitor-flood-bench [SECONDS]                   (default 20 per case)
//   monitor-flood-bench --soak [MINUTES [NOISE]]    (default 30 minutes, noise 0.001 a byte)
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "display/form1.h"
#include "monitor/data_monitor.h"
#include "monitor/monitoring.h"

namespace {

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

long max_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void run_for(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

long rss_kib() {
  QFile status(QStringLiteral("/proc/self/statm"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  return QString::fromLatin1(status.readAll()).section(QLatin1Char(' '), 1, 1).toLong() *
         (sysconf(_SC_PAGESIZE) / 1024);
}

// pelorix-sim linking a pseudo-terminal as COM1 of a window in its own config folder, the
// window started on it, and the flood reaching the window.
struct Flooded {
  QTemporaryDir config;
  QProcess sim;
  std::unique_ptr<pelorix::Form1> form;
  QElapsedTimer clock;
  qint64 last_read = -1;
  qint64 longest_gap = 0;

  Flooded(const QStringList& sim_options, bool monitor_open) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    sim.setProcessEnvironment(env);
    sim.start(QStringLiteral(PELORIX_SIM),
              QStringList{QStringLiteral("--baud"), QStringLiteral("115200")} + sim_options);
    form = std::make_unique<pelorix::Form1>(
        pelorix::PortMapping{config.path() + QStringLiteral("/pelorix/ports"), nullptr});
    form->start();  // takes com1 as soon as the simulator has made it
    if (monitor_open) form->monitoring()->show_monitor();
    clock.start();
    while (!form->monitoring()->source()->is_open() && clock.elapsed() < 10000) run_for(50);
    QObject::connect(form->monitoring()->source(), &pelorix::Source::bytes_received, [this] {
      const qint64 now = clock.nsecsElapsed();
      if (last_read >= 0) longest_gap = std::max(longest_gap, now - last_read);
      last_read = now;
    });
    while (last_read < 0 && clock.elapsed() < 10000) run_for(50);
  }
  ~Flooded() {
    sim.terminate();
    sim.waitForFinished();
  }
  unsigned long long lines() const { return form->monitoring()->traffic().added(); }
};

void flood(const char* name, bool monitor_open, int seconds) {
  Flooded flooded({}, monitor_open);
  pelorix::Form1& form = *flooded.form;
  long changes = 0;
  for (QLineEdit* readout : form.findChildren<QLineEdit*>()) {
    QObject::connect(readout, &QLineEdit::textChanged, [&] { ++changes; });
  }
  QElapsedTimer& clock = flooded.clock;
  qint64& longest_gap = flooded.longest_gap;
  const unsigned long long lines_before = flooded.lines();
  const double cpu_before = cpu_seconds();
  const qint64 wall_before = clock.nsecsElapsed();
  longest_gap = 0;
  changes = 0;
  run_for(seconds * 1000);
  const double wall = (clock.nsecsElapsed() - wall_before) / 1e9;
  const double cpu = cpu_seconds() - cpu_before;
  const unsigned long long lines = flooded.lines() - lines_before;
  std::printf(
      "%s: %.0f lines/s read, CPU %.1f%% of one core, read-outs changed %.0f times/s, longest "
      "without a read %.1f ms, max RSS %ld KiB\n",
      name, lines / wall, 100 * cpu / wall, changes / wall, longest_gap / 1e6, max_rss_kib());
}

double mean(const std::vector<double>& values, std::size_t from, std::size_t count) {
  double sum = 0;
  for (std::size_t i = from; i < from + count; ++i) sum += values[i];
  return sum / static_cast<double>(count);
}

// The monitor open for `minutes` of a noisy flood, with what it holds at each interval: the
// table's rows and the characters of the text view's document.
void soak(double minutes, const QString& noise) {
  Flooded flooded({QStringLiteral("--noise"), noise}, true);
  auto* table = flooded.form->findChild<QTableWidget*>(QStringLiteral("MonitorTable"));
  auto* text = flooded.form->findChild<QPlainTextEdit*>(QStringLiteral("MonitorLines"));
  const double total_s = minutes * 60;
  const double interval_s = std::min(60.0, total_s / 10);  // ten intervals at least
  const auto intervals = static_cast<std::size_t>(total_s / interval_s + 0.5);
  std::printf("monitor open, 115200 baud, noise %s a byte: %zu intervals of %.0f s\n",
              qPrintable(noise), intervals, interval_s);
  std::vector<double> cpu_shares;
  for (std::size_t i = 0; i < intervals; ++i) {
    const double cpu_before = cpu_seconds();
    const qint64 wall_before = flooded.clock.nsecsElapsed();
    const unsigned long long lines_before = flooded.lines();
    run_for(static_cast<int>(interval_s * 1000));
    const double wall = (flooded.clock.nsecsElapsed() - wall_before) / 1e9;
    cpu_shares.push_back(100 * (cpu_seconds() - cpu_before) / wall);
    std::printf(
        "  %6.1f min: CPU %5.1f%% of one core, %4.0f lines/s, %2d table rows, "
        "%6d characters shown, RSS %ld KiB\n",
        (i + 1) * interval_s / 60, cpu_shares.back(), (flooded.lines() - lines_before) / wall,
        table->rowCount(), text->document()->characterCount(), rss_kib());
    std::fflush(stdout);
  }
  const std::size_t edge =
      std::max<std::size_t>(1, std::min(static_cast<std::size_t>(300 / interval_s), intervals / 3));
  const double first = mean(cpu_shares, 0, edge);
  const double last = mean(cpu_shares, intervals - edge, edge);
  std::printf("first %.1f min %.1f%%, last %.1f min %.1f%% of one core: last / first %.2f\n",
              edge * interval_s / 60, first, edge * interval_s / 60, last, last / first);
}

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "--soak") == 0) {
    soak(argc > 2 ? std::atof(argv[2]) : 30, QString::fromLatin1(argc > 3 ? argv[3] : "0.001"));
    return 0;
  }
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
  flood("115200 baud, monitor closed", false, seconds);
  flood("115200 baud, monitor open  ", true, seconds);
  return 0;
}
