// The quantity and unit tables: each row says what the code that reads it does.
#include "quantity/quantity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "nmea/decoder.h"
#include "nmea/ranges.h"
#include "nmea/sentences.h"
#include "nmea/units.h"
#include "signalk/messages.h"

namespace {

using namespace pelorix;
using quantity::Dimension;
using quantity::Key;
using quantity::Unit;

// Sentences of each formatter that yield readings, with every field filled; MWV twice, for its
// apparent and its true wind.
constexpr std::pair<std::string_view, std::string_view> samples[] = {
    {"GLL", "$GPGLL,4807.038,N,01131.000,E,123519,A"},
    {"GGA", "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"},
    {"DBT", "$SDDBT,12.1,f,3.7,M,2.0,F"},
    {"RMA", "$GPRMA,A,4807.038,N,01131.000,E,,,022.4,084.4,003.1,W"},
    {"RMC", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"},
    {"MTW", "$IIMTW,18.5,C"},
    {"VWR", "$IIVWR,45.0,L,12.3,N,6.3,M,22.8,K"},
    {"MWV", "$WIMWV,57.5,R,13.0,N,A"},
    {"MWV", "$WIMWV,96.6,T,11.2,N,A"},
    {"VTG", "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K"},
    {"VWT", "$IIVWT,30.,L,10.5,N,5.4,M,19.4,K"},
    {"MWD", "$WIMWD,328.2,T,326.8,M,11.2,N,5.8,M"},
    {"DPT", "$SDDPT,5.3,0.4"},
    {"DPT", "$SDDPT,5.3,-1.1"},
    {"DBS", "$SDDBS,10.0,f,3.05,M,1.67,F"},
    {"DBK", "$SDDBK,10.0,f,3.05,M,1.67,F"},
    {"VHW", "$SDVHW,231.3,T,229.9,M,6.6,N,12.3,K"},
    {"HDG", "$HCHDG,359.0,2.0,E,3.0,W"},
    {"HDM", "$IIHDM,123.4,M"},
    {"HDT", "$IIHDT,123.4,T"},
    {"VLW", "$IIVLW,1234.5,N,12.3,N"},
    {"XTE", "$GPXTE,A,A,0.67,L,N"},
    {"RMB", "$GPRMB,A,0.66,L,003,004,4917.24,N,12309.57,W,001.3,052.5,000.5,V"},
    {"APB", "$GPAPB,A,A,0.10,R,N,V,V,011,T,DEST,012,T,013,T"},
    {"APB", "$GPAPB,A,A,0.10,R,N,V,V,011,M,DEST,012,M,013,M"},
    {"ZDA", "$GPZDA,094737,20,08,2018,-01,00"},
    {"MTA", "$IIMTA,21.5,C"},
    {"MDA", "$IIMDA,30.1,I,1.0193,B,21.5,C,18.0,C,55.0,,,C,200.0,T,198.0,M,,N,,M"},
    {"XDR",
     "$IIXDR,C,18.5,C,AIRTEMP,P,1.0132,B,BARO,H,48.5,P,HUMIDITY,A,-1.0,D,HEEL,A,2.9,D,TRIM,"
     "A,-3.9,D,RUDDER"},
    {"VDR", "$IIVDR,10.0,T,12.0,M,1.5,N"},
    {"ROT", "$TIROT,-12.5,A"},
    {"RSA", "$IIRSA,-5.0,A,,V"},
    {"BWC", "$GPBWC,225444,4917.24,N,12309.57,W,051.9,T,031.6,M,001.3,N,004,A"},
    {"BWR", "$GPBWR,225444,4917.24,N,12309.57,W,051.9,T,031.6,M,001.3,N,004,A"},
};

std::vector<Key> keys_of(std::string_view line) {
  nmea::Readings readings;
  nmea::decode_sentence(line, readings, nmea::FaceSources::every_sentence);
  std::vector<Key> keys;
  for (const nmea::Reading& r : readings) keys.push_back(r.quantity);
  return keys;
}

// The sentence table is what Readings' bound and the read-outs' order rest on: each row must list
// what its handler yields, in order, and nothing it never yields.
TEST(SentenceTable, EachRowYieldsWhatItsHandlerDecodes) {
  for (const nmea::Sentence& sentence : nmea::sentences) {
    std::vector<Key> yielded;
    for (const auto& [formatter, line] : samples) {
      if (formatter != sentence.formatter) continue;
      const std::vector<Key> keys = keys_of(line);
      // In the row's order: each key later in the row than the one before.
      auto from = sentence.yields.begin();
      for (Key k : keys) {
        from = std::find(from, sentence.yields.end(), k);
        ASSERT_NE(from, sentence.yields.end()) << line << ": key " << static_cast<int>(k);
        ++from;
      }
      yielded.insert(yielded.end(), keys.begin(), keys.end());
    }
    for (Key k : sentence.yields) {
      EXPECT_NE(std::find(yielded.begin(), yielded.end(), k), yielded.end())
          << sentence.formatter << " never yields key " << static_cast<int>(k);
    }
  }
  // APB: cross-track error, arrival, three bearings (T and M) and the destination's id
  EXPECT_EQ(nmea::Readings::capacity, 9u);
}

// A range's bounds hold, and its slack lies past both of them alike: a wind from astern rounded
// past half a turn is taken from port as from starboard.
TEST(QuantityTable, EachRangeTakesItsSlackPastBothBounds) {
  for (const quantity::Row& row : quantity::rows) {
    const quantity::Range& r = row.range;
    if (r.lowest == r.highest) continue;  // a name: no number to range
    const double past = std::max(r.slack, 1e-9 * (r.highest - r.lowest));
    EXPECT_TRUE(nmea::in_range(row.key, r.lowest - r.slack / 2)) << row.word;
    EXPECT_TRUE(nmea::in_range(row.key, r.highest + r.slack / 2)) << row.word;
    EXPECT_FALSE(nmea::in_range(row.key, r.lowest - 2 * past)) << row.word;
    EXPECT_FALSE(nmea::in_range(row.key, r.highest + 2 * past)) << row.word;
  }
}

// The user's settings file and menu keep the words and names they always had.
TEST(UnitTable, ChoicesKeepTheirMenuNamesAndSettingsWords) {
  using Names = std::vector<std::string_view>;
  const auto names = [](const auto& array) { return Names(array.begin(), array.end()); };
  EXPECT_EQ(names(quantity::choice_menu_names<Dimension::length>()),
            (Names{"As sent", "Metres", "Feet", "Fathoms"}));
  EXPECT_EQ(names(quantity::choice_words<Dimension::length>()),
            (Names{"as_sent", "metres", "feet", "fathoms"}));
  EXPECT_EQ(names(quantity::choice_menu_names<Dimension::speed>()),
            (Names{"Knots", "km/h", "m/s"}));
  EXPECT_EQ(names(quantity::choice_words<Dimension::speed>()), (Names{"knots", "km_h", "m_s"}));
  EXPECT_EQ(names(quantity::choice_menu_names<Dimension::temperature>()),
            (Names{"As sent", "\u00B0C", "\u00B0F"}));
  EXPECT_EQ(names(quantity::choice_words<Dimension::temperature>()),
            (Names{"as_sent", "celsius", "fahrenheit"}));
}

// A choice is stored as its enum; the table must give each enumerator the unit it names.
TEST(UnitTable, EachChoiceIsTheUnitItNames) {
  EXPECT_EQ(nmea::depth_unit(nmea::DepthUnit::as_sent), Unit::none);
  EXPECT_EQ(nmea::depth_unit(nmea::DepthUnit::metres), Unit::metres);
  EXPECT_EQ(nmea::depth_unit(nmea::DepthUnit::feet), Unit::feet);
  EXPECT_EQ(nmea::depth_unit(nmea::DepthUnit::fathoms), Unit::fathoms);
  EXPECT_EQ(nmea::speed_unit(nmea::SpeedUnit::knots), Unit::knots);
  EXPECT_EQ(nmea::speed_unit(nmea::SpeedUnit::kilometres_per_hour), Unit::kilometres_per_hour);
  EXPECT_EQ(nmea::speed_unit(nmea::SpeedUnit::metres_per_second), Unit::metres_per_second);
  EXPECT_EQ(quantity::choice_unit(Dimension::temperature, 1), Unit::celsius);
  EXPECT_EQ(quantity::choice_unit(Dimension::temperature, 2), Unit::fahrenheit);
}

// One unit's worth in SI units, from the factors: the exact definitions.
TEST(UnitTable, FactorsAreTheDefinitions) {
  const struct {
    Unit unit;
    double one_in_si;
  } cases[] = {
      {Unit::metres, 1},
      {Unit::feet, 0.3048},
      {Unit::fathoms, 1.8288},
      {Unit::knots, 1852.0 / 3600},
      {Unit::metres_per_second, 1},
      {Unit::kilometres_per_hour, 1 / 3.6},
      {Unit::degrees, quantity::pi / 180},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(quantity::unit_row(c.unit).factor(), c.one_in_si)
        << quantity::unit_row(c.unit).word;
  }
  // Temperatures: 0 °C and 32 °F are 273.15 K, 100 °C and 212 °F are 373.15 K.
  for (const auto& [unit, freezing, boiling] :
       {std::tuple{Unit::celsius, 0.0, 100.0}, std::tuple{Unit::fahrenheit, 32.0, 212.0}}) {
    const quantity::UnitRow& row = quantity::unit_row(unit);
    EXPECT_NEAR(freezing * row.factor() + row.offset, 273.15, 1e-12) << row.word;
    EXPECT_NEAR(boiling * row.factor() + row.offset, 373.15, 1e-12) << row.word;
  }
}

// A Signal K client subscribes to each path once; a position's two quantities share one.
TEST(QuantityTable, SubscribedPathsAreTheRowsPathsOnceEach) {
  const std::vector<std::string_view> expected = {
      "environment.depth.belowTransducer",
      "environment.water.temperature",
      "environment.wind.angleApparent",
      "environment.wind.speedApparent",
      "navigation.courseOverGroundTrue",
      "navigation.speedOverGround",
      "navigation.position",
      // the newer quantities, in their rows' order; objects once for all their members
      "environment.wind.angleTrueWater",
      "environment.wind.speedTrue",
      "environment.wind.directionTrue",
      "environment.wind.directionMagnetic",
      "environment.depth.belowSurface",
      "environment.depth.belowKeel",
      "environment.depth.surfaceToTransducer",
      "environment.depth.transducerToKeel",
      "navigation.speedThroughWater",
      "navigation.headingCompass",
      "navigation.headingMagnetic",
      "navigation.headingTrue",
      "navigation.magneticDeviation",
      "navigation.magneticVariation",
      "navigation.courseOverGroundMagnetic",
      "navigation.log",
      "navigation.trip.log",
      "navigation.courseRhumbline.crossTrackError",
      "navigation.courseRhumbline.nextPoint.position",
      "navigation.courseRhumbline.nextPoint.distance",
      "navigation.courseRhumbline.nextPoint.bearingTrue",
      "navigation.courseRhumbline.nextPoint.bearingMagnetic",
      "navigation.courseRhumbline.nextPoint.velocityMadeGood",
      "navigation.courseRhumbline.nextPoint.ID",
      "notifications.arrivalCircleEntered",
      "navigation.courseRhumbline.bearingTrackTrue",
      "navigation.courseRhumbline.bearingTrackMagnetic",
      "steering.autopilot.target.headingTrue",
      "steering.autopilot.target.headingMagnetic",
      "navigation.datetime",
      "environment.outside.temperature",
      "environment.outside.pressure",
      "environment.outside.relativeHumidity",
      "navigation.attitude",
      "environment.current",
      "navigation.rateOfTurn",
      "steering.rudderAngle",
      // what Pelorix works out, taken as sent from a server that works it out itself
      "environment.wind.speedOverGround",
      "environment.wind.directionGround",
      "environment.wind.angleTrueGround",
      "performance.velocityMadeGood",
  };
  EXPECT_EQ(std::vector<std::string_view>(signalk::subscribed_paths.begin(),
                                          signalk::subscribed_paths.end()),
            expected);
}

}  // namespace
