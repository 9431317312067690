// Conversions between Decimal and double; used only where a number does not arrive as digits.
#include "nmea/decimal.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>

#include "nmea/words.h"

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
  // Trailing zeros carry no information: cut off eight, four, two and one at a time, as far as
  // they go (a whole number of fifteen digits has at most fourteen).
  int n = max_digits;
  for (const auto& [power, zeros] :
       {std::pair{std::uint64_t{100000000}, 8}, std::pair{std::uint64_t{10000}, 4},
        std::pair{std::uint64_t{100}, 2}, std::pair{std::uint64_t{10}, 1}}) {
    if (whole % power == 0) {
      whole /= power;
      n -= zeros;
    }
  }
  count = static_cast<std::uint8_t>(n);
  for (int i = n - 1; i >= 0; --i, whole /= 10) {
    digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + whole % 10);
  }
  point = static_cast<std::int16_t>(exponent + 1);
}

namespace {

// Up to eight digits, the first in the lowest byte, as the whole number they spell: the usual
// eight-at-a-time conversion (pairs, then fours, then the eight), fewer digits moved up behind
// leading zeros.
std::uint64_t whole_of_eight(std::uint64_t word, int n) {
  std::uint64_t v = (word - each_byte * '0') << (8 * (8 - n));
  v = (v * 10 + (v >> 8)) & 0x00ff00ff00ff00ff;
  v = (v * 100 + (v >> 16)) & 0x0000ffff0000ffff;
  return (v * 10000 + (v >> 32)) & 0xffffffff;
}

constexpr std::uint64_t whole_powers_of_ten[] = {1,      10,      100,      1000,     10000,
                                                 100000, 1000000, 10000000, 100000000};

// The digits (one to fifteen) as one whole number, eight at a time: the sixteen bytes of the
// digits are always there to be read.
std::uint64_t whole_number(const Decimal& d) {
  const std::uint64_t first = word_at(d.digits.data());
  if (d.count <= 8) return whole_of_eight(first, d.count);
  return whole_of_eight(first, 8) * whole_powers_of_ten[d.count - 8] +
         whole_of_eight(word_at(d.digits.data() + 8), d.count - 8);
}

// The long way, through from_chars, for a value beyond 22 places either side of the point: kept
// out of the quick way's function, whose calls then need no frame for its text.
[[gnu::noinline]] double printed_and_read(const Decimal& d) {
  char text[Decimal::max_digits + 16];
  char* p = text;
  *p++ = '0';
  *p++ = '.';
  for (int i = 0; i < d.count; ++i) *p++ = d.digits[static_cast<std::size_t>(i)];
  *p++ = 'e';
  p = std::to_chars(p, text + sizeof text, static_cast<int>(d.point)).ptr;
  double value = 0;
  std::from_chars(text, p, value);
  return d.negative ? -value : value;
}

}  // namespace

double Decimal::to_double() const {
  if (!finite) return NAN;
  if (count == 0) return negative ? -0.0 : 0.0;
  // Fifteen digits are a whole number below 2^53, and a power of ten up to 1e22 is exact: one
  // division or multiplication of the two is the correctly rounded double, as from_chars gives it,
  // at a fraction of the cost. Every field an instrument sends takes this way.
  const int exponent = point - count;
  if (exponent < -22 || exponent > 22) return printed_and_read(*this);
  const double m = static_cast<double>(whole_number(*this));
  const double value =
      exponent < 0 ? m / exact_powers_of_ten[-exponent] : m * exact_powers_of_ten[exponent];
  return negative ? -value : value;
}

}  // namespace pelorix::nmea
