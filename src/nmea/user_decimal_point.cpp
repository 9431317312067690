// The user's decimal separator, from the C library's locale data.
#include "nmea/user_decimal_point.h"

#include <clocale>

namespace pelorix::nmea {

std::string user_decimal_point() {
  // setlocale() rather than a locale object of its own (newlocale()): glibc's newlocale() keeps
  // its copy of LOCPATH, which the sanitizer runs report as a leak.
  const bool installed = std::setlocale(LC_NUMERIC, "") != nullptr;
  std::string point = installed ? std::localeconv()->decimal_point : ".";
  std::setlocale(LC_NUMERIC, "C");
  return point.empty() ? "." : point;
}

}  // namespace pelorix::nmea
