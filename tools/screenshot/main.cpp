// pelorix-screenshot: renders the instrument with sample data on each page into PNG files.
//
//   pelorix-screenshot OUTPUT_FOLDER
//   pelorix-screenshot --full-screen OUTPUT_FOLDER
//
// The window gets its data the way it always does: through a port, here a pseudo-terminal linked
// as COM1 in a temporary ports folder. Writes pelorix-depth.png, pelorix-wind.png,
// pelorix-course.png, pelorix-position.png, pelorix-widest.png and pelorix-dialog.png, then the
// night face and dialog as pelorix-night.png and pelorix-night-dialog.png; the shallow-water
// alarm by day and by night as pelorix-alarm.png and pelorix-night-alarm.png; the data monitor by
// day while recording, with the face's bar, as pelorix-monitor.png and pelorix-recording.png, and
// at night as pelorix-night-monitor.png. With --full-screen it writes only the face full screen on
// the Wind page, as pelorix-full-screen-WxH.png. With --instruments it writes the drawn
// instruments full screen, each on a page of its own, by day and by night: the wind dial, the
// compass and a depth graph with 40 minutes of history read back from a history file, as
// pelorix-wind-dial-WxH.png, pelorix-compass-WxH.png, pelorix-depth-graph-WxH.png and the same
// with -night.
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "dialog/dialog.h"
#include "display/form1.h"
#include "display/history_keeping.h"
#include "display/night_mode.h"
#include "display/watchkeeper.h"
#include "history/history_store.h"
#include "monitor/data_monitor.h"
#include "monitor/monitoring.h"

