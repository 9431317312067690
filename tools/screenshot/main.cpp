// pelorix-screenshot: renders the instrument with sample data on each page into PNG files.
//
//   pelorix-screenshot OUTPUT_FOLDER
//
// The window gets its data the way it always does: through a port, here a pseudo-terminal linked
// as COM1 in a temporary ports folder. Writes pelorix-depth.png, pelorix-wind.png,
// pelorix-course.png, pelorix-position.png, pelorix-widest.png and pelorix-dialog.png.
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

#include "dialog/dialog.h"
#include "display/form1.h"

namespace {

constexpr const char* sample =
    "$SDDBT,40.4,f,12.3,M,6.7,F\r\n"
    "$IIMTW,14.5,C\r\n"
    "$IIVWR,38.0,R,14.2,N,7.3,M,26.3,K\r\n"
    "$GPRMC,101500,A,5404.870,N,01107.391,E,6.4,231.8,131226,2.1,E\r\n";

void settle(int ms) {
  for (int i = 0; i < ms / 10; ++i) {
    QCoreApplication::processEvents();
    QThread::msleep(10);
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: pelorix-screenshot OUTPUT_FOLDER\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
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

  pelorix::Form1 form(pelorix::PortMapping{ports.path(), nullptr});
  form.start();
  if (::write(master, sample, std::char_traits<char>::length(sample)) < 0) return 1;
  settle(300);

  const char* pages[] = {"", "depth", "wind", "course", "position"};
  for (int page : {1, 2, 3, 4}) {
    form.findChild<QPushButton*>(QStringLiteral("Command1_%1").arg(page))->click();
    settle(50);
    const QString file = out.filePath(QStringLiteral("pelorix-%1.png").arg(pages[page]));
    if (!form.grab().save(file)) {
      std::fprintf(stderr, "pelorix-screenshot: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  // The widest position a read-out must hold without clipping.
  constexpr const char* widest = "$GPGLL,8959.99,S,17959.99,W\r\n";
  if (::write(master, widest, std::char_traits<char>::length(widest)) < 0) return 1;
  settle(300);
  form.grab().save(out.filePath(QStringLiteral("pelorix-widest.png")));

  form.show_port_dialog();
  settle(100);
  form.port_dialog()->grab().save(out.filePath(QStringLiteral("pelorix-dialog.png")));
  ::close(master);
  ::close(slave);
  return 0;
}
