// A pseudo-terminal that stands in for a serial device, linked as com<n> in a test's ports folder.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <string_view>

#include "serial/port_mapping.h"

namespace pelorix::test {

// A temporary Pelorix config folder with its ports folder; the mapping it gives never falls back to
// the system's real ports.
class PortsFolder {
 public:
  PortsFolder();
  PortMapping mapping() const { return PortMapping{ports_path(), nullptr}; }
  // The same folder, with `ports` standing for the ports the system lists.
  PortMapping mapping_with_system_ports(std::vector<SystemPort> ports) const {
    return PortMapping{ports_path(), [ports] { return ports; }};
  }
  QString ports_path() const { return dir_.path() + QStringLiteral("/ports"); }
  QString config_path() const { return dir_.path(); }
  QString link_path(int n) const { return ports_path() + QStringLiteral("/com%1").arg(n); }
  // A regular file com<n> holding `text`, as a user names a network source for COMn.
  void write_port_file(int n, const QByteArray& text) const;
  // A link com<n> to a path that does not exist.
  void link_dangling(int n) const;

 private:
  QTemporaryDir dir_;
};

class PtyPort {
 public:
  // Opens a raw pseudo-terminal and links its slave side as com<n> in `folder`.
  PtyPort(const PortsFolder& folder, int n);
  ~PtyPort();
  PtyPort(const PtyPort&) = delete;
  PtyPort& operator=(const PtyPort&) = delete;

  // Writes to the master side, as the instrument would send it.
  void send(std::string_view bytes) const;
  // Closes the master side: the device is gone while the port may still be open.
  void hang_up();
  // A new pseudo-terminal behind the same link, as when a USB adapter is plugged in again.
  void replug();
  // Bytes the program wrote to the port (it must write none); drains them.
  std::string written() const;
  QString slave_path() const { return slave_path_; }

 private:
  void open_pty();
  void close_all();

  QString link_;
  int master_ = -1;
  int slave_ = -1;  // kept open so that the master sees no hang-up before the program opens it
  QString slave_path_;
};

}  // namespace pelorix::test

namespace pelorix::test {

// A pseudo-terminal that is the controlling terminal of a child process in its own session, as a
// shell's terminal window is. The test process keeps only the master side open.
class ControllingTerminal {
 public:
  ControllingTerminal();
  ~ControllingTerminal();
  ControllingTerminal(const ControllingTerminal&) = delete;
  ControllingTerminal& operator=(const ControllingTerminal&) = delete;

  QString path() const { return path_; }
  int child() const { return child_; }

 private:
  int master_ = -1;
  int child_ = -1;
  QString path_;
};

// Whether this process has `device` open (any of its file descriptors names it).
bool process_holds(const QString& device);

}  // namespace pelorix::test
