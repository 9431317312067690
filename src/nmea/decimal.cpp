// Conversions between Decimal and double; used only where a number does not arrive as digits.
#include "nmea/decimal.h"

#include <charconv>
#include <cmath>
#include <cstdint>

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

namespace {

// The powers of ten a double holds exactly.
constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

double Decimal::to_double() const {
  if (!finite) return NAN;
  if (count == 0) return negative ? -0.0 : 0.0;
  // Fifteen digits are a whole number below 2^53, and a power of ten up to 1e22 is exact: one
  // division or multiplication of the two is the correctly rounded double, as from_chars gives it,
  // at a fraction of the cost. Every field an instrument sends takes this way.
  const int exponent = point - count;
  if (exponent >= -22 && exponent <= 22) {
    std::uint64_t whole = 0;
    for (int i = 0; i < count; ++i)
      whole = whole * 10 + static_cast<std::uint64_t>(digits[i] - '0');
    const double m = static_cast<double>(whole);
    const double value =
        exponent < 0 ? m / exact_powers_of_ten[-exponent] : m * exact_powers_of_ten[exponent];
    return negative ? -value : value;
  }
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
