// Sharing follows two things: the setting says where, the source says whether there are lines.
#include "share/sharing.h"

#include "session/session.h"
#include "settings/settings.h"
#include "share/shared_line.h"
#include "source/source.h"

namespace pelorix {

QHostAddress listening_host(const share::ShareAddress& address) {
  if (address.host == "*") return QHostAddress(QHostAddress::Any);
  if (address.host == "localhost") return QHostAddress(QHostAddress::LocalHost);
  return QHostAddress(QString::fromStdString(address.host));
}

Sharing::Sharing(Session& session, SettingsStore& settings, share::ShareLimits limits,
                 QObject* parent)
    : QObject(parent), session_(session), settings_(settings), server_(limits, this) {
  // The server's own changes reach the window through this; follow() emits state_changed itself
  // only for the Signal K refusal, which the server never sees.
  connect(&server_, &share::ShareServer::state_changed, this, &Sharing::state_changed);
  // The session hands every received line here; a true return marks it as this share's own line
  // coming back, which the session then does not read.
  session_.set_line_passer(
      [this](std::string_view line, std::size_t source) { return pass_on(line, source); });
  // A new source may be a Signal K server, which has no lines to share.
  connect(&session_, &Session::source_opened, this, &Sharing::follow);
  settings_.follow({SettingKey::share}, this, [this] { follow(); });
}

bool Sharing::source_sends_readings() const {
  const Source* source = session_.source();
  return source != nullptr && source->kind().delivers == Delivery::readings;
}

// Nothing is remembered while no client reads: nothing passed on can come back then.
bool Sharing::pass_on(std::string_view line, std::size_t source) {
  // With no client, nothing goes out and echoes_ is left alone, so no later line can be taken for
  // an echo of it.
  if (server_.state().clients == 0) return false;
  const std::optional<std::string_view> shared = share::line_to_share(line);
  if (!shared) return false;
  const auto now = share::EchoGuard::Clock::now();
  // Only a network source can receive what a client read from the share and sent back; a serial
  // port cannot, so its lines are never held as echoes.
  if (fed_by_programs(source) && echoes_.came_back(*shared, now)) return true;
  server_.pass_line(*shared);
  echoes_.passed_on(*shared, now);
  return false;
}

bool Sharing::fed_by_programs(std::size_t source) const {
  const Source* from = session_.source_at(source);
  return from != nullptr && from->kind().host != HostRule::none;
}

void Sharing::follow() {
  const std::optional<share::ShareAddress> wanted =
      share::parse_share_address(settings_.values().share.toStdString());
  const bool refuse = wanted && source_sends_readings();
  if (!wanted || refuse) {
    listening_on_.reset();
    // close() tells only of the server's own change; this covers the refusal text appearing or
    // going, e.g. when a Signal K source is opened while sharing is on.
    const bool told = refused_signalk_ != refuse;
    refused_signalk_ = refuse;
    server_.close();
    if (told) emit state_changed();
    return;
  }
  refused_signalk_ = false;
  // Listening anew would close every client: only a new address does.
  if (listening_on_ == wanted && server_.is_listening()) return;
  listening_on_ = wanted;
  // A failure is not handled here: listening_on_ stays set, so state_text() reports the address
  // together with state().error.
  server_.listen(listening_host(*wanted), wanted->port);
}

QString Sharing::state_text() const {
  if (refused_signalk_) {
    return QStringLiteral("Not sharing: a Signal K server sends no NMEA 0183 lines to pass on");
  }
  if (!listening_on_) return {};
  const share::ShareState& state = server_.state();
  if (!state.listening) {
    return QStringLiteral("Sharing on %1 failed: %2").arg(state.address, state.error);
  }
  return QStringLiteral("Sharing on %1: %2 %3, %4 %5 dropped")
      .arg(state.address)
      .arg(state.clients)
      .arg(state.clients == 1 ? QStringLiteral("client") : QStringLiteral("clients"))
      .arg(state.lines_dropped)
      .arg(state.lines_dropped == 1 ? QStringLiteral("line") : QStringLiteral("lines"));
}

}  // namespace pelorix
