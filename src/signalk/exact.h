// Exact decimal arithmetic for unit conversions whose result must keep the sender's digits.
#pragma once

#include "nmea/decimal.h"

namespace pelorix::signalk {

// a - b, computed on the digits and rounded to Decimal's 15 significant digits (halves away from
// zero), so that 287.65 K minus 273.15 is 14.5 and not 14.499999999999977.
nmea::Decimal exact_difference(const nmea::Decimal& a, const nmea::Decimal& b);
// a * factor, exactly as above.
nmea::Decimal exact_product(const nmea::Decimal& a, int factor);
// The whole part (towards zero) and the rest of a value: 54.0811 gives 54 and 0.0811.
struct WholeAndFraction {
  nmea::Decimal whole;
  nmea::Decimal fraction;
};
WholeAndFraction split_whole(const nmea::Decimal& a);

}  // namespace pelorix::signalk
