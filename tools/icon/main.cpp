// pelorix-icon: writes the application icon as PNG files for the desktop entry.
//
//   pelorix-icon OUTPUT_FOLDER SIZE...      writes pelorix-SIZE.png for each SIZE
#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "display/instrument_face.h"

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: pelorix-icon OUTPUT_FOLDER SIZE...\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QDir out(QString::fromLocal8Bit(argv[1]));
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    const QString file = out.filePath(QStringLiteral("pelorix-%1.png").arg(size));
    if (size < 16 || !pelorix::icon_image(size).save(file)) {
      std::fprintf(stderr, "pelorix-icon: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
