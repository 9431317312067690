// Number patterns and read-out recipes, as tables of value, pattern and expected text.
#include "nmea/format.h"

#include "nmea/fields.h"
#include "nmea/quoted.h"

#include <gtest/gtest.h>

#include <charconv>
#include <limits>
#include <optional>
#include <random>
#include <string>

namespace {

using namespace pelorix::nmea;

// Wraps append_number so a table row can compare whole text: the string starts empty, so the
// result is exactly what was appended. A double argument converts implicitly to Decimal, which
// lets the number table hold plain doubles.
std::string format_number(const Decimal& value, std::string_view pattern,
                          std::string_view decimal_point) {
  std::string out;
  append_number(out, value, pattern, decimal_point);
  return out;
}

// The same wrapper for append_position_text. Degrees and hemisphere are the raw field text, and
// minutes may be empty; the recipes expect an empty value to give the dash placeholder.
std::string position_text(std::string_view degrees, std::string_view degrees_pattern,
                          std::optional<Decimal> minutes, std::string_view hemisphere,
                          std::string_view decimal_point) {
  std::string out;
  append_position_text(out, degrees, degrees_pattern, minutes, hemisphere, decimal_point);
  return out;
}

// One row of the number table. The legend is streamed into the failure message, so a failing row
// names itself.
struct NumberCase {
  double value;
  const char* pattern;
  const char* decimal_point;
  const char* expected;
  const char* legend;
};

class FormatNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(FormatNumberTest, RendersThePattern) {
  const NumberCase& c = GetParam();
  // Exact string equality: any difference in padding, sign, separator or rounding fails the row.
  EXPECT_EQ(format_number(c.value, c.pattern, c.decimal_point), c.expected) << c.legend;
}

// The rows walk the rounding rules. 45.5 in "000" gives "046" and 44.5 gives "045", so halves go
// away from zero rather than to even. 2.65 sits a hair below the half as a double yet gives 2.7,
// so rounding follows the digits as written. Infinity and NaN give "- - - - -".
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatNumberTest,
    ::testing::Values(
        NumberCase{7, "00", ".", "07", "leading zero"},
        NumberCase{48, "00", ".", "48", "two digits"},
        NumberCase{123, "00", ".", "123", "wider than the pattern"},
        NumberCase{7, "000", ".", "007", "two leading zeros"},
        NumberCase{45.5, "000", ".", "046", "half rounds up"},
        NumberCase{44.5, "000", ".", "045", "even half rounds up too, not to even"},
        NumberCase{7.0384, "00.00", ".", "07.04", "minutes"},
        NumberCase{31.5, "00.00", ".", "31.50", "trailing zero"},
        NumberCase{59.996, "00.00", ".", "60.00", "rounds up to 60"},
        NumberCase{0.004, "00.00", ".", "00.00", "rounds down to zero"},
        NumberCase{0.012, "00.00", ".", "00.01", "value below one"},
        NumberCase{0, "#0.0", ".", "0.0", "zero"},
        NumberCase{12.345, "#0.0", ".", "12.3", "rounds down"},
        NumberCase{6.25, "#0.0", ".", "6.3", "exact binary half rounds away from zero"},
        NumberCase{0.15, "#0.0", ".", "0.2", "0.15 is a half as written"},
        NumberCase{2.65, "#0.0", ".", "2.7", "a hair below the half in binary, a half as written"},
        NumberCase{0.05, "#0.0", ".", "0.1", "carry into a new digit"},
        NumberCase{9.96, "#0.0", ".", "10.0", "carry through nines"},
        NumberCase{359.96, "#0.0", ".", "360.0", "course that rounds to 360"},
        NumberCase{-1.5, "#0.0", ".", "-1.5", "negative"},
        NumberCase{-6.25, "#0.0", ".", "-6.3", "negative half away from zero"},
        NumberCase{-0.04, "#0.0", ".", "0.0", "negative that rounds to zero has no sign"},
        NumberCase{-0.0, "#0.0", ".", "0.0", "negative zero"},
        NumberCase{1234567.25, "#0.0", ".", "1234567.3", "no grouping separators"},
        NumberCase{1e20, "#0.0", ".", "100000000000000000000.0", "large value in full"},
        NumberCase{1e-300, "#0.0", ".", "0.0", "tiny value"},
        NumberCase{12.345, "#0.0", ",", "12,3", "German separator"},
        NumberCase{7.0384, "00.00", ",", "07,04", "German minutes"},
        NumberCase{std::numeric_limits<double>::infinity(), "#0.0", ".", "- - - - -",
                   "infinity never shows"},
        NumberCase{std::numeric_limits<double>::quiet_NaN(), "000", ".", "- - - - -",
                   "nan never shows"}));