namespace {

constexpr const char* sample =
    "$SDDBT,40.4,f,12.3,M,6.7,F\r\n"
    "$IIMTW,14.5,C\r\n"
    "$IIVWR,38.0,R,14.2,N,7.3,M,26.3,K\r\n"
    "$GPRMC,101500,A,5404.870,N,01107.391,E,6.4,231.8,131226,2.1,E\r\n";

// What the data monitor shows: sentences shown and not shown, a damaged one, and a wrong baud
// rate's garbage between them.
constexpr const char* monitor_sample =
    "$IIVWR,36.0,R,13.8,N,7.1,M,25.6,K*71\r\n"
    "$IIMWV,036.0,R,13.8,N,A*02\r\n"
    "$SDDBT,40.4,f,12.3,M,6.7,F*07\r\n"
    "$IIHDG,231.8,,,2.1,E*29\r\n"
    "\xF8\x80x\x1E\xE6\x98\xFE\x80\r\n"
    "$GPRMC,101501,A,5404.869,N,01107.389,E,6.4,231.8,131226,2.1,E*79\r\n"
    "$SDDBT,40.4,f,17.3,M,6.7,F*07\r\n"
    "$IIMTW,14.5,C*13\r\n"
    "$IIVTG,231.8,T,229.7,M,6.4,N,11.9,K*64\r\n"
    "$SDDBT,40.7,f,12.4,M,6.8,F*0C\r\n";

void settle(int ms) {
  for (int i = 0; i < ms / 10; ++i) {
    QCoreApplication::processEvents();
    QThread::msleep(10);
  }
}

// Waits for the flashing alarm band's lit half (its title in the alarm's colour).
void settle_until_band_lit(const QWidget& form) {
  const auto* title = form.findChild<QLabel*>(QStringLiteral("Title"));
  for (int i = 0; i < 150; ++i) {
    if (title->palette().color(QPalette::WindowText) == pelorix::face_palette().alarm_text) return;
    settle(10);
  }
}

// The alarm as it looks where its tone sounds, without sounding: no sound is played from here, and
// the band of a machine without sound (NO SOUND) is not the one to show.
struct UnheardTone : pelorix::watch::Tone {
  void set_sounding(bool) override {}
  QString fault_now() const override { return {}; }
};

bool save(QWidget& widget, const QString& file) {
  if (widget.grab().save(file)) return true;
  std::fprintf(stderr, "pelorix-screenshot: cannot write %s\n", qPrintable(file));
  return false;
}

// 40 minutes of depth as a boat comes into an anchorage: shoaling from 14 m to 4 m, with the
// sounder silent for three minutes on the way, ending a minute before now.
void write_depth_history(const std::string& file) {
  using pelorix::history::Seconds;
  const Seconds now = QDateTime::currentSecsSinceEpoch();
  pelorix::history::History history;
  for (Seconds back = 2400; back >= 60; --back) {
    if (back < 600 && back > 420) continue;
    const double t = (2400 - back) / 2340.0;
    const double depth = 14 - 10 * t + 0.6 * std::sin(back / 45.0) + 0.3 * std::sin(back / 7.0);
    history.add(pelorix::quantity::Key::depth, depth, now - back);
  }
  pelorix::history::HistoryStore(file).save(history.take_unsaved(), now);
}

pelorix::Layout instrument_pages() {
  using pelorix::InstrumentKind;
  using pelorix::quantity::Key;
  return {{"&Wind",
           "Wind Page",
           "Wind",
           {pelorix::InstrumentChoice{InstrumentKind::dial, Key::apparent_wind_angle, {}}}},
          {"&Compass",
           "Compass Page",
           "Course",
           {pelorix::InstrumentChoice{InstrumentKind::dial, Key::heading_true, {}}}},
          {"&Depth",
           "Depth Page",
           "Depth",
           {pelorix::InstrumentChoice{InstrumentKind::graph, Key::depth, {}}}}};
}

// A page of one instrument fills its frame, as a page of one is laid out.
void fill_frames(QWidget& form, int pages) {
  for (int page = 1; page <= pages; ++page) {
    auto* frame = form.findChild<QWidget*>(QStringLiteral("Frame1_%1").arg(page));
    for (QWidget* child : frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      child->setGeometry(frame->rect().adjusted(4, 4, -4, -4));
    }
  }
}

int instruments(const QDir& out, const QString& ports, int master) {
  QTemporaryDir state;
  qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
  write_depth_history(pelorix::history::default_history_path());
  pelorix::SettingsStore settings;
  pelorix::Form1 form(settings, instrument_pages(), pelorix::PortMapping{ports, nullptr});
  fill_frames(form, 3);
  form.start();
  for (int i = 0; i < 300 && !form.history()->history().has(pelorix::quantity::Key::depth); ++i) {
    settle(10);
  }
  constexpr const char* wind =
      "$IIVWR,38.0,R,14.2,N,7.3,M,26.3,K\r\n$IIMWV,052.0,T,11.5,N,A\r\n"
      "$SDDBT,13.1,f,4.0,M,2.2,F\r\n$IIHDT,224.0,T\r\n"
      "$GPRMC,101500,A,5404.870,N,01107.391,E,6.4,231.8,131226,2.1,E\r\n";
  if (::write(master, wind, std::char_traits<char>::length(wind)) < 0) return 1;
  settle(300);
  form.settings().set(pelorix::SettingKey::full_screen, true);
  settle(1000);
  const char* names[] = {"", "wind-dial", "compass", "depth-graph"};
  for (const bool night : {false, true}) {
    form.settings().set(pelorix::SettingKey::night, night);
    for (int page : {1, 2, 3}) {
      form.findChild<QPushButton*>(QStringLiteral("Command1_%1").arg(page))->click();
      settle(100);
      const QString file = out.filePath(QStringLiteral("pelorix-%1-%2x%3%4.png")
                                            .arg(QLatin1String(names[page]))
                                            .arg(form.width())
                                            .arg(form.height())
                                            .arg(night ? QStringLiteral("-night") : QString()));
      if (!save(form, file)) return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  // The alarm is shown, never heard: no sound server can be reached from here either.
  qputenv("PULSE_SERVER", "unix:/nonexistent");
  QApplication app(argc, argv);
  const bool full_screen = argc == 3 && std::strcmp(argv[1], "--full-screen") == 0;
  const bool drawn = argc == 3 && std::strcmp(argv[1], "--instruments") == 0;
  if (argc != 2 && !full_screen && !drawn) {
    std::fprintf(stderr,
                 "usage: pelorix-screenshot [--full-screen | --instruments] OUTPUT_FOLDER\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[argc - 1]));
  QTemporaryDir ports;
  int master = -1, slave = -1;
  char name[256] = {};
  if (!ports.isValid() || openpty(&master, &slave, name, nullptr, nullptr) != 0) {
    std::fprintf(stderr, "pelorix-screenshot: cannot create a pseudo-terminal\n");
    return 1;
  }
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  QFile::link(QString::fromLocal8Bit(name), ports.path() + QStringLiteral("/com1"));
  if (drawn) return instruments(out, ports.path(), master);

  pelorix::Form1 form(pelorix::PortMapping{ports.path(), nullptr});
  form.findChild<pelorix::Watchkeeper*>()->set_tone_maker(
      [] { return std::make_unique<UnheardTone>(); });
  form.start();
  if (::write(master, sample, std::char_traits<char>::length(sample)) < 0) return 1;
  settle(300);

  if (full_screen) {
    form.settings().set(pelorix::SettingKey::full_screen, true);
    form.findChild<QPushButton*>(QStringLiteral("Command1_2"))->click();
    settle(1000);  // without a window manager the window covers the screen after a moment
    const QString file = out.filePath(
        QStringLiteral("pelorix-full-screen-%1x%2.png").arg(form.width()).arg(form.height()));
    return save(form, file) ? 0 : 1;
  }

  const char* pages[] = {"", "depth", "wind", "course", "position"};
  for (int page : {1, 2, 3, 4}) {
    form.findChild<QPushButton*>(QStringLiteral("Command1_%1").arg(page))->click();
    settle(50);
    const QString file = out.filePath(QStringLiteral("pelorix-%1.png").arg(pages[page]));
    if (!save(form, file)) return 1;
  }
  // The widest position a read-out must hold without clipping.
  constexpr const char* widest = "$GPGLL,8959.99,S,17959.99,W\r\n";
  if (::write(master, widest, std::char_traits<char>::length(widest)) < 0) return 1;
  settle(300);
  form.grab().save(out.filePath(QStringLiteral("pelorix-widest.png")));

  form.show_port_dialog();
  settle(100);
  form.port_dialog()->grab().save(out.filePath(QStringLiteral("pelorix-dialog.png")));

  // The data monitor, with a recording running.
  form.port_dialog()->hide();
  form.monitoring()->start_recording(ports.path() + QStringLiteral("/passage.nmea"));
  form.monitoring()->show_monitor();
  for (int i = 0; i < 3; ++i) {
    if (::write(master, monitor_sample, std::char_traits<char>::length(monitor_sample)) < 0)
      return 1;
    settle(400);
  }
  form.monitoring()->flush_recording();
  form.monitoring()->data_monitor()->refresh();
  settle(100);
  if (!save(*form.monitoring()->data_monitor(),
            out.filePath(QStringLiteral("pelorix-monitor.png"))) ||
      !save(form, out.filePath(QStringLiteral("pelorix-recording.png")))) {
    return 1;
  }
  form.monitoring()->stop_recording();
  if (::write(master, widest, std::char_traits<char>::length(widest)) < 0) return 1;
  form.show_port_dialog();
  settle(300);

  // Night: the same windows, switched while they are open.
  form.settings().set(pelorix::SettingKey::night, true);
  form.monitoring()->data_monitor()->refresh();
  settle(100);
  if (!save(form, out.filePath(QStringLiteral("pelorix-night.png"))) ||
      !save(*form.port_dialog(), out.filePath(QStringLiteral("pelorix-night-dialog.png"))) ||
      !save(*form.monitoring()->data_monitor(),
            out.filePath(QStringLiteral("pelorix-night-monitor.png")))) {
    return 1;
  }
  form.port_dialog()->hide();

  // The shallow-water alarm armed at 3 m, and a depth of 2.1 m, by day and by night.
  form.settings().set(pelorix::SettingKey::night, false);
  form.settings().set(pelorix::SettingKey::alarm_limit_metres, 3.0);
  form.settings().set(pelorix::SettingKey::alarm_armed, true);
  form.findChild<QPushButton*>(QStringLiteral("Command1_1"))->click();
  constexpr const char* shoal = "$SDDBT,6.9,f,2.1,M,1.1,F\r\n$IIMTW,14.5,C\r\n";
  if (::write(master, shoal, std::char_traits<char>::length(shoal)) < 0) return 1;
  settle(100);
  settle_until_band_lit(form);
  if (!save(form, out.filePath(QStringLiteral("pelorix-alarm.png")))) return 1;
  form.settings().set(pelorix::SettingKey::night, true);
  settle_until_band_lit(form);
  if (!save(form, out.filePath(QStringLiteral("pelorix-night-alarm.png")))) return 1;
  ::close(master);
  ::close(slave);
  return 0;
}
