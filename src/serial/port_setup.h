// Which device a port number means, and opening it with the NMEA interface's line settings.
#pragma once

#include <QString>
#include <optional>

class QSerialPort;

namespace pelorix {

// How COM1..COMn map to devices. On Linux and macOS a link com<n> in the ports folder wins (a
// /dev/serial/by-id path, a simulator's pseudo-terminal, a socat bridge); otherwise COMn is the
// n-th serial port the system lists, in name order. On Windows COMn is COMn.
struct PortMapping {
  QString ports_folder;
  bool system_ports = true;  // tests turn this off, so that no test ever opens a real device

  // $XDG_CONFIG_HOME/pelorix/ports, by default ~/.config/pelorix/ports.
  static PortMapping from_environment();
};

// The whole number a port text stands for; nothing for "", "0", "x", "-1" or "1.5".
std::optional<int> port_number(const QString& comport);

struct PortDevice {
  QString path;
  bool from_link = false;  // named by a link in the ports folder, not by the system's list
};

// The device for port n, or nothing when the mapping has none. A dangling link in the ports
// folder maps to nothing: it does not fall through to the system's ports.
std::optional<PortDevice> port_device(int n, const PortMapping& mapping);

// Opens `device` read-only at 4800 baud, 8 data bits, no parity, 1 stop bit, no flow control.
// RTS and DTR are left as the system has them; Pelorix never writes to the port.
bool open_nmea_port(QSerialPort& port, const QString& device);

}  // namespace pelorix
