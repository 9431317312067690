// The serial port as a source: mapping a port number to a device, opening it with the NMEA
// interface's line settings, and watching for the port to come (back).
#pragma once

#include <QSerialPort>
#include <vector>

#include "serial/port_mapping.h"
#include "source/source.h"

class QSocketNotifier;
class QTimer;

namespace pelorix {

class SerialSource : public Source {
  Q_OBJECT

 public:
  // What a failed open watches for, to open the port as soon as it is there.
  enum class Watch {
    links_and_system_ports,  // at start-up: a link that appears, or the system's n-th port
    links,                   // after a choice in the port dialog: a link in the ports folder
  };

  // `kind`: the serial port's row of the source-kind table (sources/source_kinds.h).
  SerialSource(const SourceKind& kind, PortMapping mapping, QObject* parent = nullptr);
  ~SerialSource() override;

  // Closes whatever is open and opens port `comport` (its digits, "1" to "32767"), read-only at
  // 4800 baud 8N1 without flow control; RTS and DTR are left as the system has them. A port that
  // does not open is watched for, as `watch` says.
  void open(const QString& comport, Watch watch);
  // Closes the port and ends every watch.
  void close() override;

  bool is_open() const override { return open_; }
  QString status_text() const override;
  QString address() const override { return address_; }

  // One step of the watch on a port that failed or is not there yet. The source's own timer calls
  // it once a second; a test may call it directly.
  void retry();

 private:
  enum class Retry { none, same_device, links_and_system_ports, links };
  // What became of an open: the port is open; it must not or cannot be opened; or the device is
  // there but held by another program, or not open to this user, for now.
  enum class Opened { yes, refused, busy };

  bool attempt(const PortDevice& device);
  Opened open_device(const QString& path);
  void watch_for(Retry retry);
  void on_error(QSerialPort::SerialPortError error);
  void watch_for_hang_up();
  void stop_watching_hang_up();
  void on_hang_up_notice();
  void lose_device();
  void read_available();

  PortMapping mapping_;
  QSerialPort* MSComm1;
  QTimer* retry_timer_;
  QSocketNotifier* hang_up_ = nullptr;  // on the open port's descriptor
  QString comport_;
  QString address_;  // the device of the last attempt
  bool open_ = false;
  bool reported_ = false;  // status_text() is empty before the first open
  Retry retry_ = Retry::none;
  PortDevice device_;                   // the device of the last successful open
  std::vector<LinkStamp> tried_links_;  // the links of the last attempt: a retry needs new ones
};

}  // namespace pelorix
