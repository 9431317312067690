// What the network source tests share: a free port, and the back-off a source keeps.
#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <QTest>
#include <functional>

#include "network/connection_watch.h"
#include "network/network_source.h"

namespace pelorix::test {

// A TCP port of this machine that nothing listens on at the moment of asking.
inline quint16 free_tcp_port() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost);
  return probe.serverPort();
}

// `source` (not yet open) talks to a server that closes each connection before anything valid
// until `deliver` is set: after four connections the back-off stands at its longest step, and one
// connection that delivers starts it again from its first. `connections` counts the server's.
inline void check_back_off_restarts_on_delivery(NetworkSource& source, const NetworkTiming& timing,
                                                const std::function<qsizetype()>& connections,
                                                bool& deliver, int first_wait_ms) {
  auto* watch = source.findChild<ConnectionWatch*>();
  QVERIFY(watch);
  source.open();
  QTRY_COMPARE_WITH_TIMEOUT(connections(), 4, first_wait_ms);
  QTRY_VERIFY(watch->retry_pending());
  QCOMPARE(watch->next_delay_ms(), timing.longest_retry_ms);
  deliver = true;
  const auto delivered_at = connections() + 1;
  QTRY_COMPARE_WITH_TIMEOUT(connections(), delivered_at, 3000);
  QTRY_VERIFY(watch->retry_pending());
  QCOMPARE(watch->next_delay_ms(), 2 * timing.first_retry_ms);
}

}  // namespace pelorix::test
