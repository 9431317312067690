// Start-up probe: exits at the first paint of the window and prints how long that took since
// the launcher's timestamp (PROBE_T0_NS, CLOCK_REALTIME nanoseconds) and the peak RSS.
//   startup-probe pelorix     the Pelorix window, started as pelorix starts it
//   startup-probe bare        a bare Qt Widgets window of the same size: the floor
#include <sys/resource.h>
#include <unistd.h>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "display/form1.h"
#include "display/instrument_face.h"
#include "settings/settings.h"

namespace {

class FirstPaint : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      timespec now{};
      clock_gettime(CLOCK_REALTIME, &now);
      const double t0 = std::atof(qgetenv("PROBE_T0_NS").constData());
      const double ms = ((now.tv_sec * 1e9 + now.tv_nsec) - t0) / 1e6;
      rusage usage{};
      getrusage(RUSAGE_SELF, &usage);
      std::printf("%.2f ms %ld KiB\n", ms, usage.ru_maxrss);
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
    return QObject::eventFilter(watched, event);
  }
};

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
  pelorix::Form1 form(settings, pelorix::PortMapping{ports.path(), nullptr});
  form.installEventFilter(&probe);
  form.start();
  return QApplication::exec();
}
