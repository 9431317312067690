// Which device a port number means on this machine.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace pelorix {

// A serial port as the system lists it.
struct SystemPort {
  QString name;      // ttyUSB0
  QString location;  // /dev/ttyUSB0
  bool usb = false;  // a USB adapter (it has a USB vendor id, or is a ttyUSB/ttyACM device)
  // For a link the system makes to a port (/dev/serial0 on a Raspberry Pi): the device it names
  // (/dev/ttyAMA0), which then goes by the link alone.
  QString link_target = {};
};

// How COM1..COMn map to devices. On Linux and macOS a link com<n> in the ports folder wins (a
// /dev/serial/by-id path, a simulator's pseudo-terminal, a socat bridge); otherwise COMn is the
// n-th serial port the system lists, USB adapters first. On Windows COMn is COMn.
struct PortMapping {
  QString ports_folder;
  // Lists the serial ports of the system; none: links only. Tests give their own list, so that
  // no test ever opens a real device.
  std::function<std::vector<SystemPort>()> system_ports;

  // $XDG_CONFIG_HOME/pelorix/ports, by default ~/.config/pelorix/ports, and the system's ports.
  static PortMapping from_environment();
};

// The whole number a port text stands for; nothing for "", "0", "x", "-1" or "1.5".
std::optional<int> port_number(const QString& comport);

// Identity of one symbolic link: a link made anew (ln -sf, a restarted bridge, udev re-creating
// /dev/serial/by-id on a re-plug) differs from the one it replaced, even with the same target.
struct LinkStamp {
  unsigned long long device = 0, inode = 0;
  long long changed_s = 0, changed_ns = 0;
  friend bool operator==(const LinkStamp&, const LinkStamp&) = default;
};

struct PortDevice {
  QString path;                  // the device itself, links resolved
  bool from_link = false;        // named by a link in the ports folder, not by the system's list
  std::vector<LinkStamp> links;  // every link on the way from the ports folder to the device
};

// The device for port n, or nothing when the mapping has none. A dangling link in the ports
// folder maps to nothing: it does not fall through to the system's ports.
std::optional<PortDevice> port_device(int n, const PortMapping& mapping);

// The links that the ports folder's com<n> passes through today (empty without a link), also
// when it dangles: a watch compares them to tell a renewed link from a stale one.
std::vector<LinkStamp> link_stamps(int n, const PortMapping& mapping);

// The first line of com<n> in the ports folder when that is a regular file (not a link, not a
// device): a network source's address, for the caller to parse. Nothing otherwise.
std::optional<QString> port_file_line(int n, const PortMapping& mapping);

// The serial ports the system lists now, in no particular order.
std::vector<SystemPort> listed_system_ports();

// The order in which ports get their numbers: USB adapters first, then a Raspberry Pi's own
// UARTs (the GPIO header's /dev/serial0, then ttyAMA*), then the rest, each in name order. A PC
// lists its built-in UARTs (ttyS0..ttyS3) whether or not they have a connector, and the adapter
// the user plugged in must still be COM1; on a Pi ttyS0 is the mini UART, which reaches the
// header only as serial0. A device that a listed link names is numbered once, as the link.
std::vector<SystemPort> in_port_order(std::vector<SystemPort> ports);
// Port n (from 1) of a list in port order.
std::optional<QString> nth_port(int n, const std::vector<SystemPort>& ordered);

}  // namespace pelorix
