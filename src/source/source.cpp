// Panel 1's words and an address's text, the same for every kind of source.
#include "source/source.h"

#include "source/source_address.h"

namespace pelorix {

// Silent and delivering have their own words; down, and any other value, falls to "Port Error", so
// panel 1 always gets some text.
QString link_text(Link link, const QString& short_name) {
  switch (link) {
    case Link::silent:
      return QStringLiteral("No data");
    case Link::delivering:
      return short_name;
    default:
      return QStringLiteral("Port Error");
  }
}

// Five digits at most keeps n below 100000, so the sum cannot overflow an int before the range
// check. For example, "0" fails n < 1, and "70000" fails against a highest of 65535.
std::optional<int> port_digits(const QString& digits, int highest) {
  if (digits.isEmpty() || digits.size() > 5) return std::nullopt;
  int n = 0;
  for (QChar c : digits) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    n = n * 10 + (c.unicode() - '0');
  }
  if (n < 1 || n > highest) return std::nullopt;
  return n;
}

QString SourceAddress::text() const {
  const QString shown_host = host.contains(QLatin1Char(':')) ? '[' + host + ']' : host;
  return QStringLiteral("%1://%2:%3").arg(kind_text(kind->scheme), shown_host).arg(port);
}

QString SourceAddress::short_name() const {
  return kind_text(kind->short_name);
}

}  // namespace pelorix
