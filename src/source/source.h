// What the instrument reads from: something that delivers bytes and says whether it is delivering.
#pragma once

#include <QByteArrayView>
#include <QObject>
#include <QString>

#include "nmea/readings.h"
#include "source/source_kind.h"

namespace pelorix {

// Where a source stands, as status bar panel 1 tells it.
enum class Link {
  down,        // not delivering (no port, refused, lost, trying again): "Port Error"
  silent,      // connected, and nothing valid arrived on this connection yet: "No data"
  delivering,  // delivering: the source's short name ("COM 1", "TCP")
};

// A source of NMEA 0183 bytes (a serial port, TCP, UDP) or of readings (a Signal K server). The
// window listens to its signals and never touches the device, socket or port behind it.
class Source : public QObject {
  Q_OBJECT

 public:
  // `kind`: the row of the source-kind table (sources/source_kinds.h) the source is made from.
  explicit Source(const SourceKind& kind, QObject* parent = nullptr)
      : QObject(parent), kind_(kind) {}

  const SourceKind& kind() const { return kind_; }

  // Whether the source is delivering (an open port, a connected socket).
  virtual bool is_open() const = 0;
  // Where it stands: delivering while open, else down; a network source knows a connection that
  // has not delivered yet.
  virtual Link link() const { return is_open() ? Link::delivering : Link::down; }
  // Status bar panel 1: a short name such as "COM 1", or "Port Error" while not delivering.
  virtual QString status_text() const = 0;
  // The device or address behind the source, for panel 1's hover hint.
  virtual QString address() const = 0;
  // Stops delivering and ends every retry; the window calls it when it closes.
  virtual void close() = 0;

 signals:
  // Bytes as received; the view is valid only during the call.
  void bytes_received(QByteArrayView bytes);
  // A datagram's bytes have all been delivered: its last line ends here, with or without the
  // CR LF it did not carry, and the next datagram's bytes must not be glued onto it.
  void datagram_ended();
  // Readings of a source that measures quantities itself rather than sending sentences (Signal K);
  // the readings and the texts they point to are valid only during the call.
  void readings_received(const pelorix::nmea::Readings& readings);
  // Readings that source received outside their quantity's range (nmea/ranges.h): never shown,
  // only counted in the data monitor. Valid only during the call.
  void readings_out_of_range(const pelorix::nmea::Readings& readings);
  // is_open(), status_text() or address() changed.
  void state_changed();

 private:
  const SourceKind& kind_;
};

QString link_text(Link link, const QString& short_name);

// A text of the source-kind table (ASCII) as Qt takes it.
inline QString kind_text(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace pelorix
