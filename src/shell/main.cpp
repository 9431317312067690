// Pelorix: starts the instrument window and hands over to Qt's event loop.
//   pelorix [--night] [--fullscreen]
// The options set night mode and full screen for this run, on top of the settings file, which
// they do not change: a kiosk start leaves the user's own choices as they were.
#include <QApplication>
#include <QStringList>

#include "display/form1.h"
#include "display/instrument_face.h"
#include "settings/settings.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Pelorix"));
  QApplication::setDesktopFileName(QStringLiteral("pelorix"));
  QApplication::setWindowIcon(pelorix::app_icon());
  pelorix::SettingsKeeper keeper(pelorix::settings_file_from_environment());
  pelorix::Settings run = keeper.stored();
  const QStringList arguments = QApplication::arguments();
  if (arguments.contains(QStringLiteral("--night"))) run.night = true;
  if (arguments.contains(QStringLiteral("--fullscreen"))) run.full_screen = true;
  pelorix::Form1 form;
  form.use_settings(run, &keeper);
  form.start();
  return QApplication::exec();
}
