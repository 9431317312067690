// The rows of the source-kind table and how each kind is made.
#include "sources/source_kinds.h"

#include <iterator>

#include "network/signalk_source.h"
#include "network/tcp_source.h"
#include "network/token.h"
#include "network/udp_source.h"
#include "serial/serial_source.h"
#include "sources/source_factory.h"

namespace pelorix {

namespace {

constexpr std::uint16_t nmea_port = 10110;    // IANA's port for NMEA 0183 over IP
constexpr std::uint16_t signalk_port = 3000;  // a Signal K server's own default
// The stream path a Signal K server advertises in its discovery document; Pelorix asks for it
// whatever was typed, and with its own query.
constexpr std::string_view signalk_stream = "/signalk/v1/stream";

template <class Network>
Source* make_network(const SourceRequest& request, QObject* parent) {
  auto* source = new Network(*request.address, {}, parent);
  source->open();
  return source;
}

Source* make_signalk(const SourceRequest& request, QObject* parent) {
  auto* source = new SignalKSource(*request.address, token_file_in(config_folder(request.mapping)),
                                   {}, parent);
  source->open();
  return source;
}

Source* make_serial(const SourceRequest& request, QObject* parent) {
  auto* source = new SerialSource(serial_port_kind(), request.mapping, parent);
  source->open(request.entry, request.watch);
  return source;
}

constexpr auto cr_lf = nmea::LineFramer::Ends::cr_lf;
constexpr auto cr_lf_or_lf = nmea::LineFramer::Ends::cr_lf_or_lf;

constexpr SourceKind kinds[] = {
    // scheme, short name, default port, delivers, host, stream path, line ends, make
    {"tcp",
     "TCP",
     nmea_port,
     Delivery::bytes,
     HostRule::required,
     {},
     cr_lf_or_lf,
     make_network<TcpSource>},
    {"udp",
     "UDP",
     nmea_port,
     Delivery::bytes,
     HostRule::multicast_or_none,
     {},
     cr_lf_or_lf,
     make_network<UdpSource>},
    {"ws", "Signal K", signalk_port, Delivery::readings, HostRule::required, signalk_stream,
     cr_lf_or_lf, make_signalk},
    {"wss", "Signal K", signalk_port, Delivery::readings, HostRule::required, signalk_stream,
     cr_lf_or_lf, make_signalk},
    // Last: anything that is no address is a serial port, shown as "COM n".
    {{}, "COM", 0, Delivery::bytes, HostRule::none, {}, cr_lf, make_serial},
};
static_assert(std::end(kinds)[-1].scheme.empty(), "the serial port's row comes last");

char lower_case(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool names_scheme(std::string_view text, std::string_view scheme) {
  if (text.size() < scheme.size() + 3 || text.substr(scheme.size(), 3) != "://") return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    if (lower_case(text[i]) != scheme[i]) return false;
  }
  return true;
}

}  // namespace

std::span<const SourceKind> source_kinds() {
  return kinds;
}

const SourceKind* kind_of_address(std::string_view text) {
  for (const SourceKind& kind : kinds) {
    if (!kind.scheme.empty() && names_scheme(text, kind.scheme)) return &kind;
  }
  return nullptr;
}

const SourceKind& serial_port_kind() {
  return std::end(kinds)[-1];
}

std::string address_schemes(std::string_view last_separator) {
  std::string text;
  for (const SourceKind& kind : kinds) {
    if (kind.scheme.empty()) continue;
    const bool last = &kind + 1 == &serial_port_kind();
    if (!text.empty()) text += last ? last_separator : ", ";
    text += std::string(kind.scheme) + "://";
  }
  return text;
}

}  // namespace pelorix
