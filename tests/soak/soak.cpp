// pelorix-soak: days of a boat's serial line in a few minutes. Not part of the default test run:
// `make soak`.
//
// Feeds 10,000,000 noisy simulator sentences through a running Form1 while opening and closing
// the port dialog 1,000 times and reopening the port 1,000 times, then checks that the resident
// memory grew by no more than 2 MiB and that every page still updates.
#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <fstream>

#include "dialog/dialog.h"
#include "display/form1.h"

namespace {

long resident_kib() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The offscreen platform says so each time the dialog is raised; a thousand times is noise.
void quiet_raise_warnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.contains(QLatin1String("does not support raise()"))) return;
  qt_message_output(type, context, text);
}

}  // namespace

int main(int argc, char* argv[]) {
  qInstallMessageHandler(quiet_raise_warnings);
  QApplication app(argc, argv);
  const long sentences = argc > 1 ? std::atol(argv[1]) : 10'000'000;
  const int cycles = 1000;

  QTemporaryDir config;
  QProcess sim;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
  sim.setProcessEnvironment(env);
  sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  sim.start(QStringLiteral(PELORIX_SIM), {"--port", "1", "--fast", "--noise", "0.0005", "--seed",
                                          "9", "--count", QString::number(sentences)});
  const QString link = config.path() + QStringLiteral("/pelorix/ports/com1");
  for (int i = 0; i < 100 && !QFileInfo(link).isSymLink(); ++i) QThread::msleep(20);

  pelorix::Form1 form(
      pelorix::PortMapping{config.path() + QStringLiteral("/pelorix/ports"), nullptr});
  form.start();

  std::array<long, 5> updates{};
  for (int page = 1; page <= 4; ++page) {
    for (const char* box : {"Text1", "Text2"}) {
      auto* edit = form.findChild<QLineEdit*>(QStringLiteral("%1_%2").arg(box).arg(page));
      QObject::connect(edit, &QLineEdit::textChanged, [&updates, page] { ++updates[page]; });
    }
  }

  QElapsedTimer clock;
  clock.start();
  long rss_start = 0;
  int dialogs = 0, reopens = 0;
  // Expected run time grows with the sentences; spread the cycles over the first ~80 %.
  const double per_sentence_ms = 0.012;
  const double cycle_every_ms = sentences * per_sentence_ms * 0.8 / cycles;
  while (sim.state() != QProcess::NotRunning) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    sim.waitForFinished(0);
    // Warm-up: the buffers, fonts and caches have their working size after a tenth of the run.
    if (rss_start == 0 && clock.elapsed() > std::min(3000.0, sentences * per_sentence_ms / 10)) {
      rss_start = resident_kib();
    }
    if ((dialogs < cycles || reopens < cycles) &&
        clock.elapsed() > (dialogs + 1) * cycle_every_ms) {
      form.show_port_dialog();
      QCoreApplication::processEvents();
      form.port_dialog()->close();  // destroyed: the next one is made afresh
      QCoreApplication::processEvents();
      ++dialogs;
      form.setup_comport();
      ++reopens;
    }
  }
  // Finish the cycles if the feed ended early.
  for (; dialogs < cycles; ++dialogs, ++reopens) {
    form.show_port_dialog();
    QCoreApplication::processEvents();
    form.port_dialog()->close();
    QCoreApplication::processEvents();
    form.setup_comport();
  }
  QCoreApplication::processEvents();
  const long rss_end = resident_kib();
  const double seconds = clock.elapsed() / 1000.0;

  std::printf("sentences fed: %ld in %.1f s (%.0f per second)\n", sentences, seconds,
              sentences / seconds);
  std::printf("dialog open/close cycles: %d, port reopens: %d\n", dialogs, reopens);
  std::printf("read-out updates per page: depth %ld, wind %ld, course %ld, position %ld\n",
              updates[1], updates[2], updates[3], updates[4]);
  std::printf("resident memory: %ld KiB after warm-up, %ld KiB at the end (%+ld KiB)\n", rss_start,
              rss_end, rss_end - rss_start);
  bool ok = sim.exitCode() == 0;
  if (!ok) std::printf("FAIL: the simulator exited with %d\n", sim.exitCode());
  if (rss_start == 0 || rss_end - rss_start > 2048) {
    std::printf("FAIL: resident memory grew by more than 2 MiB\n");
    ok = false;
  }
  for (int page = 1; page <= 4; ++page) {
    if (updates[page] < 100) {
      std::printf("FAIL: page %d stopped updating\n", page);
      ok = false;
    }
  }
  std::printf(ok ? "soak: passed\n" : "soak: FAILED\n");
  return ok ? 0 : 1;
}
