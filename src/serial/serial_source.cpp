// Opening, reading and watching the serial port. Errors of an open port close it; the port is then
// watched for and reopened only where it can be the same device again.
#include "serial/serial_source.h"

#include <QTimer>

#include "serial/terminal_guard.h"

namespace pelorix {

namespace {

bool open_nmea_port(QSerialPort& port, const QString& device) {
  port.setPortName(device);
  port.setBaudRate(4800);
  port.setDataBits(QSerialPort::Data8);
  port.setParity(QSerialPort::NoParity);
  port.setStopBits(QSerialPort::OneStop);
  port.setFlowControl(QSerialPort::NoFlowControl);
  return port.open(QIODevice::ReadOnly);
}

// A terminal that a process controls is a person's window, whatever a link calls it.
bool safe_to_open(const std::optional<unsigned long long>& device) {
  return !device || !is_controlling_terminal(*device);
}

}  // namespace

SerialSource::SerialSource(PortMapping mapping, QObject* parent)
    : Source(parent),
      mapping_(std::move(mapping)),
      MSComm1(new QSerialPort(this)),
      retry_timer_(new QTimer(this)) {
  setObjectName(QStringLiteral("SerialSource"));
  MSComm1->setObjectName(QStringLiteral("MSComm1"));
  retry_timer_->setInterval(1000);
  connect(retry_timer_, &QTimer::timeout, this, &SerialSource::retry);
  connect(MSComm1, &QSerialPort::readyRead, this, &SerialSource::read_available);
  connect(MSComm1, &QSerialPort::errorOccurred, this, &SerialSource::on_error);
}

SerialSource::~SerialSource() {
  close();
}

QString SerialSource::status_text() const {
  if (!reported_) return {};
  return open_ ? QStringLiteral("COM ") + comport_ : QStringLiteral("Port Error");
}

void SerialSource::open(const QString& comport, Watch watch) {
  close();
  comport_ = comport;
  reported_ = true;
  const auto number = port_number(comport);
  const auto device = number ? port_device(*number, mapping_) : std::nullopt;
  tried_links_ = number ? link_stamps(*number, mapping_) : std::vector<LinkStamp>{};
  address_ = device ? device->path : QString();
  if (device && attempt(*device)) return;
  if (number) {
    watch_for(watch == Watch::links ? Retry::links : Retry::links_and_system_ports);
  }
  emit state_changed();
}

void SerialSource::close() {
  retry_timer_->stop();
  retry_ = Retry::none;
  MSComm1->close();
  open_ = false;
}

bool SerialSource::attempt(const PortDevice& device) {
  tried_links_ = device.links;
  address_ = device.path;
  if (!open_device(device.path)) return false;
  device_ = device;
  open_ = true;
  retry_timer_->stop();
  retry_ = Retry::none;
  emit state_changed();
  return true;
}

bool SerialSource::open_device(const QString& path) {
  const auto device = character_device(path);
  if (!safe_to_open(device)) return false;
  if (!open_nmea_port(*MSComm1, path)) {
    MSComm1->close();
    return false;
  }
  // The name may have passed to another terminal between the check and the open.
  const auto opened = character_device(static_cast<int>(MSComm1->handle()));
  if (opened != device || !safe_to_open(opened)) {
    MSComm1->close();
    return false;
  }
  return true;
}

void SerialSource::watch_for(Retry retry) {
  retry_ = retry;
  retry_timer_->start();
}

void SerialSource::on_error(QSerialPort::SerialPortError error) {
  // Errors of an open attempt arrive while the port is still closed; open() reports those. Once
  // open, any error means the device is gone or unusable: a pseudo-terminal whose other side
  // closed reports ReadError endlessly and would spin a core if the port stayed open.
  if (error == QSerialPort::NoError || !MSComm1->isOpen()) return;
  MSComm1->close();
  open_ = false;
  tried_links_ = device_.links;
  watch_for(Retry::same_device);
  emit state_changed();
}

void SerialSource::retry() {
  if (retry_ == Retry::none || open_) return;
  // A port that failed by itself comes back at its own system path, or through its link once the
  // link is made anew. The same stale link names whatever terminal now has its number.
  if (retry_ == Retry::same_device && !device_.from_link) {
    attempt(device_);
    return;
  }
  const auto number = port_number(comport_);
  if (!number) return;
  PortMapping mapping = mapping_;
  if (retry_ != Retry::links_and_system_ports) mapping.system_ports = nullptr;
  const auto links = link_stamps(*number, mapping);
  if (!links.empty() && links == tried_links_) return;
  tried_links_ = links;
  const auto device = port_device(*number, mapping);
  if (device) attempt(*device);
}

void SerialSource::read_available() {
  // Small reads keep memory flat whatever arrives.
  char chunk[4096];
  while (open_) {
    const qint64 n = MSComm1->read(chunk, sizeof chunk);
    if (n <= 0) break;
    emit bytes_received(QByteArrayView(chunk, n));
  }
}

}  // namespace pelorix
