// Pelorix: starts the instrument window and hands over to Qt's event loop.
#include <QApplication>
#include <iostream>

#include "display/form1.h"
#include "monitor/monitoring.h"
#include "session/session.h"
#include "settings/settings.h"
#include "shell/options.h"
#include "shell/stop_signals.h"
#include "sources/address.h"
#include "sources/source_kinds.h"

namespace {

// What the window opens first: COM1, or what --source named. An address is checked in full here,
// where the network sources' own parser is at hand.
bool first_source(const pelorix::RunSettings& settings, QString& source) {
  source = QString::fromStdString(settings.source);
  if (source.isEmpty()) source = QStringLiteral("1");
  std::vector<std::string> addresses = settings.more_sources;
  if (settings.source_is_address) addresses.push_back(settings.source);
  for (const std::string& address : addresses) {
    if (!pelorix::kind_of_address(address)) continue;
    if (pelorix::parse_source_address(QString::fromStdString(address))) continue;
    std::cerr << "pelorix: invalid address '" << address << "' for '--source'\n"
              << "Try 'pelorix --help' for more information.\n";
    return false;
  }
  return true;
}

// --record from the start. A failed recording is told on standard error too, where a kiosk's
// journal keeps it; the display goes on either way.
void start_recording(pelorix::Monitoring& monitoring, const pelorix::RunSettings& settings) {
  QObject::connect(&monitoring, &pelorix::Monitoring::recording_failed, [](const QString& detail) {
    std::cerr << "pelorix: " << detail.toLocal8Bit().constData() << '\n';
  });
  if (settings.record.empty()) return;
  monitoring.start_recording(QString::fromLocal8Bit(settings.record.c_str()),
                             settings.record_replace ? pelorix::recording::Existing::replace
                                                     : pelorix::recording::Existing::keep);
  if (monitoring.recording_kept_existing()) {
    std::cerr << "pelorix: '--record' never empties a file; '--record-replace " << settings.record
              << "' does\n";
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  pelorix::ignore_broken_pipes();
  // Read before Qt starts, so that --help and --version answer without a display. Qt's own
  // options stay in argv for QApplication.
  const pelorix::CommandLine command_line = pelorix::parse_command_line(
      std::vector<std::string_view>(argv + (argc > 0 ? 1 : 0), argv + argc));
  if (command_line.action != pelorix::CommandLine::Action::run) {
    return pelorix::answer(command_line, std::cout, std::cerr);
  }
  QString source;
  if (!first_source(command_line.settings, source)) return 2;
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Pelorix"));
  QApplication::setDesktopFileName(QStringLiteral("io.github.pelorix.Pelorix"));
  // The user's choices from the settings file; --night, --fullscreen and --share set this run
  // only, so a kiosk start leaves them as they were.
  pelorix::SettingsStore settings(pelorix::settings_file_from_environment());
  if (command_line.settings.night) settings.set_for_run(pelorix::SettingKey::night, true);
  if (command_line.settings.full_screen) {
    settings.set_for_run(pelorix::SettingKey::full_screen, true);
  }
  if (!command_line.settings.share.empty()) {
    settings.set_for_run(pelorix::SettingKey::share,
                         QString::fromStdString(command_line.settings.share));
  }
  // More than one --source: these sources beside the first for this run, in place of the
  // settings' list.
  if (!command_line.settings.more_sources.empty()) {
    QStringList more;
    for (const std::string& entry : command_line.settings.more_sources) {
      more << QString::fromStdString(entry);
    }
    settings.set_for_run(pelorix::SettingKey::more_sources, more);
  }
  pelorix::Form1 form(settings);
  start_recording(*form.monitoring(), command_line.settings);
  // A stop by signal ends the run as closing the window does: the recording is kept whole.
  const pelorix::StopSignals stop_signals([&form] { form.close(); });
  form.start(source);
  return QApplication::exec();
}
