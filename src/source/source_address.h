// A network source's address, parsed (sources/address.h) into its kind, host and port.
#pragma once

#include <QString>
#include <optional>

#include "source/source_kind.h"

namespace pelorix {

struct SourceAddress {
  const SourceKind* kind = nullptr;  // a row of the source-kind table
  QString host;      // empty for udp://:PORT; a multicast group for udp://GROUP:PORT
  quint16 port = 0;  // the default of the kind when the address leaves it out

  // The address in full, with its port: "tcp://192.168.1.10:10110".
  QString text() const;
  // What status bar panel 1 shows while the source delivers: "TCP", "UDP", "Signal K".
  QString short_name() const;
};

// The number `digits` spell, from 1 to `highest`: digits only, for a sign, blanks or a fraction
// mean a mistyped entry. A serial port's number and a network port are both read so.
std::optional<int> port_digits(const QString& digits, int highest);

}  // namespace pelorix
