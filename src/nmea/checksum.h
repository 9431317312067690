// The checksum an NMEA 0183 sentence may carry: "*" and two hexadecimal digits at its end, the
// exclusive-or of every character between "$" (or "!") and "*".
#pragma once

#include <string_view>

#include "nmea/line_scan.h"

namespace pelorix::nmea {

enum class Checksum {
  absent,  // no "*": many bridges and older devices send none, and their sentences are shown
  good,    // the digits match the characters
  wrong,   // the digits do not match, or the "*" has no checksum behind it: the line was damaged
};

// What the checksum of `line` (without its CR LF) says. The forms devices really send are read
// as the intact sentences they are:
//
//   after the first "*"                          example         verdict
//   two hex digits, either case                  *3C  *3c        compared
//   one hex digit (the leading zero dropped)     *9              compared, as 09
//   one or two digits, then a stray character    *3,  *3C\t      compared, the rest ignored
//   no hex digit                                 *  *G1  * 3C    wrong
//   three or more hex digits                     *3C0            wrong (spliced or damaged)
//   another "*" further on                       *4,f,M*2C       wrong ("*" is no field text)
//
// A sentence with a checksum is wrong, too, when a character before its "*" is no printable
// ASCII: NMEA 0183 sends none, and two equal bytes of noise cancel out of the exclusive-or.
//
// Lines that do not start with "$" or "!" are no sentences and carry no checksum (absent).
Checksum check_checksum(std::string_view line);
// The same from the line's scan, for a caller that has one.
Checksum check_checksum(std::string_view line, const LineScan& scan);

}  // namespace pelorix::nmea
