// Reading [ADDRESS:]PORT by hand: a listening address is a literal, never a name to look up.
#include "share/share_address.h"

#include <algorithm>
#include <charconv>

namespace pelorix::share {

namespace {

std::optional<std::uint16_t> read_port(std::string_view text) {
  unsigned value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // The size check caps the digits at five, so "000010110" fails, and stop != end rejects a tail
  // such as "10110x".
  if (text.empty() || text.size() > 5 || error != std::errc() || stop != end) return std::nullopt;
  // Port 0 is refused, as is anything above 65535, such as "70000".
  if (value < 1 || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

bool is_ipv4(std::string_view text) {
  int parts = 0;
  while (true) {
    const std::size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    unsigned value = 0;
    const char* end = part.data() + part.size();
    const auto [stop, error] = std::from_chars(part.data(), end, value);
    if (part.empty() || part.size() > 3 || error != std::errc() || stop != end || value > 255) {
      return false;
    }
    ++parts;
    if (dot == std::string_view::npos) return parts == 4;
    text.remove_prefix(dot + 1);
  }
}

// Hex digits and colons, with a dotted tail allowed (::ffff:1.2.3.4); Qt's parser has the last
// word on the rest when the share listens.
bool looks_ipv6(std::string_view text) {
  return text.find(':') != std::string_view::npos &&
         std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ||
                  c == ':' || c == '.';
         });
}

bool is_host(std::string_view host) {
  return host == "*" || host == "localhost" || is_ipv4(host);
}

}  // namespace

std::optional<ShareAddress> parse_share_address(std::string_view text) {
  // The last colon separates the port, so the colons of "[::1]:10110" stay in the host "[::1]"; an
  // unbracketed "::1:10110" leaves host "::1", which is_host refuses.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) {
    const std::optional<std::uint16_t> port = read_port(text);
    if (!port) return std::nullopt;
    return ShareAddress{std::string(default_host), *port};
  }
  const std::optional<std::uint16_t> port = read_port(text.substr(colon + 1));
  std::string_view host = text.substr(0, colon);
  if (!port) return std::nullopt;
  // Needs more than the brackets alone: "[]" falls through to is_host and is refused.
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
    if (!looks_ipv6(host)) return std::nullopt;
  } else if (!is_host(host)) {
    return std::nullopt;
  }
  return ShareAddress{std::string(host), *port};
}

std::string share_address_text(const ShareAddress& address) {
  // A colon marks an IPv6 host, whose brackets come back so that parse_share_address reads the
  // text again: host "::1", port 10110 gives "[::1]:10110".
  const bool ipv6 = address.host.find(':') != std::string::npos;
  return (ipv6 ? "[" + address.host + "]" : address.host) + ":" + std::to_string(address.port);
}

}  // namespace pelorix::share
