// [ADDRESS:]PORT as --share, the menu and the settings file read it.
#include "share/share_address.h"

#include <gtest/gtest.h>

#include <optional>

using pelorix::share::parse_share_address;
using pelorix::share::share_address_text;
using pelorix::share::ShareAddress;

namespace {

// One row of the table: a text as --share gives it, and the address it must read as, or nullopt
// where it must be refused.
struct AddressCase {
  const char* legend;
  const char* text;
  std::optional<ShareAddress> address;
};

// Both tests below use this table: the first reads every text, the second writes back each address
// that was read.
const AddressCase address_cases[] = {
    {"a port alone stays on this machine", "10110", ShareAddress{"127.0.0.1", 10110}},
    {"another port", "2000", ShareAddress{"127.0.0.1", 2000}},
    {"an IPv4 address", "192.168.1.20:10110", ShareAddress{"192.168.1.20", 10110}},
    {"every address, spelt out", "0.0.0.0:10110", ShareAddress{"0.0.0.0", 10110}},
    {"every address, as a star", "*:10111", ShareAddress{"*", 10111}},
    {"localhost", "localhost:10110", ShareAddress{"localhost", 10110}},
    {"an IPv6 address in brackets", "[::1]:10110", ShareAddress{"::1", 10110}},
    {"the highest port", "65535", ShareAddress{"127.0.0.1", 65535}},
    {"port 0 is no port to give clients", "0", std::nullopt},
    {"beyond the highest port", "65536", std::nullopt},
    {"no port after the colon", "127.0.0.1:", std::nullopt},
    {"a sign", "+10110", std::nullopt},
    {"letters in the port", "10110a", std::nullopt},
    {"an empty text", "", std::nullopt},
    {"a host name to look up", "boat.local:10110", std::nullopt},
    {"an IPv4 address with a part too large", "192.168.1.256:10110", std::nullopt},
    {"an IPv4 address too short", "192.168.1:10110", std::nullopt},
    {"an IPv6 address without brackets", "::1:10110", std::nullopt},
    {"brackets around no IPv6 address", "[boat]:10110", std::nullopt},
    {"a scheme", "tcp://127.0.0.1:10110", std::nullopt},
};

TEST(ShareAddress, ReadsPortAloneOrAddressAndPort) {
  for (const AddressCase& c : address_cases) {
    // The legend and the text name the failing row, since one test runs the whole table.
    EXPECT_EQ(parse_share_address(c.text), c.address) << c.legend << ": " << c.text;
  }
}

TEST(ShareAddress, TextReadsBackAsTheSameAddress) {
  for (const AddressCase& c : address_cases) {
    // A refused text has no address to write back.
    if (!c.address) continue;
    const std::string text = share_address_text(*c.address);
    // Round trip: {"::1", 10110} is written out and must read again as the same host and port.
    EXPECT_EQ(parse_share_address(text), c.address) << c.legend << ": " << text;
  }
  EXPECT_EQ(share_address_text({}), "127.0.0.1:10110");
  // An IPv6 host is written in brackets; without them, "::1:10110" is refused, as the table shows.
  EXPECT_EQ(share_address_text({"::1", 2000}), "[::1]:2000");
}

}  // namespace
