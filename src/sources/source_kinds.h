// The source-kind table: one row per kind of source a port entry can name (as gpsd keeps one per
// driver). A new kind is a row in source_kinds.cpp and its class; the address parser, the command
// line, the factory and the monitor read the rows. Plain C++, for the command line.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "source/source_kind.h"

namespace pelorix {

std::span<const SourceKind> source_kinds();

// The row whose scheme `text` starts with ("tcp://", letters in any case), or nothing.
const SourceKind* kind_of_address(std::string_view text);

// The serial port's row: what an entry that is no address names.
const SourceKind& serial_port_kind();

// The schemes an address may have, "tcp://, udp://, ws://, wss://", the last one after
// `last_separator` instead of ", ".
std::string address_schemes(std::string_view last_separator);

}  // namespace pelorix
