// A port entry to a source: an address first, then the ports folder's file, then the serial port.
#include "sources/source_factory.h"

#include <QFileInfo>

#include "sources/address.h"
#include "sources/source_kinds.h"

namespace pelorix {

namespace {

// An address entry comes first, then the line of the numbered port's ports-folder file; otherwise
// nothing.
std::optional<SourceAddress> named_address(const QString& comport, const PortMapping& mapping) {
  if (auto address = parse_source_address(comport)) return address;
  const auto number = port_number(comport);
  if (!number) return std::nullopt;
  const auto line = port_file_line(*number, mapping);
  return line ? parse_source_address(*line) : std::nullopt;
}

}  // namespace

QString config_folder(const PortMapping& mapping) {
  return QFileInfo(mapping.ports_folder).absolutePath();
}

// The request holds the entry, the address it names if any, and the mapping by reference, used
// only during make(). With no address, the serial port's row, the table's last, makes the source
// from the raw entry and `watch`.
Source* open_source(const QString& comport, const PortMapping& mapping, SerialSource::Watch watch,
                    QObject* parent) {
  const SourceRequest request{comport, named_address(comport, mapping), mapping, watch};
  const SourceKind& kind = request.address ? *request.address->kind : serial_port_kind();
  return kind.make(request, parent);
}

// An address in the port's file is shown in full; otherwise the device, noting when it came
// through a link.
QString describe_port(int n, const PortMapping& mapping) {
  if (const auto line = port_file_line(n, mapping)) {
    if (const auto address = parse_source_address(*line)) return address->text();
  }
  const auto device = port_device(n, mapping);
  if (!device) return QStringLiteral("nothing on this machine");
  return device->from_link ? device->path + QStringLiteral(" (linked in the ports folder)")
                           : device->path;
}

}  // namespace pelorix
