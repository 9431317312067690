// The newer sentences: each line's fields in, each value out by its Signal K path and in SI units,
// worked by hand from the fields. Malformed lines from real captures give nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "nmea/decoder.h"
#include "nmea/units.h"
#include "quantity/quantity.h"

namespace {

using namespace pelorix::nmea;

// A name's text, where a value has one instead of a number.
struct Name {
  std::string text;
};

// A value by its Signal K path: its SI number, or a name's text.
struct Value {
  Value(std::string p, double v) : path(std::move(p)), si(v) {}
  Value(std::string p, Name n) : path(std::move(p)), text(std::move(n.text)) {}
  std::string path;
  double si = NAN;
  std::string text;
};
using Values = std::vector<Value>;

constexpr double pi = 3.141592653589793;
constexpr double deg(double degrees) {
  return degrees * pi / 180;
}
constexpr double kn(double knots) {
  return knots * 1852 / 3600;
}
constexpr double nm(double miles) {
  return miles * 1852;
}
constexpr double km(double kilometres) {
  return kilometres * 1000;
}
constexpr double celsius(double c) {
  return c + 273.15;
}

Values values_of(std::string_view line) {
  Readings readings;
  decode_sentence(line, readings, FaceSources::every_sentence);
  Values out;
  for (const Reading& r : readings) {
    const std::string path(pelorix::quantity::row(r.quantity).signalk_path);
    if (!r.text.empty()) {
      EXPECT_FALSE(r.value) << line << ": a name has no number";
      out.emplace_back(path, Name{std::string(r.text)});
      continue;
    }
    const auto si = value_in_si(r);
    out.emplace_back(path, si ? *si : NAN);
  }
  return out;
}

struct Case {
  const char* line;
  Values expected;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.line;
}

void expect_values(const Case& c) {
  const Values got = values_of(c.line);
  ASSERT_EQ(got.size(), c.expected.size()) << c.line;
  for (std::size_t i = 0; i < got.size(); ++i) {
    const Value& want = c.expected[i];
    EXPECT_EQ(got[i].path, want.path) << c.line;
    EXPECT_EQ(got[i].text, want.text) << c.line << " " << got[i].path;
    if (!want.text.empty()) continue;
    EXPECT_NEAR(got[i].si, want.si, 1e-9 * std::max(1.0, std::abs(got[i].si)))
        << c.line << " " << got[i].path;
  }
}

const Case wind[] = {
    {"$WIMWV,57.5,R,13.0,N,A*26",
     {{"environment.wind.angleApparent", deg(57.5)}, {"environment.wind.speedApparent", kn(13)}}},
    // Over 180 degrees is to port: negative. T is the true wind's angle from the bow.
    {"$IIMWV,270.0,T,10.0,M,A",
     {{"environment.wind.angleTrueWater", -deg(90)}, {"environment.wind.speedTrue", 10}}},
    {"$IIMWV,45,T,36,K,A",
     {{"environment.wind.angleTrueWater", deg(45)}, {"environment.wind.speedTrue", 10}}},
    {"$IIMWV,180,R,5,N,A",
     {{"environment.wind.angleApparent", deg(180)}, {"environment.wind.speedApparent", kn(5)}}},
    {"$IIMWV,45,T,10,N,V", {}},                                              // status V
    {"$IIMWV,45,T,10,X,A", {{"environment.wind.angleTrueWater", deg(45)}}},  // no speed guessed
    {"$IIMWV,45,X,10,N,A", {}},                                              // neither R nor T
    {"$IIMWV,361,R,5,N,A", {{"environment.wind.speedApparent", kn(5)}}},     // past one turn
    {"$IIVWT,039,L,08.10,N,04.17,M,,*2B",
     {{"environment.wind.angleTrueWater", -deg(39)}, {"environment.wind.speedTrue", kn(8.1)}}},
    {"$IIVWT,039,R,,N,04.17,M,,",
     {{"environment.wind.angleTrueWater", deg(39)}, {"environment.wind.speedTrue", 4.17}}},
    {"$IIVWT,039,X,08.10,N", {{"environment.wind.speedTrue", kn(8.1)}}},
    // A wind from astern rounded past half a turn is within the range's slack on either side.
    {"$IIVWT,180.04,L,,N", {{"environment.wind.angleTrueWater", -deg(180.04)}}},
    {"$IIVWT,180.04,R,,N", {{"environment.wind.angleTrueWater", deg(180.04)}}},
    {"$IIVWT,180.1,L,,N", {}},
    {"$IIVWT,180.1,R,,N", {}},
    // Knots before m/s; directions alone without a speed; a speed alone is nothing.
    {"$WIMWD,328.2,T,326.8,M,11.2,N,5.8,M*61",
     {{"environment.wind.directionTrue", deg(328.2)},
      {"environment.wind.directionMagnetic", deg(326.8)},
      {"environment.wind.speedTrue", kn(11.2)}}},
    {"$WIMWD,328.2,T,,M,,N,5.8,M",
     {{"environment.wind.directionTrue", deg(328.2)}, {"environment.wind.speedTrue", 5.8}}},
    {"$WIMWD,,T,326.8,M,,N,,M", {{"environment.wind.directionMagnetic", deg(326.8)}}},
    {"$IIMWD,,,,,08.16,N,04.20,M*54", {}},
    // The letters say which direction is which, wherever they stand.
    {"$WIMWD,326.8,M,328.2,T,11.2,N,,M",
     {{"environment.wind.directionTrue", deg(328.2)},
      {"environment.wind.directionMagnetic", deg(326.8)},
      {"environment.wind.speedTrue", kn(11.2)}}},
};

const Case depth[] = {
    {"$SDDPT,5.3,0.4,*79",
     {{"environment.depth.belowTransducer", 5.3},
      {"environment.depth.surfaceToTransducer", 0.4},
      {"environment.depth.belowSurface", 5.7}}},
    {"$SDDPT,5.3,-1.2",
     {{"environment.depth.belowTransducer", 5.3},
      {"environment.depth.transducerToKeel", 1.2},
      {"environment.depth.belowKeel", 4.1}}},
    {"$SDDPT,5.3,0.0,100", {{"environment.depth.belowTransducer", 5.3}}},  // range scale unread
    {"$SDDPT,,0.4", {{"environment.depth.surfaceToTransducer", 0.4}}},
    {"$SDDPT,-1.-3,0.4", {{"environment.depth.surfaceToTransducer", 0.4}}},  // no number
    // An offset beyond any hull is refused, and so is the depth worked out from it.
    {"$SDDPT,5.3,150", {{"environment.depth.belowTransducer", 5.3}}},
    {"$SDDPT,5.3,-101", {{"environment.depth.belowTransducer", 5.3}}},
    {"$SDDBS,10.0,f,3.05,M,1.67,F", {{"environment.depth.belowSurface", 3.05}}},
    {"$SDDBS,10.0,f,,M,,F", {{"environment.depth.belowSurface", 3.048}}},
    {"$SDDBK,,f,,M,1.5,F", {{"environment.depth.belowKeel", 2.7432}}},
    {"$SDDBK,,f,,M,,F", {}},
};

const Case heading_and_speed[] = {
    {"$SDVHW,231.3,T,229.9,M,6.6,N,12.3,K*71",
     {{"navigation.headingTrue", deg(231.3)},
      {"navigation.headingMagnetic", deg(229.9)},
      {"navigation.speedThroughWater", kn(6.6)}}},
    {"$IIVHW,,T,,M,,N,11.31,K", {{"navigation.speedThroughWater", 11.31 / 3.6}}},
    // No deviation sent counts as 0; true = magnetic + variation, east positive.
    {"$SDHDG,229.8,,,1.3,E*36",
     {{"navigation.headingCompass", deg(229.8)},
      {"navigation.headingMagnetic", deg(229.8)},
      {"navigation.headingTrue", deg(231.1)},
      {"navigation.magneticVariation", deg(1.3)}}},
    {"$HCHDG,359.0,2.0,E,3.0,W",
     {{"navigation.headingCompass", deg(359)},
      {"navigation.headingMagnetic", deg(1)},
      {"navigation.headingTrue", deg(358)},
      {"navigation.magneticDeviation", deg(2)},
      {"navigation.magneticVariation", -deg(3)}}},
    // A deviation without its side is no deviation, and no heading is worked out from it.
    {"$HCHDG,100.0,2.0,,3.0,W",
     {{"navigation.headingCompass", deg(100)}, {"navigation.magneticVariation", -deg(3)}}},
    // A field refused as out of range works out nothing either: no true heading from a
    // variation of 200 degrees, no magnetic one from a deviation of 200 or a compass of 400.
    {"$HCHDG,90.0,,,200.0,E*12",
     {{"navigation.headingCompass", deg(90)}, {"navigation.headingMagnetic", deg(90)}}},
    {"$HCHDG,90.0,200.0,E,3.0,W",
     {{"navigation.headingCompass", deg(90)}, {"navigation.magneticVariation", -deg(3)}}},
    {"$HCHDG,400.0,2.0,E,3.0,W",
     {{"navigation.magneticDeviation", deg(2)}, {"navigation.magneticVariation", -deg(3)}}},
    {"$HCHDG,-5.0,,,3.0,W", {{"navigation.magneticVariation", -deg(3)}}},
    {"$HCHDG,100.0,,,,",
     {{"navigation.headingCompass", deg(100)}, {"navigation.headingMagnetic", deg(100)}}},
    {"$IIHDM,123.4,M", {{"navigation.headingMagnetic", deg(123.4)}}},
    {"$IIHDT,,T*0C", {}},
    {"$IIHDT,400.0,T", {}},  // beyond one turn: out of range
    // Within the range's slack below the first bound and above the last.
    {"$IIHDT,-0.04,T", {{"navigation.headingTrue", -deg(0.04)}}},
    {"$IIHDT,360.04,T", {{"navigation.headingTrue", deg(360.04)}}},
    {"$IIHDT,-0.1,T", {}},
    {"$IIHDT,360.1,T", {}},
    {"$GPVTG,230.5,T,229.1,M,5.6,N,10.4,K,A*19",
     {{"navigation.courseOverGroundTrue", deg(230.5)},
      {"navigation.courseOverGroundMagnetic", deg(229.1)},
      {"navigation.speedOverGround", kn(5.6)}}},
    {"$GPVTG,,T,,M,,N,10.8,K,A", {{"navigation.speedOverGround", 3}}},
    {"$GPVTG,230.5,T,229.1,M,5.6,N,10.4,K,N", {}},  // mode N: not valid
    // The letters say which course is which: swapped, they are read as they say; a letter both
    // carry counts in its own place; none, no course.
    {"$GPVTG,229.1,M,230.5,T,5.6,N,,K,A",
     {{"navigation.courseOverGroundTrue", deg(230.5)},
      {"navigation.courseOverGroundMagnetic", deg(229.1)},
      {"navigation.speedOverGround", kn(5.6)}}},
    {"$GPVTG,230.5,T,229.1,T,5.6,N,,K,A",
     {{"navigation.courseOverGroundTrue", deg(230.5)}, {"navigation.speedOverGround", kn(5.6)}}},
    {"$GPVTG,230.5,M,229.1,M,5.6,N,,K,A",
     {{"navigation.courseOverGroundMagnetic", deg(229.1)},
      {"navigation.speedOverGround", kn(5.6)}}},
    {"$GPVTG,230.5,,229.1,,5.6,N,,K,A", {{"navigation.speedOverGround", kn(5.6)}}},
    {"$SDVHW,229.9,M,231.3,T,6.6,N,,K",
     {{"navigation.headingTrue", deg(231.3)},
      {"navigation.headingMagnetic", deg(229.9)},
      {"navigation.speedThroughWater", kn(6.6)}}},
    {"$IIVLW,1234.5,N,12.3,N", {{"navigation.log", nm(1234.5)}, {"navigation.trip.log", nm(12.3)}}},
    {"$SDVLW,,N,545.6,N,1109.4,N,393.6,N*44", {{"navigation.trip.log", nm(545.6)}}},
    // A distance in the unit its letter names; another letter, or none, gives no distance.
    {"$IIVLW,12.5,K,3.2,K", {{"navigation.log", km(12.5)}, {"navigation.trip.log", km(3.2)}}},
    {"$IIVLW,12.5,X,3.2,N", {{"navigation.trip.log", nm(3.2)}}},
    {"$IIVLW,12.5,,3.2,M", {}},
    {"$SDVLW,$SDVLW,,N,545.6,N,1109.4,N,393.6,N*44", {}},  // two sentences spliced
    {"$IIVLW,12.5,N,$IIVLW,12.5,N,3.2,N", {}},             // spliced, and the fields would read
    {"$IIHDM,12.3.4,M", {}},                               // a number only when all of it is one
    {"$IIHDM,12.3-4,M", {}},
};

const Case navigation[] = {
    // Positive: steer left, as Signal K counts it.
    {"$GPXTE,A,A,0.67,L,N", {{"navigation.courseRhumbline.crossTrackError", nm(0.67)}}},
    {"$GPXTE,A,A,0.67,R,N", {{"navigation.courseRhumbline.crossTrackError", -nm(0.67)}}},
    {"$GPXTE,A,A,1.5,L,K", {{"navigation.courseRhumbline.crossTrackError", km(1.5)}}},
    {"$GPXTE,A,A,1.5,R,K", {{"navigation.courseRhumbline.crossTrackError", -km(1.5)}}},
    {"$GPXTE,A,A,1.5,L,M", {}},  // no unit but nautical miles and kilometres
    {"$GPXTE,A,A,1.5,L,", {}},
    {"$GPXTE,V,A,0.67,L,N", {}},
    {"$GPXTE,A,V,0.67,L,N", {}},
    {"$GPXTE,A,A,0.67,L,N,N", {}},
    {"$GPXTE,,,,,N,N*5E", {}},
    {"$GPXTE,A,A,,R,N,D*06", {}},
    {"$GPRMB,A,0.66,L,003,004,4917.24,N,12309.57,W,001.3,052.5,000.5,V",
     {{"navigation.courseRhumbline.crossTrackError", nm(0.66)},
      {"navigation.courseRhumbline.nextPoint.ID", Name{"004"}},
      {"navigation.courseRhumbline.nextPoint.position.latitude", 49 + 17.24 / 60},
      {"navigation.courseRhumbline.nextPoint.position.longitude", -(123 + 9.57 / 60)},
      {"navigation.courseRhumbline.nextPoint.distance", nm(1.3)},
      {"navigation.courseRhumbline.nextPoint.bearingTrue", deg(52.5)},
      {"navigation.courseRhumbline.nextPoint.velocityMadeGood", kn(0.5)},
      {"notifications.arrivalCircleEntered", 0}}},
    {"$GPRMB,V,0.66,L,003,004,4917.24,N,12309.57,W,001.3,052.5,000.5,V", {}},
    {"$GPRMB,,,,,,,,,,,,,,N*04", {}},
    // BWC (great circle) and BWR (rhumb line): the same waypoint, bearing and distance as RMB's.
    {"$GPBWC,225444,4917.24,N,12309.57,W,051.9,T,031.6,M,001.3,N,004,A",
     {{"navigation.courseRhumbline.nextPoint.position.latitude", 49 + 17.24 / 60},
      {"navigation.courseRhumbline.nextPoint.position.longitude", -(123 + 9.57 / 60)},
      {"navigation.courseRhumbline.nextPoint.bearingTrue", deg(51.9)},
      {"navigation.courseRhumbline.nextPoint.bearingMagnetic", deg(31.6)},
      {"navigation.courseRhumbline.nextPoint.distance", nm(1.3)},
      {"navigation.courseRhumbline.nextPoint.ID", Name{"004"}}}},
    {"$GPBWR,225444,3352.128,S,15112.558,E,271.0,T,,M,2.4,K,END",
     {{"navigation.courseRhumbline.nextPoint.position.latitude", -(33 + 52.128 / 60)},
      {"navigation.courseRhumbline.nextPoint.position.longitude", 151 + 12.558 / 60},
      {"navigation.courseRhumbline.nextPoint.bearingTrue", deg(271)},
      {"navigation.courseRhumbline.nextPoint.distance", km(2.4)},
      {"navigation.courseRhumbline.nextPoint.ID", Name{"END"}}}},
    {"$GPBWC,225444,,,,,031.6,M,051.9,T,001.3,X,,",
     {{"navigation.courseRhumbline.nextPoint.bearingTrue", deg(51.9)},
      {"navigation.courseRhumbline.nextPoint.bearingMagnetic", deg(31.6)}}},
    {"$GPBWC,225444,4917.24,N,12309.57,W,051.9,T,031.6,M,001.3,N,004,N", {}},  // mode N
    {"$GPBWR,,,,,,,T,,M,,N,,", {}},
    // Field 8, origin to destination, is the leg's track; field 11, from here to the destination,
    // the bearing to the waypoint that RMB sends too.
    {"$GPAPB,A,A,0.10,R,N,V,V,011,M,DEST,012,T,013,M",
     {{"navigation.courseRhumbline.crossTrackError", -nm(0.1)},
      {"notifications.arrivalCircleEntered", 0},
      {"navigation.courseRhumbline.bearingTrackMagnetic", deg(11)},
      {"navigation.courseRhumbline.nextPoint.ID", Name{"DEST"}},
      {"navigation.courseRhumbline.nextPoint.bearingTrue", deg(12)},
      {"steering.autopilot.target.headingMagnetic", deg(13)}}},
    {"$GPAPB,A,A,1.5,L,K,A,V,211.5,T,WP7,212.0,M,215.0,T",
     {{"navigation.courseRhumbline.crossTrackError", km(1.5)},
      {"notifications.arrivalCircleEntered", 1},
      {"navigation.courseRhumbline.bearingTrackTrue", deg(211.5)},
      {"navigation.courseRhumbline.nextPoint.ID", Name{"WP7"}},
      {"navigation.courseRhumbline.nextPoint.bearingMagnetic", deg(212)},
      {"steering.autopilot.target.headingTrue", deg(215)}}},
    {"$GPAPB,A,A,0.66,R,K,,,,,,,,,", {{"navigation.courseRhumbline.crossTrackError", -km(0.66)}}},
    {"$GPAPB,A,A,0.66,R,M,,,,,,,,,", {}},  // no unit but nautical miles and kilometres
    {"$GPAPB,A,A,0.66,R,,,,,,,,,,", {}},
    {"$GPAPB,A,V,0.10,R,N,V,V,011,M,DEST,012,T,013,M", {}},
    {"$GPAPB,,,,,,,,,,,,,,,N*26", {}},
    {"$GPZDA,094737,20,08,2018,-01,00*6B", {{"navigation.datetime", 1534758457}}},
    {"$GPZDA,094737.25,29,02,2024,,", {{"navigation.datetime", 1709200057.25}}},
    {"$GPZDA,095559,,,,00,*4D", {}},
    {"$GPZDA,256000,20,08,2018,,", {}},
    // Only a day the calendar has: no 31 February (it would count on into March), a 29 February
    // in a leap year alone.
    {"$GPZDA,120000,31,02,2026,,", {}},
    {"$GPZDA,120000,31,04,2026,,", {}},
    {"$GPZDA,120000,29,02,2025,,", {}},
    {"$GPZDA,120000,29,02,2024,,", {{"navigation.datetime", 1709208000}}},
    {"$GPZDA,120000,31,12,2026,,", {{"navigation.datetime", 1798718400}}},
    {"$GPRMC,120000,A,5250.8729,N,00518.5074,E,5.3,233.1,310226,,",
     {{"navigation.position.latitude", 52 + 50.8729 / 60},
      {"navigation.courseOverGroundTrue", deg(233.1)},
      {"navigation.position.longitude", 5 + 18.5074 / 60},
      {"navigation.speedOverGround", kn(5.3)}}},
    // RMC's date and variation follow the values the default pages show.
    {"$GPRMC,094737,A,5250.8729,N,00518.5074,E,5.3,233.1,200818,1.4,W",
     {{"navigation.position.latitude", 52 + 50.8729 / 60},
      {"navigation.courseOverGroundTrue", deg(233.1)},
      {"navigation.position.longitude", 5 + 18.5074 / 60},
      {"navigation.speedOverGround", kn(5.3)},
      {"navigation.magneticVariation", -deg(1.4)},
      {"navigation.datetime", 1534758457}}},
};

// The destination's id is its field's own text or nothing: never cut short, never with a control
// character in it. The arrival is A (1) or V (0). A status V or mode N gives neither.
constexpr const char* id = "navigation.courseRhumbline.nextPoint.ID";
constexpr const char* arrived = "notifications.arrivalCircleEntered";

const Case waypoint[] = {
    {"$GPRMB,A,,,,WP7,,,,,,,,A", {{id, Name{"WP7"}}, {arrived, 1}}},
    {"$GPRMB,A,,,,,,,,,,,,V", {{arrived, 0}}},                               // no id
    {"$GPRMB,A,,,,Harbour Ent,,,,,,,,", {{id, Name{"Harbour Ent"}}}},        // no arrival
    {"$GPRMB,A,,,START,END,,,,,,,,A,A", {{id, Name{"END"}}, {arrived, 1}}},  // not the origin
    {"$GPRMB,A,,,,ABCDEFGHIJKLMNOPQRST,,,,,,,,V",  // twenty characters, the longest
     {{id, Name{"ABCDEFGHIJKLMNOPQRST"}}, {arrived, 0}}},
    {"$GPRMB,A,,,,ABCDEFGHIJKLMNOPQRSTU,,,,,,,,V", {{arrived, 0}}},         // too long: not cut
    {"$GPRMB,A,,,,S\374d,,,,,,,,V", {{id, Name{"S\374d"}}, {arrived, 0}}},  // Latin-1 ü
    {"$GPRMB,A,,,,WP\t7,,,,,,,,V", {{arrived, 0}}},     // control characters: C0,
    {"$GPRMB,A,,,,WP\1777,,,,,,,,V", {{arrived, 0}}},   // DEL
    {"$GPRMB,A,,,,WP\2057,,,,,,,,V", {{arrived, 0}}},   // and C1
    {"$GPRMB,A,,,,WP7,,,,,,,,a", {{id, Name{"WP7"}}}},  // an arrival only as A or V
    {"$GPRMB,A,,,,WP7,,,,,,,,X", {{id, Name{"WP7"}}}},
    {"$GPRMB,V,,,,WP7,,,,,,,,A", {}},
    {"$GPRMB,A,,,,WP7,,,,,,,,A,N", {}},
    {"$GPAPB,A,A,,,,A,V,,,WP7,,,,", {{arrived, 1}, {id, Name{"WP7"}}}},
    {"$GPAPB,A,A,,,,,,,,,,,,", {}},
    {"$GPAPB,V,A,,,,A,V,,,WP7,,,,", {}},
};

const Case environment[] = {
    {"$IIMTA,21.5,C", {{"environment.outside.temperature", celsius(21.5)}}},
    {"$IIMTA,150,C", {}},  // hotter than any air on earth
    {"$IIMTA,21.5,X", {}},
    {"$IIMDA,30.1,I,1.0193,B,21.5,C,18.0,C,55.0,,,C,200.0,T,198.0,M,,N,,M",
     {{"environment.outside.pressure", 101930},
      {"environment.outside.temperature", celsius(21.5)},
      {"environment.water.temperature", celsius(18)},
      {"environment.outside.relativeHumidity", 0.55},
      {"environment.wind.directionTrue", deg(200)},
      {"environment.wind.directionMagnetic", deg(198)}}},
    {"$IIMDA,29.92,I,,B,,C,,C,,,,C,,T,,M,,N,,M",
     {{"environment.outside.pressure", 29.92 * 3386.389}}},
    {"$IIXDR,C,18.5,C,AIRTEMP,A,-1.0,D,HEEL,A,2.9,D,TRIM,P,1.0132,B,BARO,A,-3.9,D,RUDDER",
     {{"environment.outside.temperature", celsius(18.5)},
      {"navigation.attitude.roll", -deg(1)},
      {"navigation.attitude.pitch", deg(2.9)},
      {"environment.outside.pressure", 101320},
      {"steering.rudderAngle", -deg(3.9)}}},
    {"$IIXDR,C,,C,AIRTEMP,A,-1.0,D,HEEL,P,,B,BARO*29", {{"navigation.attitude.roll", -deg(1)}}},
    {"$WIXDR,H,48.5,P,Humidity,A,5,D,Roll,A,6,D,roll",
     {{"environment.outside.relativeHumidity", 0.485}, {"navigation.attitude.roll", deg(5)}}},
    {"$IIXDR,C,5,Q,AIRTEMP,X,5,D,UNKNOWN,A,5,R,HEEL", {}},
    // Stray fields are skipped up to the next field that starts a measurement: a letter, a
    // number, a letter and a name. The broken trim and rudder give nothing, the others count.
    {"$IIXDR,C,C,10.7,C,AIRTEMP,A,0.5,D,HEEL,A,-1.-3,D,TRIM,P,1.026,B,BARO,A,A,-4.-3,D,RUDDER*18",
     {{"environment.outside.temperature", celsius(10.7)},
      {"navigation.attitude.roll", deg(0.5)},
      {"environment.outside.pressure", 102600}}},
    {"$IIXDR,A,0.5,D,HEEL,X,C,18.5,C,AIRTEMP,",
     {{"navigation.attitude.roll", deg(0.5)}, {"environment.outside.temperature", celsius(18.5)}}},
    {"$IIXDR,A,0.5,D,HEEL,C,18.5,C", {{"navigation.attitude.roll", deg(0.5)}}},
    {"$IIVDR,10.0,T,12.0,M,1.5,N",
     {{"environment.current.setTrue", deg(10)},
      {"environment.current.setMagnetic", deg(12)},
      {"environment.current.drift", kn(1.5)}}},
    {"$IIVDR,,,,,,N*0E", {}},
    {"$TIROT,-12.5,A", {{"navigation.rateOfTurn", -deg(12.5) / 60}}},
    {"$TIROT,3.0,V", {}},
    {"$IIRSA,-5.0,A,,V", {{"steering.rudderAngle", -deg(5)}}},
    {"$IIRSA,-5.0,V,,V", {}},
    {"$PXDPT,5.3,0.4", {}},  // a maker's own sentence
};

class Instruments : public testing::TestWithParam<Case> {};
TEST_P(Instruments, GiveTheValuesOfTheirFields) {
  expect_values(GetParam());
}
INSTANTIATE_TEST_SUITE_P(Wind, Instruments, testing::ValuesIn(wind));
INSTANTIATE_TEST_SUITE_P(Depth, Instruments, testing::ValuesIn(depth));
INSTANTIATE_TEST_SUITE_P(HeadingAndSpeed, Instruments, testing::ValuesIn(heading_and_speed));
INSTANTIATE_TEST_SUITE_P(Navigation, Instruments, testing::ValuesIn(navigation));
INSTANTIATE_TEST_SUITE_P(Waypoint, Instruments, testing::ValuesIn(waypoint));
INSTANTIATE_TEST_SUITE_P(Environment, Instruments, testing::ValuesIn(environment));

// What a sentence sent and the decoder refused is counted, for the data monitor to say: each value
// out of its range, each run of XDR fields that makes no measurement. Each line counts afresh.
TEST(Refused, EachRefusedValueOrRunOfStrayFieldsCounts) {
  const struct {
    const char* line;
    std::size_t refused;
  } cases[] = {
      // a stray letter, the broken trim, the broken rudder
      {"$IIXDR,C,C,10.7,C,AIRTEMP,A,0.5,D,HEEL,A,-1.-3,D,TRIM,P,1.026,B,BARO,A,A,-4.-3,D,RUDDER*18",
       3},
      {"$IIXDR,C,18.5,C,AIRTEMP,A,-1.0,D,HEEL", 0},
      {"$IIXDR,A,0.5,D,HEEL,X,C,18.5,C,AIRTEMP,", 1},  // a trailing empty field is nothing sent
      {"$IIXDR,C,5,Q,AIRTEMP,X,5,D,UNKNOWN", 0},       // well-formed: not read, not refused
      {"$IIXDR,A,0.5,D,HEEL,C,18.5,C", 1},             // cut short
      {"$IIXDR,A,95,D,PITCH", 1},                      // out of range
      {"$HCHDG,90.0,,,200.0,E*12", 1},
      {"$HCHDG,400.0,200.0,E,300.0,W", 3},
      {"$IIMTA,150,C", 1},
      {"$IIMTA,,C", 0},
      {"$SDDBT,12.1,f,3.7,M,2.0,F", 0},
  };
  Readings readings;
  for (const auto& c : cases) {
    decode_sentence(c.line, readings, FaceSources::every_sentence);
    EXPECT_EQ(readings.refused(), c.refused) << c.line;
  }
}

// The default pages keep their seven sentences: a newer one's depth, apparent wind, course and
// speed or water temperature reach them only when asked for, while its other values always come.
TEST(FaceSources, NewerSentencesFeedTheDefaultPagesOnlyOnRequest) {
  const struct {
    const char* line;
    std::size_t by_default;
    std::size_t on_request;
  } cases[] = {
      {"$WIMWV,57.5,R,13.0,N,A", 0, 2},
      {"$WIMWV,57.5,T,13.0,N,A", 2, 2},
      {"$SDDPT,5.3,0.4", 2, 3},
      {"$GPVTG,230.5,T,229.1,M,5.6,N,10.4,K,A", 1, 3},
      {"$IIMDA,,I,,B,,C,18.0,C,,,,C,,T,,M,,N,,M", 0, 1},
      {"$SDDBT,12.1,f,3.7,M,2.0,F", 1, 1},
  };
  for (const auto& c : cases) {
    Readings readings;
    decode_sentence(c.line, readings);
    EXPECT_EQ(readings.size(), c.by_default) << c.line;
    decode_sentence(c.line, readings, FaceSources::every_sentence);
    EXPECT_EQ(readings.size(), c.on_request) << c.line;
  }
}

}  // namespace
