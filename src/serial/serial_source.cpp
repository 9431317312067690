// Opening, reading and watching the serial port. Errors of an open port close it; the port is then
// watched for and reopened only where it can be the same device again.
#include "serial/serial_source.h"

#include <poll.h>
#include <QSocketNotifier>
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

// Whether the system reports the device behind `fd` hung up or gone: a USB adapter pulled out, a
// pseudo-terminal whose other side closed. poll() reports these whatever events are asked for.
bool hung_up(int fd) {
  pollfd entry{fd, 0, 0};
  return ::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace

SerialSource::SerialSource(const SourceKind& kind, PortMapping mapping, QObject* parent)
    : Source(kind, parent),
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
  return link_text(open_ ? Link::delivering : Link::down,
                   kind_text(kind().short_name) + ' ' + comport_);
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
  stop_watching_hang_up();
  MSComm1->close();
  open_ = false;
}

bool SerialSource::attempt(const PortDevice& device) {
  tried_links_ = device.links;
  address_ = device.path;
  const Opened opened = open_device(device.path);
  // A device that another program holds for the moment (a lock file of its own, a modem manager
  // probing a new adapter) or that this user may not open yet is there all the same: its link is
  // tried again at the next step of the watch, not only once it is made anew.
  if (opened == Opened::busy) tried_links_.clear();
  if (opened != Opened::yes) return false;
  device_ = device;
  open_ = true;
  watch_for_hang_up();
  retry_timer_->stop();
  retry_ = Retry::none;
  emit state_changed();
  return true;
}

SerialSource::Opened SerialSource::open_device(const QString& path) {
  const auto device = character_device(path);
  if (!safe_to_open(device)) return Opened::refused;
  if (!open_nmea_port(*MSComm1, path)) {
    // Qt reports a lock held by another process, a device busy and one without permission alike.
    const bool busy = MSComm1->error() == QSerialPort::PermissionError;
    MSComm1->close();
    return busy ? Opened::busy : Opened::refused;
  }
  // The name may have passed to another terminal between the check and the open.
  const auto opened = character_device(static_cast<int>(MSComm1->handle()));
  if (opened != device || !safe_to_open(opened)) {
    MSComm1->close();
    return Opened::refused;
  }
  return Opened::yes;
}

void SerialSource::watch_for(Retry retry) {
  retry_ = retry;
  retry_timer_->start();
}

void SerialSource::on_error(QSerialPort::SerialPortError error) {
  // Errors of an open attempt arrive before the port counts as open; open() reports those. Once
  // open, any error means the device is gone or unusable: a pseudo-terminal whose other side
  // closed reports ReadError endlessly and would spin a core if the port stayed open.
  if (error == QSerialPort::NoError || !open_) return;
  lose_device();
}

// A device that goes away while open is not reported alike by every Qt: Qt 6.4 takes the empty
// read of a hung-up terminal for a ReadError (on_error above), Qt 6.8 takes it for "no data yet"
// and reports nothing, so the port would stay open on a dead device for good. What the system
// says is the same under both: poll() reports a hang-up on the descriptor. A notifier for
// exceptional conditions wakes on it and on nothing of the normal data flow.
void SerialSource::watch_for_hang_up() {
  stop_watching_hang_up();
  hang_up_ = new QSocketNotifier(MSComm1->handle(), QSocketNotifier::Exception, this);
  connect(hang_up_, &QSocketNotifier::activated, this, &SerialSource::on_hang_up_notice);
}

void SerialSource::stop_watching_hang_up() {
  // Before the descriptor is closed, and never deleted while it may be signalling.
  if (!hang_up_) return;
  hang_up_->setEnabled(false);
  hang_up_->deleteLater();
  hang_up_ = nullptr;
}

void SerialSource::on_hang_up_notice() {
  if (!open_) return;
  if (hung_up(static_cast<int>(MSComm1->handle()))) {
    lose_device();
  } else {
    // Some other exceptional condition (urgent data of a device in packet mode): it would wake
    // the loop again and again; the read errors Qt reports still close the port.
    stop_watching_hang_up();
  }
}

void SerialSource::lose_device() {
  stop_watching_hang_up();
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
