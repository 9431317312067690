// The network sources a user can name, as the source-kind table lists them: tcp://HOST:PORT,
// udp://:PORT, udp://GROUP:PORT, ws://HOST:PORT and wss://HOST:PORT (with or without
// /signalk/v1/stream).
#pragma once

#include <QString>
#include <optional>

#include "source/source_address.h"

namespace pelorix {

// The address `text` names, or nothing when it is not one. Scheme letters may be upper case;
// white space around the text is ignored. A host is a name, an IPv4 address or an IPv6 address
// in brackets; udp:// takes no host but a multicast group. ws:// and wss:// may end in the stream
// path a Signal K server advertises, /signalk/v1/stream, with or without a query (Pelorix asks
// for that path with its own query whatever was typed).
std::optional<SourceAddress> parse_source_address(const QString& text);

// Why `text` is no address although it names a scheme ("...://"), in words for the user; empty
// for an address, and for text without "://" (a port entry).
QString address_problem(const QString& text);

// What the port dialog's Port field accepts besides COM1 to COM8, for its hover hint.
QString address_forms();

}  // namespace pelorix
