// A port entry to a source: an address first, then the ports folder's file, then the serial port.
#include "source/source_factory.h"

#include <QFileInfo>

#include "network/address.h"
#include "network/signalk_source.h"
#include "network/tcp_source.h"
#include "network/token.h"
#include "network/udp_source.h"

namespace pelorix {

namespace {

// The entry is first tried as an address. Failing that, if it is a port number, that port's
// ports-folder line is parsed as an address. An entry that is neither, or a line that is no
// address, yields nothing, and the caller treats the entry as a serial port.
std::optional<SourceAddress> named_address(const QString& comport, const PortMapping& mapping) {
  if (auto address = parse_source_address(comport)) return address;
  const auto number = port_number(comport);
  if (!number) return std::nullopt;
  const auto line = port_file_line(*number, mapping);
  return line ? parse_source_address(*line) : std::nullopt;
}

// TCP and UDP sources are made and opened inside the switch. The Signal K case only breaks out of
// it, reaching the code after the switch, which gives its source the token file of the config
// folder. Every source is a child of `parent` and is already opening when returned.
Source* open_network_source(const SourceAddress& address, const PortMapping& mapping,
                            QObject* parent) {
  switch (address.kind) {
    case SourceAddress::Kind::tcp: {
      auto* source = new TcpSource(address, {}, parent);
      source->open();
      return source;
    }
    case SourceAddress::Kind::udp: {
      auto* source = new UdpSource(address, {}, parent);
      source->open();
      return source;
    }
    case SourceAddress::Kind::signalk:
      break;
  }
  auto* source = new SignalKSource(address, token_file_in(config_folder(mapping)), {}, parent);
  source->open();
  return source;
}

}  // namespace

// absolutePath() of the ports folder is the directory that holds it.
QString config_folder(const PortMapping& mapping) {
  return QFileInfo(mapping.ports_folder).absolutePath();
}

// A named address, whether typed or from the ports folder, wins; only otherwise is `comport`
// opened as a serial port with `watch`.
Source* open_source(const QString& comport, const PortMapping& mapping, SerialSource::Watch watch,
                    QObject* parent) {
  if (const auto address = named_address(comport, mapping)) {
    return open_network_source(*address, mapping, parent);
  }
  auto* serial = new SerialSource(mapping, parent);
  serial->open(comport, watch);
  return serial;
}

// A ports-folder line naming an address takes precedence over any device for that port. from_link
// marks a device path found through a link in the ports folder.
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
