// Start-up probe: exits at the first paint of the window and prints how long that took since
// the launcher's timestamp (PROBE_T0_NS, CLOCK_REALTIME nanoseconds) and the peak RSS.
//   startup-probe pelorix     the Pelorix window, started as pelorix starts it
//   startup-probe bare        a bare Qt Widgets window of the same size: the floor
//   startup-probe graphs      the window with a fifth page of four history graphs on show, which
//                             reads $XDG_STATE_HOME/pelorix/history.sqlite back as it starts
//   startup-probe graphs-read the same, exiting at the first paint of a graph after the graphs'
//                             own quantities are read back (they come first); it also prints how
//                             long the window's thread took to take them in (from the writer's
//                             queued call to `loaded`), the time the display stands still for it
//   startup-probe day-read    the same, exiting when the whole day of every quantity is taken in
//                             (the graphs on show drew theirs before and need no new paint)
#include <sys/resource.h>
#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "display/form1.h"
#include "display/history_keeping.h"
#include "display/instrument_face.h"
#include "settings/settings.h"

namespace {

class FirstPaint : public QObject {
 public:
  bool armed = true;        // exits at the next paint
  double handover_ms = -1;  // printed when set

  // Prints the time since the launcher's timestamp and the peak RSS, and ends the program.
  void report_and_exit() const {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const double t0 = std::atof(qgetenv("PROBE_T0_NS").constData());
    const double ms = ((now.tv_sec * 1e9 + now.tv_nsec) - t0) / 1e6;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.2f ms %ld KiB", ms, usage.ru_maxrss);
    if (handover_ms >= 0) std::printf(" handover %.3f ms", handover_ms);
    std::printf("\n");
    std::fflush(stdout);
    if (qEnvironmentVariableIsSet("PROBE_SMAPS")) {
      QFile smaps(QStringLiteral("/proc/self/smaps"));
      smaps.open(QIODevice::ReadOnly);
      QFile out(QString::fromLocal8Bit(qgetenv("PROBE_SMAPS")));
      out.open(QIODevice::WriteOnly);
      out.write(smaps.readAll());
    }
    _exit(0);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && armed) report_and_exit();
    return QObject::eventFilter(watched, event);
  }
};

// The writer's read-back reaches the window's thread as a queued call on the history keeping;
// its time runs from that call's delivery to the `loaded` it ends with.
class Handover : public QObject {
 public:
  QElapsedTimer since_call;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MetaCall) since_call.start();
    return QObject::eventFilter(watched, event);
  }
};

pelorix::Layout with_graphs() {
  using pelorix::InstrumentKind;
  using pelorix::quantity::Key;
  pelorix::Layout layout = pelorix::default_layout();
  layout.push_back(
      {"&Graphs",
       "Graphs Page",
       "Graphs",
       {pelorix::InstrumentChoice{InstrumentKind::graph, Key::depth, {}},
        pelorix::InstrumentChoice{InstrumentKind::graph, Key::apparent_wind_speed, {}}}});
  return layout;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) return 2;
  QApplication app(argc, argv);
  FirstPaint probe;
  if (std::strcmp(argv[1], "bare") == 0) {
    QWidget window;
    window.setFixedSize(375, 281);
    window.installEventFilter(&probe);
    window.show();
    return QApplication::exec();
  }
  QApplication::setWindowIcon(pelorix::app_icon());
  QTemporaryDir ports;  // no device: start-up opens nothing
  // The settings file as pelorix reads it (set XDG_CONFIG_HOME for one of a test's own).
  pelorix::SettingsStore settings(pelorix::settings_file_from_environment());
  const bool graphs = std::strcmp(argv[1], "pelorix") != 0;
  pelorix::Form1 form(settings, graphs ? with_graphs() : pelorix::default_layout(),
                      pelorix::PortMapping{ports.path(), nullptr});
  Handover handover;
  const bool whole_day = std::strcmp(argv[1], "day-read") == 0;
  if (whole_day || std::strcmp(argv[1], "graphs-read") == 0) {
    // The graphs paint themselves; the probe waits for their paint after the history is in.
    probe.armed = false;
    form.history()->installEventFilter(&handover);
    QObject::connect(form.history(), &pelorix::HistoryKeeping::loaded, [&] {
      if (whole_day && !form.history()->whole_day_in()) return;
      probe.handover_ms = handover.since_call.nsecsElapsed() / 1e6;
      if (whole_day) probe.report_and_exit();
      probe.armed = true;
    });
    for (QWidget* graph : form.findChildren<QWidget*>(QStringLiteral("Graph1_5"))) {
      graph->installEventFilter(&probe);
    }
  }
  form.installEventFilter(&probe);
  form.start();
  return QApplication::exec();
}
