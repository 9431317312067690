// pelorix-icon: writes the application icon as PNG files for the desktop entry.
//
//   pelorix-icon OUTPUT_FOLDER      writes pelorix-32.png and pelorix-16.png
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "display/instrument_face.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pelorix-icon OUTPUT_FOLDER\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QDir out(QString::fromLocal8Bit(argv[1]));
  for (int size : {32, 16}) {
    const QString file = out.filePath(QStringLiteral("pelorix-%1.png").arg(size));
    if (!pelorix::icon_image(size).save(file)) {
      std::fprintf(stderr, "pelorix-icon: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
