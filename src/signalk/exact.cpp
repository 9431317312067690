// Digits as a plain integer string times a power of ten; a handful of operations on those.
#include "signalk/exact.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace pelorix::signalk {

namespace {

using nmea::Decimal;

// Values this far apart in magnitude are outside any instrument's range; their sum is the larger.
constexpr int max_alignment = 60;

// value = (negative ? -1 : 1) * digits * 10^exponent, digits most significant first.
struct Wide {
  // The sign applies to the whole magnitude, so rounding and subtraction work on digits alone.
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

// The value is digits times 10^(point - count), so 287.65 (digits 28765, count 5, point 3) widens
// to exponent -2.
Wide widen(const Decimal& d) {
  Wide w;
  w.negative = d.negative;
  w.digits.assign(d.digits.data(), d.count);
  w.exponent = d.point - d.count;
  return w;
}

void strip_leading_zeros(std::string& digits) {
  const auto first = digits.find_first_not_of('0');
  digits.erase(0, first == std::string::npos ? digits.size() : first);
}

// Leading zeros go, and digits that are all zero give the default Decimal. More than max_digits
// digits are cut and rounded on the first digit dropped, so a 5 rounds away from zero whatever the
// sign.
Decimal narrow(Wide w) {
  strip_leading_zeros(w.digits);
  Decimal d;
  if (w.digits.empty()) return d;
  d.negative = w.negative;
  int length = static_cast<int>(w.digits.size());
  if (length > Decimal::max_digits) {
    const bool up = w.digits[Decimal::max_digits] >= '5';
    w.exponent += length - Decimal::max_digits;
    w.digits.resize(Decimal::max_digits);
    if (up) {
      int i = Decimal::max_digits - 1;
      while (i >= 0 && w.digits[i] == '9') w.digits[i--] = '0';
      if (i >= 0) {
        ++w.digits[i];
      } else {
        // All nines: 999 becomes 1000. A 1 goes in front, the last zero is dropped to keep
        // max_digits, and the exponent grows by one.
        w.digits.insert(w.digits.begin(), '1');
        w.digits.pop_back();
        ++w.exponent;
      }
    }
    length = Decimal::max_digits;
  }
  // Trailing zeros move into the exponent, so 1450 at exponent -2 is stored as 145 with point 2,
  // that is 14.5.
  while (length > 0 && w.digits[length - 1] == '0') {
    --length;
    ++w.exponent;
  }
  std::copy_n(w.digits.begin(), length, d.digits.begin());
  d.count = static_cast<std::uint8_t>(length);
  d.point = static_cast<std::int16_t>(w.exponent + length);
  return d;
}

// Both to the smaller exponent, padded to the same length.
void align(Wide& a, Wide& b) {
  // Example: 145e-1 and 27315e-2 become 01450 and 27315, both at exponent -2.
  const int exponent = std::min(a.exponent, b.exponent);
  a.digits.append(static_cast<std::size_t>(a.exponent - exponent), '0');
  b.digits.append(static_cast<std::size_t>(b.exponent - exponent), '0');
  a.exponent = b.exponent = exponent;
  const std::size_t length = std::max(a.digits.size(), b.digits.size());
  a.digits.insert(0, length - a.digits.size(), '0');
  b.digits.insert(0, length - b.digits.size(), '0');
}

std::string add_magnitudes(const std::string& a, const std::string& b) {
  // Both inputs have one length, as align leaves them. The extra leading digit takes the last
  // carry, and narrow strips it when it is 0.
  std::string sum(a.size() + 1, '0');
  int carry = 0;
  for (std::size_t i = a.size(); i-- > 0;) {
    const int digit = (a[i] - '0') + (b[i] - '0') + carry;
    sum[i + 1] = static_cast<char>('0' + digit % 10);
    carry = digit / 10;
  }
  sum[0] = static_cast<char>('0' + carry);
  return sum;
}

// a - b for a >= b, both of one length.
std::string subtract_magnitudes(const std::string& a, const std::string& b) {
  std::string difference(a.size(), '0');
  int borrow = 0;
  for (std::size_t i = a.size(); i-- > 0;) {
    int digit = (a[i] - '0') - (b[i] - '0') - borrow;
    borrow = digit < 0 ? 1 : 0;
    difference[i] = static_cast<char>('0' + digit + 10 * borrow);
  }
  return difference;
}

Decimal sum(const Decimal& a, const Decimal& b) {
  if (a.is_zero()) return b;
  if (b.is_zero()) return a;
  // Infinite values, and points more than max_alignment apart, go through double, which keeps the
  // zeros align pads bounded.
  if (!a.finite || !b.finite || std::abs(a.point - b.point) > max_alignment) {
    return Decimal(a.to_double() + b.to_double());
  }
  Wide x = widen(a);
  Wide y = widen(b);
  align(x, y);
  Wide result;
  result.exponent = x.exponent;
  if (x.negative == y.negative) {
    result.negative = x.negative;
    result.digits = add_magnitudes(x.digits, y.digits);
  } else if (x.digits >= y.digits) {
    result.negative = x.negative;
    result.digits = subtract_magnitudes(x.digits, y.digits);
  } else {
    result.negative = y.negative;
    result.digits = subtract_magnitudes(y.digits, x.digits);
  }
  return narrow(result);
}

}  // namespace

Decimal exact_difference(const Decimal& a, const Decimal& b) {
  // Subtraction is sum with b's sign flipped: 287.65 - 273.15 gives 28765 - 27315 = 01450 at
  // exponent -2, which narrow makes 14.5.
  Decimal minus_b = b;
  minus_b.negative = !b.negative;
  return sum(a, minus_b);
}

Decimal exact_product(const Decimal& a, int factor) {
  if (!a.finite) return a;
  Wide w = widen(a);
  if (factor < 0) {
    w.negative = !w.negative;
    factor = -factor;
  }
  // The ten extra digits hold the final carry, which stays below factor. Example: 0.0811 times 60
  // is 811 times 60 = 48660 at exponent -4, that is 4.866.
  std::string product(w.digits.size() + 10, '0');
  long long carry = 0;
  std::size_t out = product.size();
  for (std::size_t i = w.digits.size(); i-- > 0;) {
    const long long digit = (w.digits[i] - '0') * static_cast<long long>(factor) + carry;
    product[--out] = static_cast<char>('0' + digit % 10);
    carry = digit / 10;
  }
  while (carry > 0) {
    product[--out] = static_cast<char>('0' + carry % 10);
    carry /= 10;
  }
  w.digits = product;
  return narrow(w);
}

WholeAndFraction split_whole(const Decimal& a) {
  WholeAndFraction parts;
  if (!a.finite) {
    parts.whole = a;
    parts.fraction = a;
    return parts;
  }
  // Example: 54.0811 (digits 540811, point 2) keeps 54. 0.05 (point -1) keeps no digits and gives
  // a zero whole. 1200 (digits 12, point 4) keeps both digits at exponent 2.
  const int whole_digits = std::clamp<int>(a.point, 0, a.count);
  Wide whole = widen(a);
  whole.digits.resize(static_cast<std::size_t>(whole_digits));
  whole.exponent = a.point - whole_digits;
  parts.whole = narrow(whole);
  // The subtraction is exact, so 54.0811 - 54 is 0.0811. For a negative a the fraction keeps a's
  // sign.
  parts.fraction = exact_difference(a, parts.whole);
  return parts;
}

}  // namespace pelorix::signalk
