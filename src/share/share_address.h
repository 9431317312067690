// Where the share listens: [ADDRESS:]PORT as --share and the settings name it (plain C++, so that
// the command line checks it before Qt starts).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelorix::share {

// NMEA 0183 over TCP's customary port, and the one address that reaches nobody but this machine.
inline constexpr std::uint16_t default_port = 10110;
inline constexpr std::string_view default_host = "127.0.0.1";

struct ShareAddress {
  // An IPv4 address, an IPv6 address without its brackets, "localhost", or "*" for every address
  // of the machine.
  std::string host{default_host};
  std::uint16_t port = default_port;

  bool operator==(const ShareAddress&) const = default;
};

// "10110", "127.0.0.1:10110", "0.0.0.0:10110", "*:10110", "localhost:10110" or "[::1]:10110";
// nothing for any other text. A port alone listens on this machine only: reaching other machines
// is an explicit choice of address.
std::optional<ShareAddress> parse_share_address(std::string_view text);

// The address as parse_share_address reads it back: "127.0.0.1:10110", "[::1]:10110".
std::string share_address_text(const ShareAddress& address);

}  // namespace pelorix::share
