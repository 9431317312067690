// The source-kind table against everything that reads it: each row's scheme is taken by the
// command line and the address parser, gives the row's default port, and the factory makes a
// source of that row, which the monitor records only when it delivers bytes.
#include <QTest>
#include <map>
#include <memory>

#include "monitor/monitoring.h"
#include "pty_port.h"
#include "session/session.h"
#include "shell/options.h"
#include "source/source.h"
#include "sources/address.h"
#include "sources/source_factory.h"
#include "sources/source_kinds.h"

using namespace pelorix;

namespace {

// Which class serves each scheme a user can type.
const std::map<std::string_view, const char*> class_of_scheme = {
    {"tcp", "pelorix::TcpSource"},
    {"udp", "pelorix::UdpSource"},
    {"ws", "pelorix::SignalKSource"},
    {"wss", "pelorix::SignalKSource"},
};

}  // namespace

class SourceKindsTest : public QObject {
  Q_OBJECT

 private slots:
  void every_scheme_is_read_alike_by_the_command_line_the_parser_and_the_factory() {
    test::PortsFolder folder;
    for (const auto& [scheme, class_name] : class_of_scheme) {
      QVERIFY(kind_of_address(std::string(scheme) + "://boat"));
    }
    for (const SourceKind& kind : source_kinds()) {
      if (kind.scheme.empty()) continue;
      QVERIFY2(class_of_scheme.contains(kind.scheme), kind.scheme.data());
      // Upper case, as a user may type it; a multicast group where the kind takes no host.
      const QString host = kind.host == HostRule::multicast_or_none ? QStringLiteral("239.2.1.1")
                                                                    : QStringLiteral("127.0.0.1");
      const QString entry = kind_text(kind.scheme).toUpper() + QStringLiteral("://") + host;
      const std::string argument = entry.toStdString();
      const CommandLine line = parse_command_line({"--source", argument});
      QVERIFY2(line.action == CommandLine::Action::run, qPrintable(entry));
      QVERIFY(line.settings.source_is_address);

      const auto address = parse_source_address(entry);
      QVERIFY2(address, qPrintable(entry));
      QCOMPARE(address->kind, &kind);
      QCOMPARE(address->port, kind.default_port);
      QCOMPARE(parse_source_address(address->text())->kind, &kind);

      QWidget window;
      std::unique_ptr<Source> source(
          open_source(entry, folder.mapping(), SerialSource::Watch::links, &window));
      QCOMPARE(&source->kind(), &kind);
      QCOMPARE(source->metaObject()->className(), class_of_scheme.at(kind.scheme));
      QCOMPARE(source->address().left(address->text().size()), address->text());
      Session session{folder.mapping()};
      Monitoring monitoring(window, session);
      monitoring.watch(source.get());
      QCOMPARE(monitoring.source_is_signalk(), kind.delivers == Delivery::readings);
      source->close();
    }
  }

  void an_entry_that_is_no_address_is_the_serial_port() {
    test::PortsFolder folder;
    QWidget window;
    std::unique_ptr<Source> source(
        open_source(QStringLiteral("3"), folder.mapping(), SerialSource::Watch::links, &window));
    QCOMPARE(&source->kind(), &serial_port_kind());
    QCOMPARE(source->status_text(), QStringLiteral("Port Error"));
    QVERIFY(!kind_of_address("com3"));
    QVERIFY(!kind_of_address("http://boat:3000"));
    QCOMPARE(address_schemes(" and "), std::string("tcp://, udp://, ws:// and wss://"));
  }
};

QTEST_MAIN(SourceKindsTest)
#include "source_kinds_test.moc"
