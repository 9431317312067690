// The sentences a Seatalk-to-NMEA interface would send about the simulated boat.
#pragma once

#include <string>
#include <string_view>

#include "boat.h"

namespace pelorix::sim {

// One sentence with its checksum and CR LF. `type` is one of GLL GGA RMC RMA DBT MTW VWR MWV VTG
// HDG VHW; without a fix the position fields are empty and the status says so.
std::string sentence(std::string_view type, const BoatState& s, bool fix);

// "$" + body + "*hh\r\n", hh the XOR of the body's bytes.
std::string with_checksum(std::string_view body);

}  // namespace pelorix::sim
