// Pelorix: starts the instrument window and hands over to Qt's event loop.
#include <QApplication>

#include "display/form1.h"
#include "display/instrument_face.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Pelorix"));
  QApplication::setDesktopFileName(QStringLiteral("pelorix"));
  QApplication::setWindowIcon(pelorix::app_icon());
  pelorix::Form1 form;
  form.start();
  return QApplication::exec();
}
