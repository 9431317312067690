// What kind of source a port entry names: the facts each kind's row holds (sources/source_kinds.cpp
// keeps the rows, one per kind, as gpsd keeps one per driver). Plain C++: the command line reads
// the schemes before Qt starts.
#pragma once

#include <cstdint>
#include <string_view>

#include "nmea/line_framer.h"

class QObject;

namespace pelorix {

class Source;
struct SourceRequest;

// What a source hands the window.
enum class Delivery {
  bytes,     // NMEA 0183 as received: read by the sentence stream, and what a recording holds
  readings,  // values it measured itself (Signal K): nothing to record, counted per path
};

// What an address of the kind names before its port.
enum class HostRule {
  none,               // no address at all: a port number (the serial port)
  required,           // a host name, an IPv4 address or an IPv6 address in brackets
  multicast_or_none,  // nothing (every interface) or a multicast group
};

struct SourceKind {
  std::string_view scheme;      // "tcp" in tcp://HOST:PORT; empty for the serial port
  std::string_view short_name;  // panel 1 while it delivers ("TCP"; the serial port adds its n)
  std::uint16_t default_port;   // the port an address that leaves it out gets
  Delivery delivers;
  HostRule host;
  std::string_view stream_path;  // the one path an address may name besides "/", or empty
  // What ends a line of its bytes: CR LF on the NMEA interface's serial line (a setting may add
  // LF alone); also LF alone from multiplexers, servers and the logs they keep.
  nmea::LineFramer::Ends line_ends;
  // Makes the source the request names, a child of `parent`, already opening.
  Source* (*make)(const SourceRequest& request, QObject* parent);
};

}  // namespace pelorix