// A recipe row holds text that is already built: each position_text or run call in the table
// executes while the suite's values are made, and the test only compares.
struct RecipeCase {
  std::string text;
  const char* expected;
  const char* legend;
};

class RecipeTest : public ::testing::TestWithParam<RecipeCase> {};

TEST_P(RecipeTest, GluesUnitsAndSigns) {
  EXPECT_EQ(GetParam().text, GetParam().expected) << GetParam().legend;
}

// Calls any append-style function with a fresh string as its first argument and the rest after it,
// so recipes with different parameter lists share one table column. Args are taken by value, so a
// literal such as "." arrives as const char*.
template <typename Append, typename... Args>
std::string run(Append append, Args... args) {
  std::string out;
  append(out, args...);
  return out;
}

// An empty optional standing for a missing field. Passed to position_text it becomes an empty
// std::optional<Decimal>; passed to the other recipes it is the missing reading that must give the
// placeholder.
const std::optional<double> none;

// The position rows show the carry rule. Minutes below 60 that round to 60.00, such as 59.996 or
// 59.995, add a degree, while minutes of 60 or more stay as received. A result past 90 latitude or
// 180 longitude, a short degree field or a non-digit one yields the placeholder.
INSTANTIATE_TEST_SUITE_P(
    Recipes, RecipeTest,
    ::testing::Values(
        RecipeCase{position_text("48", "00", 7.038, "N", "."), "48° 07.04' N", "latitude"},
        RecipeCase{position_text("011", "000", 31.0, "E", "."), "011° 31.00' E", "longitude"},
        RecipeCase{position_text("48", "00", 59.996, "N", "."), "49° 00.00' N",
                   "minutes rounding to 60 carry into the degrees"},
        RecipeCase{position_text("179", "000", 59.999, "W", "."), "180° 00.00' W",
                   "carry up to 180"},
        RecipeCase{position_text("48", "00", 65.5, "N", "."), "48° 65.50' N",
                   "minutes of 60 or more as received are shown as received"},
        RecipeCase{position_text("48", "00", 60.001, "N", "."), "48° 60.00' N",
                   "received minutes just above 60 round to 60.00 and do not carry"},
        RecipeCase{position_text("48", "00", 60.0, "N", "."), "48° 60.00' N",
                   "received minutes of exactly 60 do not carry"},
        RecipeCase{position_text("48", "00", 59.995, "N", "."), "49° 00.00' N",
                   "59.995 is a half and carries"},
        RecipeCase{position_text("90", "00", 0.0, "N", "."), "90° 00.00' N", "the pole"},
        RecipeCase{position_text("89", "00", 59.999, "S", "."), "90° 00.00' S",
                   "carry up to the pole"},
        RecipeCase{position_text("90", "00", 0.01, "N", "."), "- - - - -",
                   "a minute beyond the pole is no position"},
        RecipeCase{position_text("90", "00", 59.999, "N", "."), "- - - - -",
                   "a carry beyond the pole is no position"},
        RecipeCase{position_text("99", "00", 59.999, "N", "."), "- - - - -",
                   "latitude 99: no position, and never a third degree digit"},
        RecipeCase{position_text("91", "00", 0.0, "N", "."), "- - - - -",
                   "latitude beyond 90 is no position"},
        RecipeCase{position_text("180", "000", 0.004, "W", "."), "180° 00.00' W",
                   "the antimeridian, minutes rounding to zero"},
        RecipeCase{position_text("180", "000", 0.006, "W", "."), "- - - - -",
                   "beyond the antimeridian by a hundredth of a minute"},
        RecipeCase{position_text("181", "000", 0.0, "E", "."), "- - - - -",
                   "longitude beyond 180 is no position"},
        RecipeCase{position_text("999", "000", 59.999, "E", "."), "- - - - -",
                   "longitude 999: no position, and never a fourth degree digit"},
        RecipeCase{position_text(",,", "00", 0.0, ",", "."), "- - - - -",
                   "no fix: degrees are commas"},
        RecipeCase{position_text("4", "00", 0.0, "N", "."), "- - - - -", "degrees cut short"},
        RecipeCase{position_text("48", "00", none, "N", "."), "- - - - -", "minutes missing"},
        RecipeCase{position_text("48", "00", 7.038, "\xE9", "."), "48° 07.04' é",
                   "a Latin-1 letter comes out as UTF-8"},
        RecipeCase{position_text("48", "00", 7.038, "N", ","), "48° 07,04' N", "German minutes"},
        RecipeCase{run(append_course_text, 84.4, "."), "84.4°", "course"},
        RecipeCase{run(append_course_text, none, "."), "- - - - -", "course missing"},
        RecipeCase{run(append_speed_text, 22.4, Unit::knots, "."), "22.4 Kn", "speed"},
        RecipeCase{run(append_speed_text, 41.5, Unit::kilometres_per_hour, "."), "41.5 km/h",
                   "speed in km/h"},
        RecipeCase{run(append_speed_text, 11.5, Unit::metres_per_second, ","), "11,5 m/s",
                   "speed in m/s"},
        RecipeCase{run(append_speed_text, none, Unit::metres_per_second, "."), "- - - - -",
                   "speed missing"},
        RecipeCase{run(append_depth_text, 3.7, Unit::metres, "."), "3.7 Mtr.", "metres"},
        RecipeCase{run(append_depth_text, 12.1, Unit::feet, "."), "12.1 ft.", "feet"},
        RecipeCase{run(append_depth_text, 2.0, Unit::fathoms, "."), "2.0 fm.", "fathoms"},
        RecipeCase{run(append_water_temperature_text, 18.5, "C", "."), "18.5° C", "temperature"},
        RecipeCase{run(append_water_temperature_text, 0.0, "C", "."), "0.0° C", "zero temperature"},
        RecipeCase{run(append_water_temperature_text, none, "C", "."), "- - - - -",
                   "temperature missing"},
        RecipeCase{run(append_wind_angle_text, 45.0, "R", "."), ">> 045°", "wind from the right"},
        RecipeCase{run(append_wind_angle_text, 45.0, "L", "."), "045° <<", "wind from the left"},
        RecipeCase{run(append_wind_angle_text, 0.0, "R", "."), ">> 000°", "dead ahead, right"},
        RecipeCase{run(append_wind_angle_text, 0.0, "L", "."), "000° <<", "dead ahead, left"},
        RecipeCase{run(append_wind_angle_text, 45.0, "", "."), "045° <<",
                   "any side but R is the left"},
        RecipeCase{run(append_wind_angle_text, none, "R", "."), "- - - - -", "angle missing"}));

}  // namespace

