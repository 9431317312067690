// Which source a port entry names, made and started: the one place that knows every kind.
#pragma once

#include <QString>

#include "serial/port_mapping.h"
#include "serial/serial_source.h"

class QObject;

namespace pelorix {

class Source;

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
