// Port mapping and opening; the only place that knows what a port number means on this system.
#include "port_setup.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QStandardPaths>
#include <QtGlobal>
#include <algorithm>

namespace pelorix {

PortMapping PortMapping::from_environment() {
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  // An unset or empty XDG_CONFIG_HOME falls back to ~/.config, so the ports folder always has a
  // path.
  if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
  return PortMapping{config + QStringLiteral("/pelorix/ports"), true};
}

std::optional<int> port_number(const QString& comport) {
  // Ports are chosen as digits only; a sign, blanks or a fraction mean a mistyped entry.
  if (comport.isEmpty() || comport.size() > 5) return std::nullopt;
  // At most five digits reach here, so n stays at or below 99999 and cannot overflow an int before
  // the range check; "00042" gives 42.
  int n = 0;
  for (QChar c : comport) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    n = n * 10 + (c.unicode() - '0');
  }
  // Zero and 32768 to 99999 are out of range: "0" and "40000" both give nothing.
  if (n < 1 || n > 32767) return std::nullopt;
  return n;
}

namespace {

std::optional<PortDevice> nth_system_port(int n) {
  QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
  // Sorting by name numbers ports the same whatever order Qt lists them in: of ttyS0 and ttyUSB0,
  // ttyUSB0 is COM2.
  std::sort(ports.begin(), ports.end(), [](const QSerialPortInfo& a, const QSerialPortInfo& b) {
    return a.portName() < b.portName();
  });
  // A number past the count of listed ports maps to nothing.
  if (n > ports.size()) return std::nullopt;
  return PortDevice{ports[n - 1].systemLocation(), false};
}

}  // namespace

std::optional<PortDevice> port_device(int n, const PortMapping& mapping) {
#ifdef Q_OS_WIN
  Q_UNUSED(mapping);
  return PortDevice{QStringLiteral("COM%1").arg(n), false};
#else
  const QFileInfo link(mapping.ports_folder + QStringLiteral("/com%1").arg(n));
  if (link.isSymLink()) {
    if (!link.exists()) return std::nullopt;
    // canonicalFilePath follows the whole chain of links to the device itself.
    return PortDevice{link.canonicalFilePath(), true};
  }
  // A com<n> entry that is not a link, such as a device node, is used at its own path.
  if (link.exists()) return PortDevice{link.absoluteFilePath(), true};
  if (!mapping.system_ports) return std::nullopt;
  return nth_system_port(n);
#endif
}

bool open_nmea_port(QSerialPort& port, const QString& device) {
  port.setPortName(device);
  port.setBaudRate(4800);
  port.setDataBits(QSerialPort::Data8);
  port.setParity(QSerialPort::NoParity);
  port.setStopBits(QSerialPort::OneStop);
  port.setFlowControl(QSerialPort::NoFlowControl);
  return port.open(QIODevice::ReadOnly);
}

}  // namespace pelorix
