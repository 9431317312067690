// Parsing network source addresses; strict, so that a typo is refused with its reason, never
// taken for a strange host.
#include "network/address.h"

#include <QHostAddress>

namespace pelorix {

namespace {

struct Scheme {
  const char* prefix;
  SourceAddress::Kind kind;
  quint16 default_port;
  bool secure;
  bool host_required;
};

// One row per accepted prefix; parse takes the first row whose prefix starts the trimmed text,
// ignoring case. Only udp leaves host_required false, since an empty udp host means listening on
// the port alone.
constexpr Scheme schemes[] = {
    {"tcp://", SourceAddress::Kind::tcp, nmea_default_port, false, true},
    {"udp://", SourceAddress::Kind::udp, nmea_default_port, false, false},
    {"ws://", SourceAddress::Kind::signalk, signalk_default_port, false, true},
    {"wss://", SourceAddress::Kind::signalk, signalk_default_port, true, true},
};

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

// At most five digits keeps n within int (99999 at most) before the range check; "0", "70000" and
// "+80" all come back empty.
std::optional<quint16> port_of(const QString& digits) {
  if (digits.isEmpty() || digits.size() > 5) return std::nullopt;
  int n = 0;
  for (QChar c : digits) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    n = n * 10 + (c.unicode() - '0');
  }
  if (n < 1 || n > 65535) return std::nullopt;
  return static_cast<quint16>(n);
}

// Splits "host:port", "[v6]:port", "host" or ":port"; the host comes back without brackets.
bool split_authority(const QString& authority, QString& host, QString& port, bool& bracketed) {
  // "[fe80::1]:2000" gives host "fe80::1" and port "2000"; "[fe80::1]x" or a missing "]" fails.
  // Without brackets the first colon splits, and "host:" with nothing after it fails.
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
  const auto colon = authority.indexOf(QLatin1Char(':'));
  host = colon < 0 ? authority : authority.left(colon);
  if (colon >= 0) port = authority.mid(colon + 1);
  return colon < 0 || !port.isEmpty();
}

// A udp host must be empty or a multicast group; names are refused there. A bracketed host must
// parse as IPv6, any other goes through the character check.
bool valid_host(const QString& host, bool bracketed, const Scheme& scheme) {
  if (scheme.kind == SourceAddress::Kind::udp) {
    return host.isEmpty() || QHostAddress(host).isMulticast();
  }
  if (bracketed) return QHostAddress(host).protocol() == QAbstractSocket::IPv6Protocol;
  return is_host_name(host);
}

}  // namespace

QString SourceAddress::text() const {
  static const char* const names[] = {"tcp", "udp", "ws"};
  QString scheme = QLatin1String(names[static_cast<int>(kind)]);
  if (secure) scheme += QLatin1Char('s');
  const QString shown_host = host.contains(QLatin1Char(':')) ? '[' + host + ']' : host;
  return QStringLiteral("%1://%2:%3").arg(scheme, shown_host).arg(port);
}

QString SourceAddress::short_name() const {
  static const char* const names[] = {"TCP", "UDP", "Signal K"};
  return QLatin1String(names[static_cast<int>(kind)]);
}

namespace {

// The stream path a Signal K server advertises in its discovery document; Pelorix asks for it
// whatever was typed, and with its own query.
constexpr QLatin1String signalk_stream_path("/signalk/v1/stream");

// What may follow the authority: nothing or "/", and for a Signal K server its stream's path
// with any query.
bool valid_rest(const QString& rest, const Scheme& scheme) {
  // With no '?', indexOf gives -1 and left(-1) keeps the whole string. One trailing '/' is
  // dropped, so "/signalk/v1/stream/?x=1" and "/?x=1" both pass for Signal K.
  if (rest.isEmpty() || rest == QLatin1String("/")) return true;
  if (scheme.kind != SourceAddress::Kind::signalk) return false;
  QString path = rest.left(rest.indexOf(QLatin1Char('?')));
  if (path.endsWith(QLatin1Char('/'))) path.chop(1);
  return path.isEmpty() || path == signalk_stream_path;
}

std::optional<SourceAddress> parse(const Scheme& scheme, const QString& after_scheme,
                                   QString& problem) {
  const auto slash = after_scheme.indexOf(QLatin1Char('/'));
  const auto question = after_scheme.indexOf(QLatin1Char('?'));
  // The rest starts at whichever of the first '/' or '?' comes first: in "host:3000?a=1/b" that is
  // the '?' at 9, not the '/' at 13. With neither, rest_at is -1 and the authority is all of it.
  const qsizetype rest_at = slash < 0 || (question >= 0 && question < slash) ? question : slash;
  const QString authority = after_scheme.left(rest_at);
  const QString rest = rest_at < 0 ? QString() : after_scheme.mid(rest_at);
  const QString name = QLatin1String(scheme.prefix);
  // The path is judged before the authority, so a bad path is the reason given even when the host
  // is also wrong.
  if (!valid_rest(rest, scheme)) {
    problem = scheme.kind == SourceAddress::Kind::signalk
                  ? name + QStringLiteral(" takes no path but ") + signalk_stream_path
                  : name + QStringLiteral(" takes no path");
    return std::nullopt;
  }
  QString host;
  QString port;
  bool bracketed = false;
  if (!split_authority(authority, host, port, bracketed)) {
    problem = QStringLiteral("HOST:PORT is not readable");
    return std::nullopt;
  }
  // This runs before valid_host so that a missing host gets its own message; for udp an empty host
  // is valid and goes on.
  if (scheme.host_required && host.isEmpty()) {
    problem = name + QStringLiteral(" needs a host");
    return std::nullopt;
  }
  if (!valid_host(host, bracketed, scheme)) {
    problem = scheme.kind == SourceAddress::Kind::udp
                  ? QStringLiteral("udp:// takes no host but a multicast group")
                  : QStringLiteral("%1 is not a host name or address").arg(host);
    return std::nullopt;
  }
  SourceAddress address;
  address.kind = scheme.kind;
  address.host = host;
  address.secure = scheme.secure;
  // The scheme's default stands unless a port was written.
  address.port = scheme.default_port;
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
  // Text naming no known scheme and without "://" leaves problem empty, so "localhost:10110" is
  // simply no address, with no reason. Only the prefix ignores case; the rest is kept as typed.
  const QString trimmed = text.trimmed();
  for (const Scheme& scheme : schemes) {
    const QLatin1String prefix(scheme.prefix);
    if (trimmed.startsWith(prefix, Qt::CaseInsensitive)) {
      return parse(scheme, trimmed.mid(prefix.size()), problem);
    }
  }
  if (trimmed.contains(QLatin1String("://"))) {
    problem = QStringLiteral("Pelorix reads only tcp://, udp://, ws:// and wss:// addresses");
  }
  return std::nullopt;
}

}  // namespace

std::optional<SourceAddress> parse_source_address(const QString& text) {
  QString problem;
  return parse(text, problem);
}

// Runs the same parse only for its reason: empty when the text parses, or when it names no scheme
// at all.
QString address_problem(const QString& text) {
  QString problem;
  parse(text, problem);
  return problem;
}

// Fixed text; it must stay in step with the schemes table and the default ports.
QString address_forms() {
  return QStringLiteral(
      "tcp://HOST:PORT (NMEA 0183 over TCP, port 10110 if left out), udp://:PORT or "
      "udp://GROUP:PORT (NMEA 0183 datagrams, 10110), ws://HOST:PORT or wss://HOST:PORT, with or "
      "without /signalk/v1/stream (a Signal K server, 3000)");
}

}  // namespace pelorix
