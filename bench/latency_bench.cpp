// Latency from a sentence's CR LF reaching the port (a pseudo-terminal) or the socket (a TCP
// source) to the read-out's text changing, measured on a running Form1. Prints the median and
// the 99th percentile of each.
//   latency-bench [SENTENCES]      (default 10000 per case)
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "display/form1.h"
#include "pty_port.h"

namespace {

using Send = std::function<void(std::string_view)>;

// Feeds `sentences` depth sentences through `send` to a started window and reports the spread.
void measure(const char* name, pelorix::Form1& form, const Send& send, int sentences) {
  auto* depth = form.findChild<QLineEdit*>(QStringLiteral("Text1_1"));
  QElapsedTimer clock;
  clock.start();
  qint64 changed_at = -1;
  const auto connection =
      QObject::connect(depth, &QLineEdit::textChanged, [&] { changed_at = clock.nsecsElapsed(); });
  std::vector<double> micros;
  micros.reserve(static_cast<std::size_t>(sentences));
  for (int i = 0; i < sentences; ++i) {
    char line[64];
    const int n = std::snprintf(line, sizeof line, "$SDDBT,,f,%d.%d,M,,F\r\n", 10 + i % 50, i % 10);
    // The line up to its last byte first, so that the clock starts when the LF arrives.
    send(std::string_view(line, static_cast<std::size_t>(n - 1)));
    QCoreApplication::processEvents();
    changed_at = -1;
    const qint64 sent_at = clock.nsecsElapsed();
    send(std::string_view(line + n - 1, 1));
    while (changed_at < 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    micros.push_back((changed_at - sent_at) / 1000.0);
  }
  QObject::disconnect(connection);
  std::sort(micros.begin(), micros.end());
  const auto at = [&](double q) {
    return micros[static_cast<std::size_t>(q * (micros.size() - 1))];
  };
  std::printf("%s latency over %d sentences: median %.1f us, p99 %.1f us, max %.1f us\n", name,
              sentences, at(0.5), at(0.99), micros.back());
}

void serial_case(int sentences) {
  pelorix::test::PortsFolder ports;
  pelorix::test::PtyPort pty(ports, 1);
  pelorix::Form1 form(ports.mapping());
  form.start();
  measure(
      "pty", form, [&](std::string_view bytes) { pty.send(bytes); }, sentences);
}

void tcp_case(int sentences) {
  QTcpServer server;
  server.listen(QHostAddress::LocalHost);
  pelorix::test::PortsFolder ports;
  pelorix::Form1 form(ports.mapping());
  form.start(QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort()));
  while (!server.hasPendingConnections()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  QTcpSocket* peer = server.nextPendingConnection();
  peer->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  measure(
      "tcp", form,
      [&](std::string_view bytes) {
        peer->write(bytes.data(), static_cast<qint64>(bytes.size()));
        peer->flush();
      },
      sentences);
}

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  const int sentences = argc > 1 ? std::atoi(argv[1]) : 10000;
  serial_case(sentences);
  tcp_case(sentences);
  return 0;
}
