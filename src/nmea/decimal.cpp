// Conversions between Decimal and double; used only where a number does not arrive as digits.
#include "nmea/decimal.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace pelorix::nmea {

namespace {

// The powers of ten a double holds exactly.
constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The fifteen significant digits of `magnitude` (positive) without printing it, for a value from
// 1e-7 to below 1e15: scaled by an exact power of ten to fifteen whole digits, the product is off
// by at most an eighth, so rounding it to the nearest whole number gives the correctly rounded
// digits unless it lies near a half or near either end of the fifteen digits. Those few go the
// printed way. Returns false for them.
bool fifteen_digits(double magnitude, std::uint64_t& whole, int& exponent) {
  if (!(magnitude >= 1e-7 && magnitude < 1e15)) return false;
  // magnitude * 10^k has fifteen whole digits: k = 14 - the decimal exponent. The search starts
  // where a bearing's or a speed's k lies.
  int k = 12;
  while (k > 0 && magnitude * exact_powers_of_ten[k] >= 1e15) --k;
  while (k < 22 && magnitude * exact_powers_of_ten[k] < 1e14) ++k;
  const double scaled = magnitude * exact_powers_of_ten[k];
  if (scaled < 1e14 + 1 || scaled > 1e15 - 1) return false;
  const double below = std::floor(scaled);
  const double fraction = scaled - below;
  if (fraction > 0.25 && fraction < 0.75) return false;
  whole = static_cast<std::uint64_t>(below) + (fraction >= 0.75 ? 1 : 0);
  exponent = 14 - k;
  return true;
}

// The same fifteen digits printed, for the values fifteen_digits leaves.
void printed_fifteen_digits(double magnitude, std::uint64_t& whole, int& exponent) {
  char text[32];
  const auto res = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific,
                                 Decimal::max_digits - 1);
  const char* p = text;
  whole = 0;
  for (; p < res.ptr && *p != 'e'; ++p) {
    if (*p != '.') whole = whole * 10 + static_cast<std::uint64_t>(*p - '0');
  }
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), res.ptr, exponent);
}

}  // namespace

Decimal::Decimal(double value) {
  if (!std::isfinite(value)) {
    finite = false;
    return;
  }
  negative = std::signbit(value);
  if (value == 0) return;
  std::uint64_t whole = 0;  // d0 d1 ... d14, the value being d0.d1...d14 * 10^exponent
  int exponent = 0;
  if (!fifteen_digits(std::fabs(value), whole, exponent)) {
    printed_fifteen_digits(std::fabs(value), whole, exponent);
  }
  int n = max_digits;
  while (whole % 10 == 0) {  // trailing zeros carry no information
    whole /= 10;
    --n;
  }
  count = static_cast<std::uint8_t>(n);
  for (int i = n - 1; i >= 0; --i, whole /= 10) {
    digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + whole % 10);
  }
  point = static_cast<std::int16_t>(exponent + 1);
}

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
