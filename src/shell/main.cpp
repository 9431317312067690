// Pelorix: starts the instrument window and hands over to Qt's event loop.
#include <QApplication>
#include <iostream>

#include "display/form1.h"
#include "shell/options.h"

int main(int argc, char* argv[]) {
  // Read before Qt starts, so that --help and --version answer without a display. Qt's own
  // options stay in argv for QApplication.
  const pelorix::CommandLine command_line = pelorix::parse_command_line(
      std::vector<std::string_view>(argv + (argc > 0 ? 1 : 0), argv + argc));
  if (command_line.action != pelorix::CommandLine::Action::run) {
    return pelorix::answer(command_line, std::cout, std::cerr);
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Pelorix"));
  QApplication::setDesktopFileName(QStringLiteral("io.github.pelorix.Pelorix"));
  pelorix::Form1 form;
  form.start();
  return QApplication::exec();
}
