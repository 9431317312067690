// The sentence decoder: one line in, what it measured out, and the read-outs the instrument's
// table makes of it.
#include "nmea/decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "display/readout_table.h"
#include "nmea/fields.h"

namespace {

using namespace pelorix::nmea;
using pelorix::Box;

// A decoded line as the display shows it: "Text1(4)=48° 07.04' N; ...; ttl 4" in write order.
std::string describe(std::string_view line, std::string_view dp = ".") {
  Readings readings;
  decode_sentence(line, readings);
  pelorix::PageUpdate d;
  pelorix::place_readings(readings, dp, d);
  std::string out;
  for (int i = 0; i < d.write_count; ++i) {
    const auto& w = d.writes[i];
    out += w.box == Box::upper ? "Text1(" : "Text2(";
    out += std::to_string(w.page) + ")=" + w.text + "; ";
  }
  out += "ttl";
  for (int i = 0; i < d.renewed_count; ++i) out += " " + std::to_string(d.renewed_pages[i]);
  return out;
}

struct DecodeCase {
  const char* legend;
  std::string line;
  const char* expected;
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, WritesTheReadouts) {
  EXPECT_EQ(describe(GetParam().line), GetParam().expected) << GetParam().legend;
}

INSTANTIATE_TEST_SUITE_P(
    Sentences, DecodeTest,
    ::testing::Values(
        DecodeCase{"GLL", "$GPGLL,4807.038,N,01131.000,E,,A",
                   "Text1(4)=48° 07.04' N; Text2(4)=011° 31.00' E; ttl 4"},
        DecodeCase{"GGA skips the time", "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M",
                   "Text1(4)=48° 07.04' N; Text2(4)=011° 31.00' E; ttl 4"},
        DecodeCase{"RMC", "$GPRMC,,A,4807.038,N,01131.000,E,022.4,084.4,,003.1,W",
                   "Text1(4)=48° 07.04' N; Text1(3)=84.4°; Text2(4)=011° 31.00' E; "
                   "Text2(3)=22.4 Kn; ttl 4 3"},
        DecodeCase{"RMC status V is not examined",
                   "$GPRMC,,V,4807.038,N,01131.000,E,022.4,084.4,,003.1,W",
                   "Text1(4)=48° 07.04' N; Text1(3)=84.4°; Text2(4)=011° 31.00' E; "
                   "Text2(3)=22.4 Kn; ttl 4 3"},
        DecodeCase{"RMA", "$GPRMA,A,4807.038,N,01131.000,E,1.1,2.2,5.5,123.4,1.2,E",
                   "Text1(4)=48° 07.04' N; Text1(3)=123.4°; Text2(4)=011° 31.00' E; "
                   "Text2(3)=5.5 Kn; ttl 4 3"},
        DecodeCase{"DBT in metres", "$SDDBT,12.1,f,3.7,M,2.0,F", "Text1(1)=3.7 Mtr.; ttl 1"},
        DecodeCase{"DBT without metres falls back to feet", "$SDDBT,12.1,f,,,2.0,F",
                   "Text1(1)=12.1 ft.; ttl 1"},
        DecodeCase{"DBT with unit M but empty metres shows the feet", "$IIDBT,432.8,f,,M,,F",
                   "Text1(1)=432.8 ft.; ttl 1"},
        DecodeCase{"DBT after losing the bottom shows no depth", "$SDDBT,,f,,M,,F",
                   "Text1(1)=- - - - -; ttl 1"},
        DecodeCase{"MTW renews nothing", "$IIMTW,18.5,C", "Text2(1)=18.5° C; ttl"},
        DecodeCase{"MTW empty, as a plotter sends it", "$SDMTW,,C*1A", "Text2(1)=- - - - -; ttl"},
        DecodeCase{"VWR from the right", "$IIVWR,45.0,R,12.3,N,6.3,M,22.8,K",
                   "Text1(2)=>> 045°; Text2(2)=12.3 Kn; ttl 2"},
        DecodeCase{"VWR from the left", "$IIVWR,45.0,L,12.3,N,6.3,M,22.8,K",
                   "Text1(2)=045° <<; Text2(2)=12.3 Kn; ttl 2"},
        DecodeCase{"VWR without its speed", "$IIVWR,45.0,R,,N",
                   "Text1(2)=>> 045°; Text2(2)=- - - - -; ttl 2"},
        DecodeCase{"other talker, checksum not examined", "$IIGLL,4807.038,N,01131.000,E*00",
                   "Text1(4)=48° 07.04' N; Text2(4)=011° 31.00' E; ttl 4"},
        DecodeCase{"latitude without its leading zero", "$GPGLL,407.038,N,01131.000,E",
                   "Text1(4)=40° 07.04' N; Text2(4)=011° 31.00' E; ttl 4"},
        DecodeCase{"no fix: empty position fields", "$GPGLL,,,,,,V",
                   "Text1(4)=- - - - -; Text2(4)=- - - - -; ttl 4"},
        DecodeCase{"59.996 minutes carry into the degrees", "$GPGLL,4859.996,N,01159.999,E",
                   "Text1(4)=49° 00.00' N; Text2(4)=012° 00.00' E; ttl 4"},
        DecodeCase{"received minutes of 60.001 are shown as received, not carried",
                   "$GPGLL,4860.001,N,01160.001,E",
                   "Text1(4)=48° 60.00' N; Text2(4)=011° 60.00' E; ttl 4"},
        DecodeCase{"degrees beyond their range show no position, not a widened field",
                   "$GPGLL,4859.996,,99959.999",
                   "Text1(4)=49° 00.00' ,; Text2(4)=- - - - -; ttl 4"},
        DecodeCase{"latitude beyond 90 shows no position", "$GPGLL,9130.000,N,18100.000,W",
                   "Text1(4)=- - - - -; Text2(4)=- - - - -; ttl 4"},
        DecodeCase{"southern and western hemispheres", "$GPGLL,3352.128,S,15112.558,W",
                   "Text1(4)=33° 52.13' S; Text2(4)=151° 12.56' W; ttl 4"},
        DecodeCase{"blanks inside a number are skipped", "$IIDBT, 1 2 . 5 ,f,,",
                   "Text1(1)=12.5 ft.; ttl 1"},
        DecodeCase{"1E999 is beyond a double and shows nothing", "$SDDBT,1E999,f,,,,",
                   "Text1(1)=- - - - -; ttl 1"},
        DecodeCase{"1E-999 is as good as zero", "$SDDBT,1E-999,f,,,,", "Text1(1)=0.0 ft.; ttl 1"},
        DecodeCase{"truncated GLL: the longitude is missing", "$GPGLL,4807.038,N",
                   "Text1(4)=48° 07.04' N; Text2(4)=- - - - -; ttl 4"},
        DecodeCase{"truncated RMC: course and speed missing", "$GPRMC,,A,4807.038,N,01131.000,E",
                   "Text1(4)=48° 07.04' N; Text1(3)=- - - - -; Text2(4)=011° 31.00' E; "
                   "Text2(3)=- - - - -; ttl 4 3"},
        DecodeCase{"formatter only", "$GPGLL", "Text1(4)=- - - - -; Text2(4)=- - - - -; ttl 4"},
        // The newer sentences' values are on no default page, and by default their apparent wind,
        // course and speed stay off those pages too.
        DecodeCase{"MWV writes no read-out", "$WIMWV,57.5,R,13.0,N,A*26", "ttl"},
        DecodeCase{"VTG writes no read-out", "$GPVTG,230.5,T,229.1,M,5.6,N,10.4,K,A*19", "ttl"},
        DecodeCase{"VWT writes no read-out", "$IIVWT,039,L,08.10,N,04.17,M,,*2B", "ttl"},
        DecodeCase{"DPT writes no read-out", "$SDDPT,5.3,0.4,*79", "ttl"},
        DecodeCase{"proprietary formatter is ignored", "$PGRME,15.0,M,45.0,M,25.0,M*1C", "ttl"},
        DecodeCase{"proprietary $PGRMC with RMC fields is Garmin's, not an RMC",
                   "$PGRMC,,A,4807.038,N,01131.000,E,022.4,084.4,,003.1,W", "ttl"},
        DecodeCase{"proprietary address whose letters 4 to 6 read GLL",
                   "$PSGLL,4807.038,N,01131.000,E", "ttl"},
        DecodeCase{"proprietary address whose letters 4 to 6 read DBT", "$PXDBT,12.1,f,3.7,M",
                   "ttl"},
        DecodeCase{"line not starting with $", "GPGLL,4807.038,N,01131.000,E", "ttl"},
        DecodeCase{"tail of a sentence the program started in", "1.000,E,,A*2C", "ttl"},
        DecodeCase{"empty line", "", "ttl"}, DecodeCase{"only a dollar", "$", "ttl"}));

TEST(Decoder, GermanSeparatorReachesEveryReadout) {
  EXPECT_EQ(describe("$GPRMC,,A,4807.038,N,01131.000,E,022.4,084.4", ","),
            "Text1(4)=48° 07,04' N; Text1(3)=84,4°; Text2(4)=011° 31,00' E; Text2(3)=22,4 Kn; "
            "ttl 4 3");
}

// The decoder sees only its own line: a short sentence must not take fields from the next one.
TEST(Decoder, ShortSentenceTakesNothingFromTheNextLine) {
  const std::string buffer = "$IIVWR,45.0,R\r\n$SDDBT,12.1,f,3.7,M,2.0,F\r\n";
  const std::string_view first_line = std::string_view(buffer).substr(0, buffer.find("\r\n"));
  EXPECT_EQ(describe(first_line), "Text1(2)=>> 045°; Text2(2)=- - - - -; ttl 2");
}

std::optional<double> read_number(std::string_view text) {
  const auto decimal = read_decimal(text);
  if (!decimal) return std::nullopt;
  return decimal->to_double();
}

struct NumberCase {
  const char* text;
  std::optional<double> expected;
};

TEST(ReadNumber, ReadsLikeTheInstrument) {
  const NumberCase cases[] = {
      {"12.5,f", 12.5},
      {"-1.5", -1.5},
      {"+2", 2.0},
      {".5", 0.5},
      {"1e3", 1000.0},
      {"1E+2,", 100.0},
      {"2.5e-1", 0.25},
      {" \t\n7 . 2 5", 7.25},
      {"1.2.3", 1.2},
      {"12a3", 12.0},
      {"1E", 1.0},
      {"0007", 7.0},
      {",", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {".", std::nullopt},
      {"E5", std::nullopt},
      {"1E999", std::nullopt},
      {"-1E999", std::nullopt},
      {"1E-999", 0.0},
      {"1e99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(read_number(c.text), c.expected) << c.text;
}

TEST(ReadNumber, FourHundredDigitsStayExactToTheDouble) {
  const std::string digits = "1" + std::string(399, '0');  // 1E399: beyond a double
  EXPECT_EQ(read_number(digits), std::nullopt);
  const std::string fraction = "0." + std::string(398, '0') + "1";  // 1E-399
  EXPECT_EQ(read_number(fraction), 0.0);
  const std::string long_pi =
      "3.14159265358979323846264338327950288419716939937510" + std::string(350, '0');
  // Beyond 15 significant digits a number is what a double holds of it, to 15 digits.
  EXPECT_EQ(read_number(long_pi), 3.14159265358979);
}

}  // namespace

namespace {

// A reading as "quantity unit value letter degrees", e.g. "latitude deg 7.038 N 48".
std::string describe_readings(std::string_view line) {
  static const char* const quantities[] = {"depth", "water_temp", "wind_angle", "wind_speed",
                                           "cog",   "sog",        "latitude",   "longitude"};
  static const char* const units[] = {"-", "m", "ft", "kn", "deg"};
  Readings readings;
  decode_sentence(line, readings);
  std::string out;
  for (const Reading& r : readings) {
    if (!out.empty()) out += "; ";
    out += quantities[static_cast<int>(r.quantity)];
    out += ' ';
    out += units[static_cast<int>(r.unit)];
    out += ' ';
    if (r.value) {
      char number[32];
      std::snprintf(number, sizeof number, "%g", r.value->to_double());
      out += number;
    } else {
      out += "absent";
    }
    if (!r.letter.empty()) out += " " + std::string(r.letter);
    if (!r.degrees.empty()) out += " " + std::string(r.degrees);
  }
  return out;
}

}  // namespace

// What leaves the decoder is a measurement in its unit, not a text: what an alarm or a unit
// conversion needs, with the letters and degree digits the exact read-out needs.
TEST(Decoder, SaysWhatEachSentenceMeasured) {
  const std::pair<const char*, const char*> cases[] = {
      {"$SDDBT,12.1,f,3.7,M,2.0,F", "depth m 3.7"},
      {"$SDDBT,12.1,f,,,2.0,F", "depth ft 12.1"},
      {"$SDDBT,,f,,M,,F", "depth m absent"},
      {"$IIMTW,18.5,C", "water_temp - 18.5 C"},
      {"$IIVWR,45.0,L,12.3,N", "wind_angle deg 45 L; wind_speed kn 12.3"},
      {"$GPGLL,4807.038,N,01131.000,E", "latitude deg 7.038 N 48; longitude deg 31 E 011"},
      {"$GPRMC,,A,4807.038,S,01131.000,W,022.4,084.4",
       "latitude deg 7.038 S 48; cog deg 84.4; longitude deg 31 W 011; sog kn 22.4"},
      // Without a fix the letters and degrees are whatever stands there: the commas.
      {"$GPRMA,A,,,,,,,5.5,",
       "latitude deg absent , ,,; cog deg absent; "
       "longitude deg absent , ,,,; sog kn 5.5"},
      {"$WIMWV,57.5,R,13.0,N,A", ""},
      {"$PGRMC,,A,4807.038,N,01131.000,E,022.4,084.4", ""},
      {"GPGLL,4807.038,N", ""},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(describe_readings(line), expected) << line;
}

// A handler that tried to yield more readings than a sentence can hold must stop the program,
// not write past the end of the output.
TEST(ReadingsDeathTest, AFifthReadingStopsInsteadOfOverwritingMemory) {
  Readings readings;
  // A full set is no fault: were one of these to stop the program, the whole test would fail.
  for (std::size_t i = 0; i < Readings::capacity; ++i) {
    readings.add(Quantity::depth, Unit::metres, Decimal(1.5));
  }
  EXPECT_DEATH(readings.add(Quantity::depth, Unit::metres, Decimal(1.5)), "");
}

namespace {

// Which readings of a sentence the receiver sent without a fix, as "latitude longitude ...".
std::string without_fix(std::string_view line) {
  Readings readings;
  decode_sentence(line, readings);
  const char* names[] = {"depth", "water_temp", "wind_angle", "wind_speed",
                         "cog",   "sog",        "latitude",   "longitude"};
  std::string out;
  for (const Reading& r : readings) {
    if (!r.no_fix) continue;
    if (!out.empty()) out += ' ';
    // RMC's date follows the values of the default pages.
    out += r.quantity == Quantity::date_time ? "date_time" : names[static_cast<int>(r.quantity)];
  }
  return out;
}

}  // namespace

// A receiver that lost its fix often repeats its last position; the sentence says so, and every
// value it carries is marked, while its text stays what it always was.
TEST(Decoder, MarksWhatAReceiverSentWithoutAFix) {
  const std::pair<const char*, const char*> cases[] = {
      {"$GPRMC,101500,V,5404.870,N,01107.391,E,6.4,231.8,131226,,",
       "latitude cog longitude sog date_time"},
      {"$GPRMC,101500,A,5404.870,N,01107.391,E,6.4,231.8,131226,,", ""},
      {"$GPRMA,V,5404.870,N,01107.391,E,,,6.4,231.8,,", "latitude cog longitude sog"},
      {"$GPRMA,A,5404.870,N,01107.391,E,,,6.4,231.8,,", ""},
      {"$GPGLL,5404.870,N,01107.391,E,101500,V", "latitude longitude"},
      {"$GPGLL,5404.870,N,01107.391,E,101500,A", ""},
      {"$GPGLL,5404.870,N,01107.391,E", ""},  // before NMEA 2.3: no status, a fix assumed
      {"$GPGGA,101500,5404.870,N,01107.391,E,0,00,,,M,,M,,", "latitude longitude"},
      {"$GPGGA,101500,5404.870,N,01107.391,E,1,08,0.9,5.0,M,,M,,", ""},
      {"$GPGGA,101500,5404.870,N,01107.391,E,,08", ""},  // quality empty: nothing said
      {"$GPGGA,101500,5404.870,N,01107.391,E,2,08", ""},
      {"$SDDBT,12.1,f,3.7,M,2.0,F", ""},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(without_fix(line), expected) << line;
  // The no-fix mark travels to the read-outs, the texts unchanged.
  EXPECT_EQ(describe("$GPRMC,,V,4807.038,N,01131.000,E,022.4,084.4"),
            describe("$GPRMC,,A,4807.038,N,01131.000,E,022.4,084.4"));
  Readings readings;
  decode_sentence("$GPGLL,5404.870,N,01107.391,E,101500,V", readings);
  pelorix::PageUpdate update;
  pelorix::place_readings(readings, ".", update);
  ASSERT_EQ(update.write_count, 2);
  EXPECT_TRUE(update.writes[0].no_fix && update.writes[1].no_fix);
}

// A field's digits become the double that strtod makes of the same text, bit for bit, on the
// quick way for up to fifteen digits and 22 places as on the long way beyond them.
TEST(ReadNumber, ToDoubleIsTheCorrectlyRoundedDouble) {
  std::uint64_t state = 2026;
  const auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return state >> 33;
  };
  for (int i = 0; i < 20000; ++i) {
    const int digits = 1 + static_cast<int>(next() % 17);
    std::string text = next() % 2 ? "-" : "";
    for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + next() % 10);
    text.insert(text.size() - next() % (digits + 1), ".");
    if (next() % 4 == 0) text += "e" + std::to_string(static_cast<int>(next() % 80) - 40);
    const auto value = read_decimal(text);
    ASSERT_TRUE(value) << text;
    // The scanner keeps 15 digits; strtod reads the digits the Decimal kept.
    char kept[64];
    std::snprintf(kept, sizeof kept, "%s0.%.*se%d", value->negative ? "-" : "", value->count,
                  value->digits.data(), static_cast<int>(value->point));
    EXPECT_EQ(value->to_double(), value->count == 0 ? 0.0 : std::strtod(kept, nullptr)) << text;
  }
}

namespace {

// A small generator, the same run after run.
struct Random {
  std::uint64_t state;
  std::uint64_t operator()(std::uint64_t n) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return (state >> 33) % n;
  }
};

// What a plain number's text means, worked out by hand: its significant digits without trailing
// zeros and where its point stands; beyond fifteen digits, the double the text reads as, as
// Decimal keeps one.
Decimal meaning_of(const std::string& text) {
  Decimal d;
  std::string digits;
  int point = 0;
  bool after_point = false;
  for (char c : text) {
    if (c == '-') d.negative = true;
    if (c == '.') after_point = true;
    if (c < '0' || c > '9') continue;
    if (digits.empty() && c == '0') {
      point -= after_point ? 1 : 0;
      continue;
    }
    digits += c;
    point += after_point ? 0 : 1;
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  if (digits.size() > static_cast<std::size_t>(Decimal::max_digits)) {
    return Decimal(std::strtod(text.c_str(), nullptr));
  }
  d.count = static_cast<std::uint8_t>(digits.size());
  d.point = static_cast<std::int16_t>(digits.empty() ? 0 : point);
  std::copy(digits.begin(), digits.end(), d.digits.begin());
  return d;
}

std::string spelled(const std::optional<Decimal>& d) {
  if (!d) return "none";
  return std::string(d->negative ? "-" : "+") + "0." + std::string(d->digits.data(), d->count) +
         "e" + std::to_string(d->point) + (d->finite ? "" : " infinite");
}

}  // namespace

// A field reads the same whatever ends it (a comma, the checksum's "*", the line's end) and
// whether it takes the quick way for plain fields or the scanner's (a blank inside, an exponent,
// more digits than the quick way holds): leading and trailing zeros, signs, a point anywhere,
// up to twenty digits.
TEST(ReadNumber, PlainFieldsReadAlikeWhateverEndsThem) {
  Random random{25};
  for (int i = 0; i < 20000; ++i) {
    std::string text = random(3) == 0 ? "-" : random(8) == 0 ? "+" : "";
    const int digits = 1 + static_cast<int>(random(20));
    for (int d = 0; d < digits; ++d) {
      text += random(3) == 0 ? '0' : static_cast<char>('0' + random(10));
    }
    if (random(4) != 0) text.insert(text.size() - random(digits + 1), ".");
    const std::string expected = spelled(meaning_of(text));
    for (const char* end : {"", ",N", "*1F", ".", "x"}) {
      EXPECT_EQ(spelled(read_decimal(text + end)), expected) << text << end;
    }
    // A blank inside a number is skipped, and an exponent counts.
    std::string blank = text;
    blank.insert(blank.size() - random(2), " ");
    EXPECT_EQ(spelled(read_decimal(blank)), expected) << '"' << blank << '"';
    EXPECT_EQ(spelled(read_decimal(text + "e0")), expected) << text << "e0";
  }
}

// The fields of a line split at its commas up to the checksum's "*", at most FieldList::most of
// them, whatever the line's length and where its commas fall within a word of eight bytes.
TEST(FieldList, SplitsAtEveryCommaBeforeTheChecksum) {
  Random random{2026};
  for (int i = 0; i < 5000; ++i) {
    std::string line = "$";
    const std::size_t length = random(140);
    for (std::size_t c = 0; c < length; ++c) line += ",,,A1.-$"[random(8)];
    if (random(2) == 0) line.insert(random(line.size() + 1), "*");
    // A byte at a time: where each field ends, and where the split stops.
    const std::size_t star = std::min(line.find('*'), line.size());
    std::vector<long> ends = {-1};
    std::size_t stop = star;
    for (std::size_t k = 0; k < star; ++k) {
      if (line[k] != ',') continue;
      ends.push_back(static_cast<long>(k));
      if (ends.size() - 1 == FieldList::most) {
        stop = k + 1;
        break;
      }
    }
    ends.push_back(static_cast<long>(stop));
    const bool spliced = stop > 1 && line.substr(1, stop - 1).find('$') != std::string::npos;

    const FieldList list(line);
    ASSERT_EQ(list.size(), ends.size() - 2) << line;
    for (std::size_t n = 1; n + 1 < ends.size(); ++n) {
      const auto from = static_cast<std::size_t>(ends[n] + 1);
      EXPECT_EQ(list[n], line.substr(from, static_cast<std::size_t>(ends[n + 1]) - from))
          << line << " field " << n;
    }
    EXPECT_EQ(list[ends.size() - 1], "") << line;
    EXPECT_EQ(list.spliced(), spliced) << line;
  }
}

// A value Pelorix works out (a true heading from a compass heading and a variation) keeps the
// fifteen significant digits of its double, correctly rounded as printing them rounds them: for
// sums of instrument figures, for magnitudes from 1e-9 to 1e17, and next to a half in the fifteenth
// digit and to a power of ten.
TEST(DecimalOfDouble, KeepsTheFifteenDigitsPrintingGives) {
  Random random{15};
  std::vector<double> values = {1e15 - 0.5, 999999999999999.4,   99999999999999.95,
                                0.1 + 0.2,  1.0000000000000005,  123456789012345.5,
                                1e-7,       9.999999999999995e-8};
  for (int i = 0; i < 20000; ++i) {
    const double a = static_cast<double>(random(36000)) / 10;
    const double b = static_cast<double>(random(400)) / 10 - 20;
    values.push_back(a + b);
    values.push_back(static_cast<double>(random(1000000007)) *
                     std::pow(10.0, static_cast<int>(random(27)) - 18));
    values.push_back(static_cast<double>(100000000000000 + random(900000000000000)) / 1e15 +
                     0.5e-15);
  }
  for (const double value : values) {
    if (value == 0) continue;  // no digits at all
    for (const double signed_value : {value, -value}) {
      char text[40];
      std::snprintf(text, sizeof text, "%.14e", signed_value);
      const double exponent = std::strtod(std::strchr(text, 'e') + 1, nullptr);
      std::string digits;
      for (const char* p = text; *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') digits += *p;
      }
      while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
      const Decimal d(signed_value);
      EXPECT_EQ(std::string(d.digits.data(), d.count), digits) << text;
      EXPECT_EQ(d.point, exponent + 1) << text;
      EXPECT_EQ(d.negative, signed_value < 0) << text;
    }
  }
}
