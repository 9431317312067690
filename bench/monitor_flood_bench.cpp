// A 115200-baud flood from pelorix-sim into a running window, with the data monitor closed and
// then open: the window's CPU time per second of flood (the simulator runs in its own process and
// is not counted), the lines it read, how often the eight read-outs changed, and how current they
// stayed: the longest time the window went without reading from the port while the simulator
// sent (a repaint that held up the event loop would show here).
//   monitor-flood-bench [SECONDS]      (default 20 per case)
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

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

void flood(const char* name, bool monitor_open, int seconds) {
  QTemporaryDir config;
  QProcess sim;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
  sim.setProcessEnvironment(env);
  sim.start(QStringLiteral(PELORIX_SIM), {QStringLiteral("--baud"), QStringLiteral("115200")});
  pelorix::Form1 form(
      pelorix::PortMapping{config.path() + QStringLiteral("/pelorix/ports"), nullptr});
  form.start();  // takes com1 as soon as the simulator has made it
  if (monitor_open) form.monitoring()->show_monitor();
  QElapsedTimer clock;
  clock.start();
  long changes = 0;
  for (QLineEdit* readout : form.findChildren<QLineEdit*>()) {
    QObject::connect(readout, &QLineEdit::textChanged, [&] { ++changes; });
  }
  while (!form.monitoring()->source()->is_open() && clock.elapsed() < 10000) run_for(50);
  qint64 last_read = -1, longest_gap = 0;
  QObject::connect(form.monitoring()->source(), &pelorix::Source::bytes_received, [&] {
    const qint64 now = clock.nsecsElapsed();
    if (last_read >= 0) longest_gap = std::max(longest_gap, now - last_read);
    last_read = now;
  });
  while (last_read < 0 && clock.elapsed() < 10000) run_for(50);  // the flood has reached us
  const unsigned long long lines_before = form.monitoring()->traffic().added();
  const double cpu_before = cpu_seconds();
  const qint64 wall_before = clock.nsecsElapsed();
  longest_gap = 0;
  changes = 0;
  run_for(seconds * 1000);
  const double wall = (clock.nsecsElapsed() - wall_before) / 1e9;
  const double cpu = cpu_seconds() - cpu_before;
  const unsigned long long lines = form.monitoring()->traffic().added() - lines_before;
  std::printf(
      "%s: %.0f lines/s read, CPU %.1f%% of one core, read-outs changed %.0f times/s, longest "
      "without a read %.1f ms, max RSS %ld KiB\n",
      name, lines / wall, 100 * cpu / wall, changes / wall, longest_gap / 1e6, max_rss_kib());
  sim.terminate();
  sim.waitForFinished();
}

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
  flood("115200 baud, monitor closed", false, seconds);
  flood("115200 baud, monitor open  ", true, seconds);
  return 0;
}
