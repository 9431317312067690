// The read-outs in the user's units: a sentence and a choice of units in, the read-out's text out.
#include "nmea/units.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "display/readout_table.h"
#include "nmea/decoder.h"
#include "unit_choices.h"

namespace {

using namespace pelorix::nmea;

// The text the sentence's first read-out shows in `units`.
std::string first_readout(std::string_view line, const UnitChoice& units,
                          std::string_view dp = ".") {
  // Decodes into fresh readings and lets place_readings turn them into page writes with the given
  // decimal point. Only the first write's text is returned, and "<no write>" marks a sentence that
  // produced none.
  Readings readings;
  decode_sentence(line, readings);
  pelorix::PageUpdate update;
  pelorix::place_readings(readings, dp, units, update);
  return update.write_count > 0 ? update.writes[0].text : "<no write>";
}

using pelorix::test::in;

// One row: a sentence, the units chosen and the exact text expected of its first read-out.
struct UnitCase {
  const char* legend;
  const char* line;
  UnitChoice units;
  const char* expected;
};

// Lets gtest name a failing row by its legend.
void PrintTo(const UnitCase& c, std::ostream* os) {
  *os << c.legend;
}

class UnitTest : public ::testing::TestWithParam<UnitCase> {};

TEST_P(UnitTest, ShowsTheReadoutInTheChosenUnit) {
  EXPECT_EQ(first_readout(GetParam().line, GetParam().units), GetParam().expected)
      << GetParam().legend;
}

// The depth below (40.0 ft, 12.3 m, 6.0 fathoms) disagrees with itself on purpose: converted
// from the metres it would read 40.4 ft and 6.7 fathoms, so each row shows which figure it took.
constexpr const char* all_three = "$SDDBT,40.0,f,12.3,M,6.0,F";

// A depth the sounder sent in the chosen unit is shown as sent; a depth is converted only when
// that unit is missing. "As sent" takes metres, else feet, and shows no depth with fathoms alone.
// Metres count only under M and fathoms only under F. Read-outs round to one decimal with halves
// up: 0.01524 m / 0.3048 = 0.05 ft, shown 0.1. A depth missing in every unit shows "- - - - -".
INSTANTIATE_TEST_SUITE_P(
    Depth, UnitTest,
    ::testing::Values(
        UnitCase{"as sent: the metres", all_three, in(DepthUnit::as_sent), "12.3 Mtr."},
        UnitCase{"metres: the sounder's metres", all_three, in(DepthUnit::metres), "12.3 Mtr."},
        UnitCase{"feet: the sounder's feet, not converted metres", all_three, in(DepthUnit::feet),
                 "40.0 ft."},
        UnitCase{"fathoms: the sounder's fathoms", all_three, in(DepthUnit::fathoms), "6.0 fm."},
        UnitCase{"as sent without metres: the feet, as always", "$SDDBT,40.0,f,,,,",
                 in(DepthUnit::as_sent), "40.0 ft."},
        UnitCase{"metres from feet: 40 x 0.3048 = 12.192", "$SDDBT,40.0,f,,,,",
                 in(DepthUnit::metres), "12.2 Mtr."},
        UnitCase{"fathoms from feet: 40 / 6", "$SDDBT,40.0,f,,,,", in(DepthUnit::fathoms),
                 "6.7 fm."},
        UnitCase{"feet from metres: 10 / 0.3048 = 32.808", "$SDDBT,,f,10.0,M,,F",
                 in(DepthUnit::feet), "32.8 ft."},
        UnitCase{"fathoms from metres: 10 / 1.8288 = 5.468", "$SDDBT,,f,10.0,M,,F",
                 in(DepthUnit::fathoms), "5.5 fm."},
        UnitCase{"feet from fathoms alone: 1 fathom is 6 ft", "$SDDBT,,f,,M,100.0,F",
                 in(DepthUnit::feet), "600.0 ft."},
        UnitCase{"metres from fathoms alone: 182.88", "$SDDBT,,f,,M,100.0,F", in(DepthUnit::metres),
                 "182.9 Mtr."},
        UnitCase{"as sent with fathoms alone shows no depth, as always", "$SDDBT,,f,,M,100.0,F",
                 in(DepthUnit::as_sent), "- - - - -"},
        UnitCase{"1000 ft is exactly 304.8 m", "$SDDBT,1000,f,,,,", in(DepthUnit::metres),
                 "304.8 Mtr."},
        UnitCase{"0.01524 m is exactly 0.05 ft, a half that rounds up", "$SDDBT,,f,0.01524,M,,F",
                 in(DepthUnit::feet), "0.1 ft."},
        UnitCase{"0.03048 m is exactly 0.1 ft", "$SDDBT,,f,0.03048,M,,F", in(DepthUnit::feet),
                 "0.1 ft."},
        UnitCase{"metres under another unit letter are not trusted", "$SDDBT,,f,10.0,X,,",
                 in(DepthUnit::metres), "- - - - -"},
        UnitCase{"fathoms without their F are not trusted", "$SDDBT,,f,,M,2.0,",
                 in(DepthUnit::feet), "- - - - -"},
        UnitCase{"no depth at all in any unit", "$SDDBT,,f,,M,,F", in(DepthUnit::fathoms),
                 "- - - - -"},
        UnitCase{"a negative depth converts with its sign", "$SDDBT,-1.0,f,,,,",
                 in(DepthUnit::metres), "-0.3 Mtr."}));

// The speed read-outs are not the first write of their sentences: these rows look at the
// wind speed and the speed over ground themselves.
struct SpeedCase {
  const char* legend;
  const char* line;
  int write;  // which write of the sentence is the speed
  SpeedUnit unit;
  const char* expected;
};

// Knots convert by 1.852 km/h and 1852/3600 m/s: 10 kn gives 18.52 km/h, shown 18.5, and 10 × 1852
// / 3600 = 5.144 m/s, shown 5.1. The speed is write 1 of VWR and write 3 of RMC.
TEST(Units, SpeedsConvertFromKnotsExactly) {
  const SpeedCase cases[] = {
      {"wind in knots, as always", "$IIVWR,45.0,R,10.0,N,,M,,K", 1, SpeedUnit::knots, "10.0 Kn"},
      {"wind 10 kn = 18.52 km/h", "$IIVWR,45.0,R,10.0,N,,M,,K", 1, SpeedUnit::kilometres_per_hour,
       "18.5 km/h"},
      {"wind 10 kn = 5.144 m/s", "$IIVWR,45.0,R,10.0,N,,M,,K", 1, SpeedUnit::metres_per_second,
       "5.1 m/s"},
      {"1000 kn is exactly 1852 km/h", "$GPRMC,,A,,,,,1000,0.0,,,", 3,
       SpeedUnit::kilometres_per_hour, "1852.0 km/h"},
      {"3600 kn is exactly 1852 m/s", "$GPRMC,,A,,,,,3600,0.0,,,", 3, SpeedUnit::metres_per_second,
       "1852.0 m/s"},
      {"0.35 kn = 0.18006 m/s", "$GPRMC,,A,,,,,0.35,0.0,,,", 3, SpeedUnit::metres_per_second,
       "0.2 m/s"},
      {"a missing speed stays missing in any unit", "$IIVWR,45.0,R,,N", 1,
       SpeedUnit::kilometres_per_hour, "- - - - -"},
  };
  for (const SpeedCase& c : cases) {
    Readings readings;
    decode_sentence(c.line, readings);
    pelorix::PageUpdate update;
    pelorix::place_readings(readings, ".", in(c.unit), update);
    // Checked before indexing writes. A failed ASSERT ends the whole test, so the rows after it go
    // unchecked.
    ASSERT_GT(update.write_count, c.write) << c.legend;
    EXPECT_EQ(update.writes[c.write].text, c.expected) << c.legend;
  }
}

// Celsius to Fahrenheit is C × 9/5 + 32: 14.5 gives 58.1, and 0.25 gives 32.45, which rounds up to
// 32.5. 212 °F sent with Celsius chosen gives 100.0. A letter other than C or F is shown
// unconverted with that letter.
INSTANTIATE_TEST_SUITE_P(
    Temperature, UnitTest,
    ::testing::Values(
        UnitCase{"as sent", "$IIMTW,14.5,C", in(TemperatureUnit::as_sent), "14.5° C"},
        UnitCase{"Celsius as sent", "$IIMTW,14.5,C", in(TemperatureUnit::celsius), "14.5° C"},
        UnitCase{"14.5 °C = 58.1 °F", "$IIMTW,14.5,C", in(TemperatureUnit::fahrenheit), "58.1° F"},
        UnitCase{"0.25 °C = 32.45 °F, a half that rounds up", "$IIMTW,0.25,C",
                 in(TemperatureUnit::fahrenheit), "32.5° F"},
        UnitCase{"-40 is -40 on both scales", "$IIMTW,-40,C", in(TemperatureUnit::fahrenheit),
                 "-40.0° F"},
        UnitCase{"100 °C = 212 °F", "$IIMTW,100,C", in(TemperatureUnit::fahrenheit), "212.0° F"},
        UnitCase{"212 °F sent, Celsius chosen", "$IIMTW,212,F", in(TemperatureUnit::celsius),
                 "100.0° C"},
        UnitCase{"Fahrenheit sent and chosen", "$IIMTW,57.2,F", in(TemperatureUnit::fahrenheit),
                 "57.2° F"},
        UnitCase{"Fahrenheit sent, as sent chosen: as always", "$IIMTW,57.2,F",
                 in(TemperatureUnit::as_sent), "57.2° F"},
        UnitCase{"an unknown letter is shown as received", "$IIMTW,10.0,K",
                 in(TemperatureUnit::fahrenheit), "10.0° K"},
        UnitCase{"a missing temperature stays missing", "$IIMTW,,C",
                 in(TemperatureUnit::fahrenheit), "- - - - -"}));

// The stream reuses its readings from line to line: a figure from an earlier sentence must never
// stand in for one the current sentence lacks.
TEST(Units, AFigureFromAnEarlierSentenceIsNeverShown) {
  // The first decode fills feet, metres and fathoms. The second sentence sends 10 ft only, so the
  // fathoms must come from it: 10 / 6 = 1.67, shown 1.7, not the 6.0 fathoms left from the first
  // sentence.
  Readings readings;
  decode_sentence(all_three, readings);
  decode_sentence("$SDDBT,10.0,f,,,,", readings);
  pelorix::PageUpdate update;
  pelorix::place_readings(readings, ".", in(DepthUnit::fathoms), update);
  ASSERT_EQ(update.write_count, 1);
  EXPECT_EQ(update.writes[0].text, "1.7 fm.");
}

// Whatever the units, a depth only ever renews the depth page and writes its one box.
TEST(Units, ChoosingAUnitChangesTheTextOnly) {
  // With "," as decimal point the sounder's 6.0 fathoms reads "6,0". The unit choice changes only
  // the text: the one write still goes to the depth page's upper box, and only that page is
  // renewed.
  Readings readings;
  decode_sentence(all_three, readings);
  pelorix::PageUpdate update;
  pelorix::place_readings(readings, ",", in(DepthUnit::fathoms), update);
  ASSERT_EQ(update.write_count, 1);
  EXPECT_EQ(update.writes[0].page, pelorix::depth_page);
  EXPECT_EQ(update.writes[0].box, pelorix::Box::upper);
  EXPECT_EQ(update.writes[0].text, "6,0 fm.");
  ASSERT_EQ(update.renewed_count, 1);
  EXPECT_EQ(update.renewed_pages[0], pelorix::depth_page);
}

}  // namespace
