// Conversions between Decimal and double; used only where a number does not arrive as digits.
#include "nmea/decimal.h"

#include <charconv>
#include <cmath>

namespace pelorix::nmea {

Decimal::Decimal(double value) {
  if (!std::isfinite(value)) {
    finite = false;
    return;
  }
  negative = std::signbit(value);
  if (value == 0) return;
  char text[32];
  const auto res = std::to_chars(text, text + sizeof text, std::fabs(value),
                                 std::chars_format::scientific, max_digits - 1);
  const char* p = text;
  int n = 0;
  for (; p < res.ptr && *p != 'e'; ++p) {
    if (*p != '.') digits[n++] = *p;
  }
  while (n > 0 && digits[n - 1] == '0') --n;  // trailing zeros carry no information
  count = static_cast<std::uint8_t>(n);
  int exponent = 0;
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), res.ptr, exponent);
  point = static_cast<std::int16_t>(exponent + 1);
}

double Decimal::to_double() const {
  if (!finite) return NAN;
  if (count == 0) return negative ? -0.0 : 0.0;
  char text[max_digits + 16];
  char* p = text;
  *p++ = '0';
  *p++ = '.';
  for (int i = 0; i < count; ++i) *p++ = digits[i];
  *p++ = 'e';
  p = std::to_chars(p, text + sizeof text, static_cast<int>(point)).ptr;
  double value = 0;
  std::from_chars(text, p, value);
  return negative ? -value : value;
}

}  // namespace pelorix::nmea
