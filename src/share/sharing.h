// The window's share: it follows the share setting and the session's source, and hands the
// session's lines to the share server, each as share/shared_line.h cuts it; it tells the session
// which lines are its own coming back (share/echo_guard.h). The window only shows its
// state_text().
#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <optional>
#include <string_view>

#include "share/echo_guard.h"
#include "share/share_address.h"
#include "share/share_server.h"

namespace pelorix {

class Session;
class SettingsStore;

class Sharing : public QObject {
  Q_OBJECT

 public:
  // `session` and `settings` must outlive the share.
  Sharing(Session& session, SettingsStore& settings, share::ShareLimits limits = {},
          QObject* parent = nullptr);

  share::ShareServer& server() { return server_; }
  // For the status bar's hint and the data monitor: where the share listens, its clients and the
  // lines dropped, or why it does not share; empty while sharing is off.
  QString state_text() const;

 signals:
  void state_changed();

 private:
  void follow();
  bool source_sends_readings() const;
  // Passes `line` of source `source` on; true when it is an echo, which is neither passed on nor
  // to be read.
  bool pass_on(std::string_view line, std::size_t source);
  // Whether another program can feed the source: a network source, not a serial port.
  bool fed_by_programs(std::size_t source) const;

  Session& session_;
  SettingsStore& settings_;
  share::ShareServer server_;
  std::optional<share::ShareAddress> listening_on_;
  bool refused_signalk_ = false;
  share::EchoGuard echoes_;
};

// The address a share listens on, as Qt's server takes it: "*" is every address of the machine.
QHostAddress listening_host(const share::ShareAddress& address);

}  // namespace pelorix
