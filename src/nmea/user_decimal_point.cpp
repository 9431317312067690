// The user's decimal separator, read from a locale object of its own.
#include "nmea/user_decimal_point.h"

#include <langinfo.h>
#include <locale.h>

namespace pelorix::nmea {

std::string user_decimal_point() {
  // newlocale() rather than setlocale(): the process's own locale stays as it is, so nothing
  // else (number reading, another thread) sees a change.
  const locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (user == static_cast<locale_t>(nullptr)) return ".";
  std::string point = nl_langinfo_l(RADIXCHAR, user);
  freelocale(user);
  return point.empty() ? "." : point;
}

}  // namespace pelorix::nmea
