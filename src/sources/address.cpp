// Parsing network source addresses; strict, so that a typo is refused with its reason, never
// taken for a strange host.
#include "sources/address.h"

#include <QHostAddress>

#include "source/source.h"
#include "sources/source_kinds.h"

namespace pelorix {

namespace {

bool is_host_name(const QString& host) {
  if (host.isEmpty() || host.size() > 253) return false;
  for (QChar c : host) {
    const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                         (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                         (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                         c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_');
    if (!allowed) return false;
  }
  return true;
}

// The limit of 65535 is what makes the cast to quint16 lossless.
std::optional<quint16> port_of(const QString& digits) {
  const auto n = port_digits(digits, 65535);
  return n ? std::optional<quint16>(static_cast<quint16>(*n)) : std::nullopt;
}

// Splits "host:port", "[v6]:port", "host" or ":port"; the host comes back without brackets.
bool split_authority(const QString& authority, QString& host, QString& port, bool& bracketed) {
  // The host is what lies between '[' and the first ']'. After the bracket only nothing or ":port"
  // may follow, so "[::1]x" is refused.
  bracketed = authority.startsWith(QLatin1Char('['));
  if (bracketed) {
    const auto close = authority.indexOf(QLatin1Char(']'));
    if (close < 0) return false;
    host = authority.mid(1, close - 1);
    const QString rest = authority.mid(close + 1);
    if (rest.isEmpty()) return true;
    if (!rest.startsWith(QLatin1Char(':'))) return false;
    port = rest.mid(1);
    return true;
  }
  // The first colon splits host from port, so an unbracketed "::1" leaves an empty host and the
  // port ":1", which port_of later refuses. "host:" is refused for its empty port; "host" alone
  // leaves the port empty, and the kind's default is used.
  const auto colon = authority.indexOf(QLatin1Char(':'));
  host = colon < 0 ? authority : authority.left(colon);
  if (colon >= 0) port = authority.mid(colon + 1);
  return colon < 0 || !port.isEmpty();
}

// A multicast-or-none kind takes an empty host or a multicast group, whether bracketed or not.
// Otherwise a bracketed host must parse as IPv6, and a bare host must pass the name check.
bool valid_host(const QString& host, bool bracketed, const SourceKind& kind) {
  if (kind.host == HostRule::multicast_or_none) {
    return host.isEmpty() || QHostAddress(host).isMulticast();
  }
  if (bracketed) return QHostAddress(host).protocol() == QAbstractSocket::IPv6Protocol;
  return is_host_name(host);
}

}  // namespace

namespace {

// What may follow the authority: nothing or "/", and where the kind has a stream path (a
// Signal K server's), that path with any query.
bool valid_rest(const QString& rest, const SourceKind& kind) {
  // QString::left(-1) returns the whole string, so a rest without '?' is compared whole. A
  // trailing '/' is dropped first, so "/signalk/v1/stream/?x" matches, and "?x" alone leaves an
  // empty path, also accepted.
  if (rest.isEmpty() || rest == QLatin1String("/")) return true;
  if (kind.stream_path.empty()) return false;
  QString path = rest.left(rest.indexOf(QLatin1Char('?')));
  if (path.endsWith(QLatin1Char('/'))) path.chop(1);
  return path.isEmpty() || path == kind_text(kind.stream_path);
}

std::optional<SourceAddress> parse(const SourceKind& kind, const QString& after_scheme,
                                   QString& problem) {
  // The rest begins at whichever of '/' and '?' comes first, or at -1 when neither occurs; then
  // the authority is the whole text. For example, "host:3000?x" splits into "host:3000" and "?x".
  const auto slash = after_scheme.indexOf(QLatin1Char('/'));
  const auto question = after_scheme.indexOf(QLatin1Char('?'));
  const qsizetype rest_at = slash < 0 || (question >= 0 && question < slash) ? question : slash;
  const QString authority = after_scheme.left(rest_at);
  const QString rest = rest_at < 0 ? QString() : after_scheme.mid(rest_at);
  const QString name = kind_text(kind.scheme) + QStringLiteral("://");
  // The path is checked before the authority, so a bad path is reported even when the host is also
  // wrong.
  if (!valid_rest(rest, kind)) {
    problem = kind.stream_path.empty()
                  ? name + QStringLiteral(" takes no path")
                  : name + QStringLiteral(" takes no path but ") + kind_text(kind.stream_path);
    return std::nullopt;
  }
  QString host;
  QString port;
  bool bracketed = false;
  if (!split_authority(authority, host, port, bracketed)) {
    problem = QStringLiteral("HOST:PORT is not readable");
    return std::nullopt;
  }
  if (kind.host == HostRule::required && host.isEmpty()) {
    problem = name + QStringLiteral(" needs a host");
    return std::nullopt;
  }
  if (!valid_host(host, bracketed, kind)) {
    problem = kind.host == HostRule::multicast_or_none
                  ? name + QStringLiteral(" takes no host but a multicast group")
                  : QStringLiteral("%1 is not a host name or address").arg(host);
    return std::nullopt;
  }
  SourceAddress address;
  address.kind = &kind;
  address.host = host;
  // The kind's default stands unless the authority spelled a port.
  address.port = kind.default_port;
  if (!port.isEmpty()) {
    const auto number = port_of(port);
    if (!number) {
      problem = QStringLiteral("the port %1 is not a number from 1 to 65535").arg(port);
      return std::nullopt;
    }
    address.port = *number;
  }
  return address;
}

// The address `text` names; `problem` says why not when it names a scheme and is no address.
std::optional<SourceAddress> parse(const QString& text, QString& problem) {
  // Skipping the scheme's length plus 3 passes the scheme letters and "://"; the scheme was
  // matched in any case.
  const QString trimmed = text.trimmed();
  if (const SourceKind* kind = kind_of_address(trimmed.toStdString())) {
    return parse(*kind, trimmed.mid(static_cast<qsizetype>(kind->scheme.size()) + 3), problem);
  }
  // Only text that names an unknown scheme gets a problem. Text without "://" returns nothing with
  // the problem left empty, so it is read as a port entry.
  if (trimmed.contains(QLatin1String("://"))) {
    problem = QStringLiteral("Pelorix reads only %1 addresses")
                  .arg(QString::fromStdString(address_schemes(" and ")));
  }
  return std::nullopt;
}

}  // namespace

std::optional<SourceAddress> parse_source_address(const QString& text) {
  QString problem;
  return parse(text, problem);
}

// The parsed address is discarded; only the reason is kept, and it is empty for a valid address.
QString address_problem(const QString& text) {
  QString problem;
  parse(text, problem);
  return problem;
}

QString address_forms() {
  return QStringLiteral(
      "tcp://HOST:PORT (NMEA 0183 over TCP, port 10110 if left out), udp://:PORT or "
      "udp://GROUP:PORT (NMEA 0183 datagrams, 10110), ws://HOST:PORT or wss://HOST:PORT, with or "
      "without /signalk/v1/stream (a Signal K server, 3000)");
}

}  // namespace pelorix
