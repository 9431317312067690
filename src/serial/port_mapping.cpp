// Port mapping: the only place that knows what a port number means on this system.
#include "serial/port_mapping.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QtGlobal>
#include <algorithm>

#include "source/source_address.h"

namespace pelorix {

PortMapping PortMapping::from_environment() {
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
  return PortMapping{config + QStringLiteral("/pelorix/ports"), listed_system_ports};
}

std::optional<int> port_number(const QString& comport) {
  return port_digits(comport, 32767);
}

namespace {

// Where a port's number comes from, first rank first.
int port_rank(const SystemPort& port) {
  struct Prefix {
    QLatin1String name;
    int rank;
  };
  static const Prefix built_in[] = {{QLatin1String("serial"), 1}, {QLatin1String("ttyAMA"), 2}};
  if (port.usb) return 0;
  for (const Prefix& prefix : built_in)
    if (port.name.startsWith(prefix.name)) return prefix.rank;
  return 3;
}

bool named_by_a_link(const SystemPort& port, const std::vector<SystemPort>& ports) {
  return std::any_of(ports.begin(), ports.end(), [&](const SystemPort& link) {
    return !link.link_target.isEmpty() && link.link_target == port.location;
  });
}

}  // namespace

std::vector<SystemPort> in_port_order(std::vector<SystemPort> ports) {
  std::vector<SystemPort> once;
  for (const SystemPort& port : ports)
    if (!named_by_a_link(port, ports)) once.push_back(port);
  std::sort(once.begin(), once.end(), [](const SystemPort& a, const SystemPort& b) {
    const int rank_a = port_rank(a), rank_b = port_rank(b);
    if (rank_a != rank_b) return rank_a < rank_b;
    return a.name < b.name;
  });
  return once;
}

std::optional<QString> nth_port(int n, const std::vector<SystemPort>& ordered) {
  if (n < 1 || n > static_cast<int>(ordered.size())) return std::nullopt;
  return ordered[static_cast<std::size_t>(n - 1)].location;
}

std::vector<SystemPort> listed_system_ports() {
  std::vector<SystemPort> ports;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    const QString name = info.portName();
    const bool usb = info.hasVendorIdentifier() || name.startsWith(QLatin1String("ttyUSB")) ||
                     name.startsWith(QLatin1String("ttyACM"));
    ports.push_back({name, info.systemLocation(), usb});
  }
  // Raspberry Pi OS links serial0 to whichever UART the GPIO header's pins have (ttyAMA0, or
  // the mini UART ttyS0), and Qt does not list links: the Pi's own port goes by that name.
  const QFileInfo gpio_uart(QStringLiteral("/dev/serial0"));
  if (gpio_uart.isSymLink() && gpio_uart.exists())
    ports.push_back({QStringLiteral("serial0"), gpio_uart.absoluteFilePath(), false,
                     gpio_uart.canonicalFilePath()});
  return ports;
}

namespace {

QString link_path(int n, const PortMapping& mapping) {
  return mapping.ports_folder + QStringLiteral("/com%1").arg(n);
}

// Follows a chain of links from `path`, stamping each; stops at the first non-link or a loop.
std::vector<LinkStamp> stamps_along(const QString& path) {
  std::vector<LinkStamp> stamps;
  QString at = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::lstat(QFile::encodeName(at).constData(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    stamps.push_back(
        {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
         static_cast<long long>(st.st_ctim.tv_sec), static_cast<long long>(st.st_ctim.tv_nsec)});
    const QFileInfo link(at);
    at = QDir(link.absolutePath()).absoluteFilePath(link.symLinkTarget());
  }
  return stamps;
}

}  // namespace

std::vector<LinkStamp> link_stamps(int n, const PortMapping& mapping) {
  return stamps_along(link_path(n, mapping));
}

std::optional<QString> port_file_line(int n, const PortMapping& mapping) {
  // Checked before the open, so that no terminal or device is ever opened here, and again on the
  // descriptor, in case the name changed in between.
  const QByteArray path = QFile::encodeName(link_path(n, mapping));
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const int fd =
      ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char text[512];
  ssize_t length = -1;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) length = ::read(fd, text, sizeof text);
  ::close(fd);
  if (length < 0) return std::nullopt;
  const QByteArray bytes(text, length);
  const auto end = bytes.indexOf('\n');
  return QString::fromUtf8(end < 0 ? bytes : bytes.left(end)).trimmed();
}

std::optional<PortDevice> port_device(int n, const PortMapping& mapping) {
#ifdef Q_OS_WIN
  Q_UNUSED(mapping);
  return PortDevice{QStringLiteral("COM%1").arg(n), false, {}};
#else
  const QFileInfo link(link_path(n, mapping));
  if (link.isSymLink()) {
    if (!link.exists()) return std::nullopt;
    return PortDevice{link.canonicalFilePath(), true, stamps_along(link.absoluteFilePath())};
  }
  if (link.exists()) return PortDevice{link.absoluteFilePath(), true, {}};
  if (!mapping.system_ports) return std::nullopt;
  const auto location = nth_port(n, in_port_order(mapping.system_ports()));
  if (!location) return std::nullopt;
  return PortDevice{*location, false, {}};
#endif
}

}  // namespace pelorix