namespace {

// A field's digits and the double they stand for must render alike, or the display would
// depend on how a number reached it.
TEST(FormatNumber, FieldDigitsAndTheirDoubleRenderAlike) {
  // A fixed seed keeps the 20000 generated texts the same on every run, so a failure reproduces.
  std::mt19937_64 random(2026);
  const char* patterns[] = {"00", "000", "00.00", "#0.0"};
  for (int i = 0; i < 20000; ++i) {
    // One text in four gets a minus sign. Zero to four integer digits and zero to five decimals
    // follow, so texts like "5." and ".5" occur.
    std::string text = random() % 4 == 0 ? "-" : "";
    const int integer_digits = static_cast<int>(random() % 5);
    const int decimals = static_cast<int>(random() % 6);
    for (int k = 0; k < integer_digits; ++k) text += static_cast<char>('0' + random() % 10);
    text += '.';
    for (int k = 0; k < decimals; ++k) {
      // Many fives and nines, where rounding goes wrong.
      const unsigned r = random() % 4;
      // Two draws in four are forced to 5 or 9, and the rest are any digit.
      text += r == 0 ? '5' : r == 1 ? '9' : static_cast<char>('0' + random() % 10);
    }
    // A bare "." or "-." has no digits to compare and is skipped.
    if (integer_digits + decimals == 0) continue;
    double value = 0;
    // The digits after any minus are parsed into the double, and the sign is applied afterwards.
    std::from_chars(text.data() + (text[0] == '-'), text.data() + text.size(), value);
    if (text[0] == '-') value = -value;
    // read_decimal must accept every generated text, including those with an empty integer or
    // fraction part.
    const auto digits = pelorix::nmea::read_decimal(text);
    ASSERT_TRUE(digits.has_value()) << text;
    for (const char* pattern : patterns) {
      // For each of the four patterns, the Decimal read from the text and the double parsed from
      // it must render identical strings.
      ASSERT_EQ(format_number(*digits, pattern, "."), format_number(value, pattern, "."))
          << text << " with " << pattern;
    }
  }
}

// What a number in a pattern reads, worked out on its decimal text: the digits padded with zeros
// to the pattern's places and one more, rounded half away from zero on that digit.
std::string rounded_by_hand(const Decimal& d, int integer_digits, int decimals,
                            std::string_view point) {
  // The value's digits from 10^(width - 1) down to 10^-(decimals + 1).
  const int width = std::max(static_cast<int>(d.point), 0) + 1;
  // Worked example: 59.996 is digits 59996 with point 2, so width is 3 and all has 3 + 2 + 1 = 6
  // places, filled as "059996". The spare leading place takes a carry, as when 9.96 becomes 10.0.
  std::string all(static_cast<std::size_t>(width + decimals + 1), '0');
  // Digits that fall beyond the one extra rounding place are dropped; only that place decides the
  // rounding.
  for (int i = 0; i < d.count; ++i) {
    const int place = width - d.point + i;  // the digit 0.d1d2... * 10^point stands here
    if (place >= 0 && place < static_cast<int>(all.size()))
      all[static_cast<std::size_t>(place)] = d.digits[i];
  }
  // Rounding up when the digit after the last shown place is 5 or more gives half away from zero,
  // because that digit alone tells whether the rest reaches a half; the sign is handled
  // separately. In the example the trailing 6 rounds up.
  const bool up = all.back() >= '5';
  all.pop_back();
  // The carry walks left, turning 9s into 0s until a digit below 9 takes it: "05999" becomes
  // "06000".
  for (int i = static_cast<int>(all.size()) - 1; up && i >= 0; --i) {
    if (all[static_cast<std::size_t>(i)] != '9') {
      ++all[static_cast<std::size_t>(i)];
      break;
    }
    all[static_cast<std::size_t>(i)] = '0';
  }
  // In the example the integer part is "060" and the fraction "00".
  std::string integer = all.substr(0, static_cast<std::size_t>(width));
  const std::string fraction = all.substr(static_cast<std::size_t>(width));
  // All leading zeros are stripped; when the integer is zero, find_first_not_of gives npos, capped
  // at the size. The pattern's minimum integer digits are then padded back: "060" becomes "60",
  // and "#.00" with integer_digits 0 can leave the integer part empty.
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
  if (static_cast<int>(integer.size()) < integer_digits) {
    integer.insert(0, static_cast<std::size_t>(integer_digits) - integer.size(), '0');
  }
  // The minus sign is dropped when every shown digit is zero, so -0.004 in "00.00" reads "00.00".
  const bool zero = (integer + fraction).find_first_not_of('0') == std::string::npos;
  // With no decimals, the separator is left out as well.
  return std::string(d.negative && !zero ? "-" : "") + integer +
         (decimals > 0 ? std::string(point) + fraction : "");
}

// Every pattern and separator, numbers of one to fifteen digits from far below one to far beyond
// what the read-outs show: nines that carry, halves, zeros that round away. The quick way takes
// what a read-out shows; the digit-by-digit way the rest (eighteen digits and more once rounded,
// a separator longer than eight bytes); both must read as worked out by hand.
TEST(FormatNumber, ReadsAsRoundedByHand) {
  // A fixed seed, so the 50000 random decimals repeat on every run.
  std::mt19937_64 random(35);
  // integer_digits and decimals restate by hand each pattern's minimum integer places and decimal
  // places for the reference rounding. The nineteen-digit pattern gives results of twenty digits.
  const struct {
    const char* pattern;
    int integer_digits;
    int decimals;
  } patterns[] = {{"#0.0", 1, 1},
                  {"000", 3, 0},
                  {"00.00", 2, 2},
                  {"#0", 1, 0},
                  {"0.000", 1, 3},
                  {"#.00", 0, 2},
                  {"0000000000000000000.0", 19, 1}};
  // The separators include a non-ASCII character and a nine-byte text.
  const char* points[] = {".", ",", "\u066B", "<a point>"};
  for (int i = 0; i < 50000; ++i) {
    Decimal d;
    d.negative = random() % 2 == 0;
    // Between one and Decimal::max_digits significant digits are drawn. One draw in three is
    // forced to 9, one in three to 5, and the rest are any digit.
    d.count = static_cast<std::uint8_t>(1 + random() % Decimal::max_digits);
    for (int k = 0; k < d.count; ++k) {
      const unsigned r = random() % 3;
      d.digits[static_cast<std::size_t>(k)] = r == 0   ? '9'
                                              : r == 1 ? '5'
                                                       : static_cast<char>('0' + random() % 10);
    }
    // A nonzero first digit plus trimmed trailing zeros leave the digits with no leading or
    // trailing zeros. The trimming loop can never empty them, since the first digit is nonzero.
    d.digits[0] = d.digits[0] == '0' ? '1' : d.digits[0];
    while (d.digits[static_cast<std::size_t>(d.count - 1)] == '0') --d.count;
    // point runs from -8 to 21, so values range from about 10^-9 up to just under 10^21.
    d.point = static_cast<std::int16_t>(static_cast<int>(random() % 30) - 8);
    for (const auto& p : patterns) {
      // Each pattern draws its own separator.
      const char* point = points[random() % std::size(points)];
      // On failure, the value is printed with its sign as 0.digits e point.
      ASSERT_EQ(format_number(d, p.pattern, point),
                rounded_by_hand(d, p.integer_digits, p.decimals, point))
          << (d.negative ? "-0." : "0.") << std::string(d.digits.data(), d.count) << "e" << d.point
          << " in " << p.pattern << " with " << point;
    }
  }
}

// A name for scripts: a JSON string that a JSON reader gives back as the name, never a broken
// line or an unterminated string.
TEST(Quoted, IsAJsonStringOfTheName) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"WP7", R"("WP7")"},     {"004", R"("004")"},          {R"(Pier "B")", R"("Pier \"B\"")"},
      {R"(a\b)", R"("a\\b")"}, {"S\374d", "\"S\303\274d\""}, {"a\tb\n", R"("a\u0009b\u000a")"},
      {"", R"("")"},
  };
  for (const auto& [name, json] : cases) {
    std::string out;
    // append_quoted appends to out, which starts empty here, so the whole result is compared.
    append_quoted(out, name);
    EXPECT_EQ(out, json) << name;
  }
}

}  // namespace
