// Which source a port entry names, made and started: an address first, then the ports folder's
// file, then the serial port. Each kind is made as its row in sources/source_kinds.h says.
#pragma once

#include <QString>
#include <optional>

#include "serial/port_mapping.h"
#include "serial/serial_source.h"
#include "source/source_address.h"

class QObject;

namespace pelorix {

class Source;

// What a kind's row is given to make its source.
struct SourceRequest {
  QString entry;                         // as chosen: an address, or a port's digits
  std::optional<SourceAddress> address;  // what the entry, or its ports-folder file, names
  const PortMapping& mapping;
  SerialSource::Watch watch;  // for the serial port
};

// `comport` is what the port dialog, the command line or start-up chose: a network address
// (tcp://, udp://, ws://, wss://), or a port number whose ports-folder file may name an address;
// anything else is a serial port, opened and watched for as `watch` says. The source is a child
// of `parent`, already opening.
Source* open_source(const QString& comport, const PortMapping& mapping, SerialSource::Watch watch,
                    QObject* parent);

// What COMn maps to on this machine, in words, for the port dialog's list.
QString describe_port(int n, const PortMapping& mapping);

// The Pelorix config folder: the ports folder's parent, $XDG_CONFIG_HOME/pelorix.
QString config_folder(const PortMapping& mapping);

}  // namespace pelorix
