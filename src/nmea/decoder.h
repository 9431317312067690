// The sentence decoder: one NMEA 0183 line in, readings of what it measured out.
#pragma once

#include <string_view>

#include "nmea/readings.h"

namespace pelorix::nmea {

// Decodes one line (without its CR LF) into `out`, which it clears first. Lines that do not start
// with "$", proprietary sentences ("$P...") and formatters other than GLL, GGA, DBT, RMA, RMC, MTW
// and VWR yield nothing. The readings' views point into `line`.
void decode_sentence(std::string_view line, Readings& out);

}  // namespace pelorix::nmea
