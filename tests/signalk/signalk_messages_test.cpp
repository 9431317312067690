// Signal K messages to read-outs: the JSON reader, the exact unit conversions, and what each path
// shows through the display's own read-out table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "display/readout_table.h"
#include "nmea/fields.h"
#include "nmea/units.h"
#include "signalk/exact.h"
#include "signalk/json.h"
#include "signalk/messages.h"

namespace {

using namespace pelorix;
using signalk::MessageReader;

// What a message writes on the pages: "Text1(4)=54° 04.87' N" per write, in order.
std::vector<std::string> writes_of(MessageReader& reader, std::string_view message,
                                   MessageReader::Kind* kind = nullptr) {
  // Each call of the callback may place several read-outs; every one becomes a string such as
  // "Text1(1)=3.7 Mtr." and is appended in the order the reader delivered it.
  std::vector<std::string> writes;
  // One PageUpdate serves every callback of the message; its writes are copied out right after
  // place_readings fills it, before the next callback can touch it.
  PageUpdate update;
  const auto k = reader.read(message, [&](const nmea::Readings& readings) {
    place_readings(readings, ".", update);
    for (int i = 0; i < update.write_count; ++i) {
      const ReadoutWrite& w = update.writes[i];
      // Box::upper is the Text1 box and any other box Text2; the page number goes in parentheses,
      // so a depth of 3.7 on page 1 reads "Text1(1)=3.7 Mtr.".
      writes.push_back((w.box == Box::upper ? "Text1(" : "Text2(") + std::to_string(w.page) +
                       ")=" + w.text);
    }
  });
  // The kind is stored only when the caller asks for it; most callers care about the writes alone
  // and pass nothing.
  if (kind != nullptr) *kind = k;
  return writes;
}

// Builds a delta with one update holding one value. `value` is pasted in as raw JSON text, so
// callers pass "3.7", "null", a quoted string or a whole object; the context defaults to
// vessels.self.
std::string delta(std::string_view path, std::string_view value,
                  std::string_view context = "vessels.self") {
  // Only context, path and value vary between calls; the source and timestamp members stay the
  // same in every message built here.
  std::string text = R"({"context":")" + std::string(context) +
                     R"(","updates":[{"$source":"sim.II","timestamp":"2024-05-01T10:00:00Z",)"
                     R"("values":[{"path":")" +
                     std::string(path) + R"(","value":)" + std::string(value) + "}]}]}";
  return text;
}

// Concatenates `times` copies of `text`; zero or a negative count gives an empty string.
std::string repeated(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// A depth delta that would show, with `member` beside its values: the whole message is refused.
std::string nested_in_delta(const std::string& member) {
  // `member` goes in as raw JSON text under "meta", ahead of a values array that alone would show
  // a depth of 3.7, so the nesting of `member` is the only thing that can stop the write.
  return R"({"context":"vessels.self","updates":[{"meta":)" + member +
         R"(,"values":[{"path":"environment.depth.belowTransducer","value":3.7}]}]})";
}

// A hello carries no context or updates, only a self naming this vessel; the test at
// the_hello_names_this_vessel shows the reader keeps that self for later deltas.
constexpr std::string_view hello =
    R"({"name":"signalk-server","version":"1.46.3","self":"vessels.urn:mrn:imo:mmsi:230000001",)"
    R"("roles":["master","main"],"timestamp":"2024-05-01T10:00:00.000Z"})";

// One row per path: `legend` is printed on failure, `value` is raw JSON text, and `writes` lists
// the expected read-outs in order.
struct PathCase {
  const char* legend;
  const char* path;
  const char* value;
  std::vector<std::string> writes;
};

class PathReadouts : public testing::TestWithParam<PathCase> {};

// A fresh MessageReader per case, so no self from a hello or state from an earlier case carries
// over.
TEST_P(PathReadouts, show_like_the_matching_sentence) {
  const PathCase& c = GetParam();
  MessageReader reader;
  EXPECT_EQ(writes_of(reader, delta(c.path, c.value)), c.writes) << c.legend;
}

// Worked values: 287.65 K minus 273.15 is 14.5 exactly; 273.2 K gives 0.05, which rounds half away
// from zero to 0.1; 0.6632 rad is 38.0° and, being positive, shows as ">> 038°", while negative
// angles put "<<" after; 7.305 m/s times 3600/1852 is 14.20 knots; 0.0811° times 60 is 4.866',
// shown as 04.87'; 0.99999° times 60 is 59.9994', which rounds to 60.00' and carries, giving 55°
// 00.00'.
const PathCase path_cases[] = {
    {"depth in metres as received",
     "environment.depth.belowTransducer",
     "3.7",
     {"Text1(1)=3.7 Mtr."}},
    {"depth rounds half away from zero",
     "environment.depth.belowTransducer",
     "12.25",
     {"Text1(1)=12.3 Mtr."}},
    {"kelvin to Celsius keeps the sender's digits",
     "environment.water.temperature",
     "287.65",
     {"Text2(1)=14.5° C"}},
    {"a half-degree tie rounds like the sentence would",
     "environment.water.temperature",
     "273.2",
     {"Text2(1)=0.1° C"}},
    {"below freezing", "environment.water.temperature", "271.15", {"Text2(1)=-2.0° C"}},
    {"263.2 K is -9.95 °C exactly, which rounds away from zero (in doubles it is -9.9499...)",
     "environment.water.temperature",
     "263.2",
     {"Text2(1)=-10.0° C"}},
    {"wind from starboard",
     "environment.wind.angleApparent",
     "0.6632251157578452",
     {"Text1(2)=>> 038°"}},
    {"wind from port is negative",
     "environment.wind.angleApparent",
     "-1.5707963267948966",
     {"Text1(2)=090° <<"}},
    {"wind dead ahead", "environment.wind.angleApparent", "0", {"Text1(2)=>> 000°"}},
    {"wind speed in knots", "environment.wind.speedApparent", "7.305", {"Text2(2)=14.2 Kn"}},
    {"course in degrees", "navigation.courseOverGroundTrue", "4.045", {"Text1(3)=231.8°"}},
    {"speed over ground in knots",
     "navigation.speedOverGround",
     "3.2924444444444446",
     {"Text2(3)=6.4 Kn"}},
    {"position north and east",
     "navigation.position",
     R"({"latitude":54.0811,"longitude":11.1232})",
     {"Text1(4)=54° 04.87' N", "Text2(4)=011° 07.39' E"}},
    {"position south and west",
     "navigation.position",
     R"({"longitude":-179.9999,"latitude":-0.5})",
     {"Text1(4)=00° 30.00' S", "Text2(4)=179° 59.99' W"}},
    {"minutes computed on the digits: 0.015' rounds up",
     "navigation.position",
     R"({"latitude":54.00025,"longitude":11.00025})",
     {"Text1(4)=54° 00.02' N", "Text2(4)=011° 00.02' E"}},
    {"59.9994 minutes carry into the next degree",
     "navigation.position",
     R"({"latitude":54.99999,"longitude":0})",
     {"Text1(4)=55° 00.00' N", "Text2(4)=000° 00.00' E"}},
    {"a latitude beyond 90 degrees is not shown; the longitude beside it is",
     "navigation.position",
     R"({"latitude":123.5,"longitude":1})",
     {"Text2(4)=001° 00.00' E"}},
    {"the poles and the date line are in range",
     "navigation.position",
     R"({"latitude":-90,"longitude":180})",
     {"Text1(4)=90° 00.00' S", "Text2(4)=180° 00.00' E"}},
    {"a full turn of course is in range",
     "navigation.courseOverGroundTrue",
     "6.283185307179586",
     {"Text1(3)=360.0°"}},
    {"wind from astern, half a turn to port, is in range",
     "environment.wind.angleApparent",
     "-3.141592653589793",
     {"Text1(2)=180° <<"}},
    {"a full turn rounded to four decimals (360.0008 degrees) is still in range",
     "navigation.courseOverGroundTrue",
     "6.2832",
     {"Text1(3)=360.0°"}},
    {"wind from astern rounded to four decimals (180.0004 degrees) is still in range",
     "environment.wind.angleApparent",
     "3.1416",
     {"Text1(2)=>> 180°"}},
    {"and so is the same wind from port (-180.0004 degrees)",
     "environment.wind.angleApparent",
     "-3.1416",
     {"Text1(2)=180° <<"}},
    {"no depth under the transducer is in range",
     "environment.depth.belowTransducer",
     "0",
     {"Text1(1)=0.0 Mtr."}},
    {"exponent notation", "environment.depth.belowTransducer", "1.5e1", {"Text1(1)=15.0 Mtr."}},
};
// Every row of path_cases becomes its own test named after the suite prefix Paths.
INSTANTIATE_TEST_SUITE_P(Paths, PathReadouts, testing::ValuesIn(path_cases));

// A value outside its quantity's range: counted as that quantity, never written to a page.
struct RangeCase {
  const char* legend;
  const char* path;
  const char* value;
  // The quantity the refused value is still reported under through the second callback.
  nmea::Quantity counted_as;
  double counted;  // signed, in the read-out's unit; NaN for a value that is not finite
};

class OutOfRange : public testing::TestWithParam<RangeCase> {};

// Each value here is past its quantity's bound: the reader must hand it only to the counting
// callback, never to the one whose readings are placed on pages.
TEST_P(OutOfRange, is_counted_and_never_shown) {
  const RangeCase& c = GetParam();
  MessageReader reader;
  std::vector<std::string> writes;
  std::vector<nmea::Reading> counted;
  PageUpdate update;
  // The second callback receives the readings that are counted but not shown; only these end up in
  // `counted`.
  reader.read(
      delta(c.path, c.value),
      [&](const nmea::Readings& readings) {
        // Placing happens only in the first callback, so any out-of-range value leaking into it
        // would show up in `writes`.
        place_readings(readings, ".", update);
        for (int i = 0; i < update.write_count; ++i) writes.push_back(update.writes[i].text);
      },
      [&](const nmea::Readings& readings) {
        for (const nmea::Reading& r : readings) counted.push_back(r);
      });
  // On failure the first write is printed with the legend, so the leaked read-out can be seen.
  EXPECT_TRUE(writes.empty()) << c.legend << ": " << (writes.empty() ? "" : writes[0]);
  // Exactly one counted reading: a position row with only one member yields one reading, the
  // missing member being left out.
  ASSERT_EQ(counted.size(), 1U) << c.legend;
  EXPECT_EQ(counted[0].quantity, c.counted_as) << c.legend;
  // A counted reading must carry a number; ASSERT stops before to_double could be called on an
  // absent value.
  ASSERT_TRUE(counted[0].value) << c.legend;
  const double value = counted[0].value->to_double();
  // NaN compares unequal to everything, so rows marked not_finite only require the counted value
  // not to be finite; 1e308 m/s times about 1.94 overflows a double's maximum of about 1.8e308 and
  // becomes infinite.
  if (std::isnan(c.counted)) {
    EXPECT_FALSE(std::isfinite(value)) << c.legend << ": " << value;
  } else {
    // The tolerance of 0.01 is in the read-out's unit: 4 rad is 229.18° and 7 rad is 401.07°, both
    // matched to two decimals.
    EXPECT_NEAR(value, c.counted, 0.01) << c.legend;
  }
}

// Marks rows whose counted value is expected not to be finite.
constexpr double not_finite = std::numeric_limits<double>::quiet_NaN();
using Q = nmea::Quantity;

// Worked conversions: -1 m/s is -1.94 knots; 0 K is -273.15 °C; 50000 Pa counts as 500; a humidity
// of 1.5 counts as 150; 2 rad/s is 114.59° a second, 6875.49 a minute; navigation.datetime counts
// seconds since 1970, so ten and a half seconds in gives 10.5.
const RangeCase range_cases[] = {
    {"a depth above the transducer", "environment.depth.belowTransducer", "-3.2", Q::depth, -3.2},
    {"a depth deeper than any sea", "environment.depth.belowTransducer", "1e29", Q::depth, 1e29},
    {"absolute zero as water temperature", "environment.water.temperature", "0",
     Q::water_temperature, -273.15},
    {"boiling water", "environment.water.temperature", "373.15", Q::water_temperature, 100},
    {"apparent wind beyond half a turn to starboard", "environment.wind.angleApparent", "4",
     Q::apparent_wind_angle, 229.18},
    {"apparent wind beyond half a turn to port", "environment.wind.angleApparent", "-3.2",
     Q::apparent_wind_angle, -183.35},
    {"a negative wind speed", "environment.wind.speedApparent", "-1", Q::apparent_wind_speed,
     -1.94},
    {"a wind speed that is no longer finite in knots", "environment.wind.speedApparent", "1e308",
     Q::apparent_wind_speed, not_finite},
    {"a course beyond one turn", "navigation.courseOverGroundTrue", "7", Q::course_over_ground,
     401.07},
    {"a negative course", "navigation.courseOverGroundTrue", "-0.1", Q::course_over_ground, -5.73},
    {"a negative speed over ground", "navigation.speedOverGround", "-0.5", Q::speed_over_ground,
     -0.97},
    {"a speed over ground beyond any boat's", "navigation.speedOverGround", "1e6",
     Q::speed_over_ground, 1943844.49},
    {"a latitude beyond the pole (the longitude is left out)", "navigation.position",
     R"({"latitude":90.5})", Q::latitude, 90.5},
    {"a longitude beyond the date line", "navigation.position", R"({"longitude":-180.5})",
     Q::longitude, -180.5},
    // The quantities no default page shows: a value past each bound, in the range's unit.
    {"true wind beyond half a turn", "environment.wind.angleTrueWater", "4", Q::true_wind_angle,
     229.18},
    {"a negative true wind speed", "environment.wind.speedTrue", "-1", Q::true_wind_speed, -1.94},
    {"a wind direction beyond one turn", "environment.wind.directionTrue", "7",
     Q::wind_direction_true, 401.07},
    {"a negative magnetic wind direction", "environment.wind.directionMagnetic", "-0.1",
     Q::wind_direction_magnetic, -5.73},
    {"a depth below the surface above it", "environment.depth.belowSurface", "-3.2",
     Q::depth_below_surface, -3.2},
    {"a keel far above the bottom's reach", "environment.depth.belowKeel", "-200",
     Q::depth_below_keel, -200},
    {"a transducer deeper than any hull", "environment.depth.surfaceToTransducer", "150",
     Q::transducer_depth, 150},
    {"a negative transducer-to-keel offset", "environment.depth.transducerToKeel", "-1",
     Q::transducer_to_keel, -1},
    {"a negative speed through water", "navigation.speedThroughWater", "-0.5",
     Q::speed_through_water, -0.97},
    {"a compass heading beyond one turn", "navigation.headingCompass", "7", Q::heading_compass,
     401.07},
    {"a negative magnetic heading", "navigation.headingMagnetic", "-0.1", Q::heading_magnetic,
     -5.73},
    {"a true heading beyond one turn", "navigation.headingTrue", "7", Q::heading_true, 401.07},
    {"a deviation beyond half a turn", "navigation.magneticDeviation", "4", Q::magnetic_deviation,
     229.18},
    {"a variation beyond half a turn west", "navigation.magneticVariation", "-3.2",
     Q::magnetic_variation, -183.35},
    {"a magnetic course beyond one turn", "navigation.courseOverGroundMagnetic", "7",
     Q::course_over_ground_magnetic, 401.07},
    {"a negative log", "navigation.log", "-1", Q::log_total, -1},
    {"a trip longer than any log", "navigation.trip.log", "1e10", Q::log_trip, 1e10},
    {"a cross-track error beyond half the earth", "navigation.courseRhumbline.crossTrackError",
     "3e7", Q::cross_track_error, 3e7},
    {"a waypoint beyond the pole", "navigation.courseRhumbline.nextPoint.position",
     R"({"latitude":-91})", Q::waypoint_latitude, -91},
    {"a negative distance to the waypoint", "navigation.courseRhumbline.nextPoint.distance", "-5",
     Q::waypoint_distance, -5},
    {"a bearing to the waypoint beyond one turn",
     "navigation.courseRhumbline.nextPoint.bearingTrue", "7", Q::waypoint_bearing_true, 401.07},
    {"a negative magnetic bearing to the waypoint",
     "navigation.courseRhumbline.nextPoint.bearingMagnetic", "-0.1", Q::waypoint_bearing_magnetic,
     -5.73},
    {"a closing speed beyond any boat's", "navigation.courseRhumbline.nextPoint.velocityMadeGood",
     "200", Q::waypoint_closing_speed, 388.77},
    {"a track bearing beyond one turn", "navigation.courseRhumbline.bearingTrackTrue", "7",
     Q::track_bearing_true, 401.07},
    {"a negative magnetic track bearing", "navigation.courseRhumbline.bearingTrackMagnetic", "-0.1",
     Q::track_bearing_magnetic, -5.73},
    {"a heading to steer beyond one turn", "steering.autopilot.target.headingTrue", "7",
     Q::heading_to_steer_true, 401.07},
    {"a negative magnetic heading to steer", "steering.autopilot.target.headingMagnetic", "-0.1",
     Q::heading_to_steer_magnetic, -5.73},
    {"a clock at 1970", "navigation.datetime", R"("1970-01-01T00:00:10.5Z")", Q::date_time, 10.5},
    {"air at absolute zero", "environment.outside.temperature", "0", Q::air_temperature, -273.15},
    {"half an atmosphere", "environment.outside.pressure", "50000", Q::air_pressure, 500},
    {"a humidity over a whole", "environment.outside.relativeHumidity", "1.5", Q::relative_humidity,
     150},
    {"a pitch beyond the vertical", "navigation.attitude", R"({"pitch":2})", Q::pitch, 114.59},
    {"a current beyond any tide's", "environment.current", R"({"drift":100})", Q::current_drift,
     194.38},
    {"a turn of more than a turn a second", "navigation.rateOfTurn", "2", Q::rate_of_turn, 6875.49},
    {"a rudder beyond a right angle", "steering.rudderAngle", "2", Q::rudder_angle, 114.59},
    {"a negative ground wind speed", "environment.wind.speedOverGround", "-1", Q::ground_wind_speed,
     -1.94},
    {"a ground wind direction beyond one turn", "environment.wind.directionGround", "7",
     Q::ground_wind_direction, 401.07},
    {"a ground wind beyond half a turn", "environment.wind.angleTrueGround", "4",
     Q::ground_wind_angle, 229.18},
    {"a VMG beyond any boat's", "performance.velocityMadeGood", "-200", Q::velocity_made_good,
     -388.77},
};
// Shares the Paths prefix with PathReadouts; the fixtures differ, so the test names stay distinct.
INSTANTIATE_TEST_SUITE_P(Paths, OutOfRange, testing::ValuesIn(range_cases));

// Every path Pelorix reads has a row above, but for a name's and a yes or no's: they have no number
// that could lie outside a range (NewerQuantities below has what they refuse).
TEST(OutOfRangeTable, covers_every_subscribed_path) {
  // Walks every path the subscription asks for, in the order signalk::subscribed_paths holds them.
  for (std::string_view path : signalk::subscribed_paths) {
    // Looks the path up in the quantity table by its Signal K path.
    const auto row = std::find_if(std::begin(quantity::rows), std::end(quantity::rows),
                                  [path](const auto& r) { return r.signalk_path == path; });
    // Skipped only when a table row exists and its dimension is not an amount; a subscribed path
    // with no row at all still needs a range case.
    if (row != std::end(quantity::rows) && !quantity::is_amount(row->dimension)) continue;
    // `c.path` is a C string compared with a string_view, so the texts are compared, not the
    // pointers.
    EXPECT_TRUE(std::any_of(std::begin(range_cases), std::end(range_cases),
                            [path](const RangeCase& c) { return c.path == path; }))
        << path;
  }
}

struct IgnoredCase {
  const char* legend;
  std::string message;
};

class IgnoredValues : public testing::TestWithParam<IgnoredCase> {};

// The hello comes first so that a known self is set; the message under test must then place
// nothing on any page.
TEST_P(IgnoredValues, write_nothing) {
  MessageReader reader;
  writes_of(reader, hello);
  EXPECT_TRUE(writes_of(reader, GetParam().message).empty()) << GetParam().legend;
}

// The size-limit row adds 64 KiB of spaces to a valid delta, and the nesting rows go forty levels
// deep, so both limits lie below those figures. "1e999" cannot be held by a double and writes
// nothing, where 1e308 in the range cases is read and counted.
const IgnoredCase ignored_cases[] = {
    {"null: the server's timeout leaves the read-out to blank by its lifetime",
     delta("environment.depth.belowTransducer", "null")},
    {"a string where a number belongs", delta("environment.depth.belowTransducer", R"("3.7")")},
    {"a boolean", delta("navigation.speedOverGround", "true")},
    {"an object where a number belongs", delta("environment.wind.speedApparent", R"({"v":1})")},
    {"a number where a position belongs", delta("navigation.position", "54.1")},
    {"a position of strings", delta("navigation.position", R"({"latitude":"54","longitude":"1"})")},
    {"an unknown path", delta("navigation.headingMagnetic", "1.2")},
    {"a path that only starts like a subscribed one",
     delta("environment.depth.belowTransducerX", "1.2")},
    {"another vessel",
     delta("environment.depth.belowTransducer", "3.7", "vessels.urn:mrn:imo:mmsi:999999999")},
    {"a context that is not a string",
     R"({"context":5,"updates":[{"values":[{"path":"navigation.speedOverGround","value":1}]}]})"},
    {"updates that are not an array",
     R"({"updates":{"values":[{"path":"navigation.speedOverGround","value":1}]}})"},
    {"values that are not an array",
     R"({"updates":[{"values":{"path":"navigation.speedOverGround","value":1}}]})"},
    {"a value without its path", R"({"updates":[{"values":[{"value":1}]}]})"},
    {"a number too large for a double", delta("environment.depth.belowTransducer", "1e999")},
    {"JSON that is not Signal K", R"({"hello":"world","items":[1,2,3]})"},
    {"an array", R"([1,2,3])"},
    {"broken JSON", R"({"updates":[{"values":[{"path":"navigation.speedOverGround","value":1})"},
    {"trailing garbage", delta("navigation.speedOverGround", "1") + "x"},
    {"nesting beyond the limit", std::string(40, '[') + std::string(40, ']')},
    {"a real delta with an array member nested beyond the limit",
     nested_in_delta(std::string(40, '[') + std::string(40, ']'))},
    {"a real delta with an object member nested beyond the limit",
     nested_in_delta(repeated(R"({"a":)", 40) + "1" + std::string(40, '}'))},
    {"a message over the size limit",
     delta("environment.depth.belowTransducer", "3.7") + std::string(64 * 1024, ' ')},
};
// Each row of ignored_cases becomes its own test under the prefix Messages.
INSTANTIATE_TEST_SUITE_P(Messages, IgnoredValues, testing::ValuesIn(ignored_cases));

// A hello writes nothing and is reported as Kind::hello; a delta whose context equals the hello's
// self is then shown exactly as one about vessels.self.
TEST(SignalKMessages, the_hello_names_this_vessel_and_its_deltas_count_as_self) {
  MessageReader reader;
  MessageReader::Kind kind{};
  EXPECT_TRUE(writes_of(reader, hello, &kind).empty());
  EXPECT_EQ(kind, MessageReader::Kind::hello);
  EXPECT_EQ(reader.self(), "vessels.urn:mrn:imo:mmsi:230000001");
  EXPECT_EQ(writes_of(reader, delta("environment.depth.belowTransducer", "3.7",
                                    "vessels.urn:mrn:imo:mmsi:230000001")),
            std::vector<std::string>{"Text1(1)=3.7 Mtr."});
}

// With no context member at all the delta is still taken as this vessel's: a speed of 0 m/s shows
// as "0.0 Kn" in the lower box of page 3.
TEST(SignalKMessages, a_delta_without_context_is_about_this_vessel) {
  MessageReader reader;
  MessageReader::Kind kind{};
  const auto writes = writes_of(
      reader, R"({"updates":[{"values":[{"path":"navigation.speedOverGround","value":0}]}]})",
      &kind);
  EXPECT_EQ(kind, MessageReader::Kind::delta);
  EXPECT_EQ(writes, std::vector<std::string>{"Text2(3)=0.0 Kn"});
}

// Trace: -0.5 rad is -28.6°, shown "029° <<"; the null speed and the unknown path write nothing
// but do not stop the rest; 5 m/s is 9.72 knots, "9.7 Kn"; the second update's depth of 2 comes
// last as "2.0 Mtr.".
TEST(SignalKMessages, several_values_and_updates_in_one_delta_keep_their_order) {
  MessageReader reader;
  const std::string message =
      R"({"context":"vessels.self","updates":[)"
      R"({"values":[{"path":"environment.wind.angleApparent","value":-0.5},)"
      R"({"path":"environment.wind.speedApparent","value":null},)"
      R"({"path":"unknown.path","value":1},)"
      R"({"path":"environment.wind.speedApparent","value":5}]},)"
      R"({"values":[{"path":"environment.depth.belowTransducer","value":2}]}]})";
  EXPECT_EQ(writes_of(reader, message),
            (std::vector<std::string>{"Text1(2)=029° <<", "Text2(2)=9.7 Kn", "Text1(1)=2.0 Mtr."}));
}

// Each depth value places exactly one read-out, so the number of writes equals the number of
// values read; five past MessageReader::max_values must be dropped.
TEST(SignalKMessages, values_beyond_the_bound_of_one_message_are_ignored) {
  MessageReader reader;
  std::string message = R"({"updates":[{"values":[)";
  // A comma goes before every value but the first, keeping the array valid JSON.
  for (std::size_t i = 0; i < MessageReader::max_values + 5; ++i) {
    if (i > 0) message += ',';
    message += R"({"path":"environment.depth.belowTransducer","value":1})";
  }
  message += "]}]}";
  EXPECT_EQ(writes_of(reader, message).size(), MessageReader::max_values);
}

// The subscription is parsed back with the module's own JSON reader and compared path by path, in
// order, with subscribed_paths.
TEST(SignalKMessages, the_subscription_names_every_path_of_vessels_self_and_nothing_more) {
  const auto document = signalk::json::parse(signalk::subscription_message());
  ASSERT_TRUE(document);
  EXPECT_EQ(document->string_member("context"), "vessels.self");
  const auto* subscribe = document->member("subscribe");
  ASSERT_TRUE(subscribe != nullptr);
  ASSERT_EQ(subscribe->items.size(), signalk::subscribed_paths.size());
  for (std::size_t i = 0; i < subscribe->items.size(); ++i) {
    EXPECT_EQ(subscribe->items[i].string_member("path"), signalk::subscribed_paths[i]);
  }
  // Exactly two members at the top level, context and subscribe, so nothing beyond them is sent.
  EXPECT_EQ(document->names.size(), 2U);
}

struct JsonCase {
  const char* text;
  bool valid;
};

// Refused: trailing commas, single quotes, leading zeros, a point without digits on either side, a
// bare minus, an unfinished literal, a lone or reversed surrogate, a raw tab inside a string,
// empty input and two top-level values. Whitespace around tokens and a surrogate pair are
// accepted.
TEST(SignalKJson, accepts_json_and_refuses_what_is_not) {
  const JsonCase cases[] = {
      {R"({"a":[1,-2.5e-3,true,false,null,"x"]})", true},
      {R"(  {"a" : { "b" : [ ] } }  )", true},
      {R"("\u00e9\ud83d\ude00\n\"\\\/")", true},
      {R"({"a":1,})", false},
      {R"([1,])", false},
      {R"({'a':1})", false},
      {R"({"a":01})", false},
      {R"({"a":1.})", false},
      {R"({"a":-})", false},
      {R"({"a":.5})", false},
      {R"({"a":tru})", false},
      {R"("\ud83d")", false},
      {R"("\udc00x")", false},
      {"\"tab\tinside\"", false},
      {R"("unterminated)", false},
      {"", false},
      {"{} {}", false},
  };
  for (const JsonCase& c : cases) {
    EXPECT_EQ(signalk::json::parse(c.text).has_value(), c.valid) << c.text;
  }
}

// Escapes are turned into UTF-8, the surrogate pair becoming one four-byte character, while a
// number keeps the sender's text untouched, so later conversions can work on its exact digits.
TEST(SignalKJson, strings_are_unescaped_and_numbers_keep_their_text) {
  const auto v = signalk::json::parse(R"({"s":"a\u00e9\ud83d\ude00\tb","n":-2.50e-3})");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->string_member("s"), "a\xC3\xA9\xF0\x9F\x98\x80\tb");
  EXPECT_EQ(v->member("n")->text, "-2.50e-3");
}

// The Decimal's digits as plain decimal text: "-273.15", "0.015", "0".
std::string text_of(const nmea::Decimal& d) {
  // Zero is handled first, so it never gets a sign or stray zeros.
  if (d.is_zero()) return "0";
  std::string digits(d.digits.data(), d.count);
  std::string out = d.negative ? "-" : "";
  // A point at or before the first digit: digits "15", count 2, point -1 gives "0." plus one zero
  // plus "15", that is "0.015".
  if (d.point <= 0)
    return out + "0." + std::string(static_cast<std::size_t>(-d.point), '0') + digits;
  // A point at or past the last digit pads zeros: digits "15", count 2, point 3 gives "150".
  if (d.point >= d.count)
    return out + digits + std::string(static_cast<std::size_t>(d.point - d.count), '0');
  // Otherwise the point splits the digits: "27315" with point 3 gives "273.15".
  return out + digits.substr(0, static_cast<std::size_t>(d.point)) + "." +
         digits.substr(static_cast<std::size_t>(d.point));
}

// Exact arithmetic on decimal digits: 0.00025 times 60 is exactly 0.015, which then rounds up to
// 0.02' in the position case, and 273.2 minus 273.15 is exactly 0.05. split_whole keeps the whole
// part even when it is 0, and a value with no fraction comes back whole.
TEST(SignalKExact, differences_products_and_whole_parts_are_exact) {
  const auto dec = [](const char* text) { return *nmea::read_decimal(text); };
  EXPECT_EQ(text_of(signalk::exact_difference(dec("287.65"), dec("273.15"))), "14.5");
  EXPECT_EQ(text_of(signalk::exact_difference(dec("273.2"), dec("273.15"))), "0.05");
  EXPECT_EQ(text_of(signalk::exact_difference(dec("0"), dec("273.15"))), "-273.15");
  EXPECT_EQ(text_of(signalk::exact_difference(dec("273.15"), dec("273.15"))), "0");
  EXPECT_EQ(text_of(signalk::exact_product(dec("0.00025"), 60)), "0.015");
  EXPECT_EQ(text_of(signalk::exact_product(dec("0.999999999999999"), 60)), "59.9999999999999");
  const auto parts = signalk::split_whole(dec("54.0811"));
  EXPECT_EQ(text_of(parts.whole), "54");
  EXPECT_EQ(text_of(parts.fraction), "0.0811");
  EXPECT_EQ(text_of(signalk::split_whole(dec("0.5")).whole), "0");
  EXPECT_EQ(text_of(signalk::split_whole(dec("150")).whole), "150");
}

}  // namespace

namespace {

// The quantities no default page shows come from their Signal K paths as the same SI value: what a
// Signal K source gives is what the decoder gives for the sentence.
TEST(NewerQuantities, ComeFromTheirPathsWithTheirSiValues) {
  using Q = nmea::Quantity;
  // Each row: a path, its raw JSON value, the quantity expected first, and the SI value that
  // quantity must carry.
  const struct {
    const char* path;
    const char* value;
    Q quantity;
    double si;
  } cases[] = {
      {"environment.wind.angleTrueWater", "-1.5", Q::true_wind_angle, -1.5},
      {"environment.wind.speedTrue", "5.76", Q::true_wind_speed, 5.76},
      {"environment.depth.belowKeel", "4.1", Q::depth_below_keel, 4.1},
      {"navigation.headingTrue", "4.03", Q::heading_true, 4.03},
      {"navigation.magneticVariation", "-0.0227", Q::magnetic_variation, -0.0227},
      {"navigation.log", "2286274", Q::log_total, 2286274},
      {"navigation.courseRhumbline.crossTrackError", "-185.2", Q::cross_track_error, -185.2},
      {"navigation.datetime", R"("2018-08-20T09:47:37.000Z")", Q::date_time, 1534758457},
      {"environment.outside.temperature", "291.65", Q::air_temperature, 291.65},
      {"environment.outside.pressure", "101320", Q::air_pressure, 101320},
      {"environment.outside.relativeHumidity", "0.485", Q::relative_humidity, 0.485},
      {"navigation.attitude", R"({"roll":-0.0175,"pitch":0.05,"yaw":1})", Q::roll, -0.0175},
      {"environment.current", R"({"setTrue":0.17,"drift":0.77})", Q::current_set_true, 0.17},
      {"navigation.rateOfTurn", "-0.0036", Q::rate_of_turn, -0.0036},
      {"steering.rudderAngle", "-0.068", Q::rudder_angle, -0.068},
  };
  // A fresh reader per row; only the first reading is checked, so for attitude it must be the roll
  // and for current the set.
  for (const auto& c : cases) {
    MessageReader reader;
    std::vector<nmea::Reading> got;
    reader.read(delta(c.path, c.value), [&](const nmea::Readings& readings) {
      for (const nmea::Reading& r : readings) got.push_back(r);
    });
    ASSERT_FALSE(got.empty()) << c.path;
    EXPECT_EQ(got[0].quantity, c.quantity) << c.path;
    const auto si = nmea::value_in_si(got[0]);
    ASSERT_TRUE(si) << c.path;
    // The tolerance is relative above 1: for the log's 2286274 it is about 0.0023, for values
    // below 1 it stays 1e-9.
    EXPECT_NEAR(*si, c.si, 1e-9 * std::max(1.0, std::abs(c.si))) << c.path;
  }
}

// A moment only on a day the calendar has: 31 February would count on into March.
TEST(NewerQuantities, AMomentIsReadOnlyOnADayTheCalendarHas) {
  // Each row is a timestamp and whether it must be read; 31 February, 31 April and 29 February
  // outside a leap year are refused, 29 February in a leap year is read.
  const struct {
    const char* value;
    bool read;
  } cases[] = {
      {R"("2026-02-31T12:00:00Z")", false}, {R"("2026-04-31T12:00:00Z")", false},
      {R"("2025-02-29T12:00:00Z")", false}, {R"("2024-02-29T12:00:00Z")", true},
      {R"("2026-12-31T12:00:00Z")", true},
  };
  for (const auto& c : cases) {
    MessageReader reader;
    std::size_t got = 0;
    // Readings are counted over every callback of the message, so a refused moment leaves the
    // count at 0.
    reader.read(delta("navigation.datetime", c.value),
                [&](const nmea::Readings& readings) { got += readings.size(); });
    EXPECT_EQ(got, c.read ? 1u : 0u) << c.value;
  }
}

// A waypoint's id is a string of Latin-1 characters, a name as RMB or APB sends it
// (quantity::is_name); the arrival circle a notification: raised is arrived, null or a normal
// state is not. What the decoder would refuse, the reader refuses too.
TEST(NewerQuantities, AWaypointsIdAndArrivalComeAsFromASentence) {
  constexpr const char* id = "navigation.courseRhumbline.nextPoint.ID";
  constexpr const char* arrived = "notifications.arrivalCircleEntered";
  // NaN in `si` together with a null `text` means the message must produce no reading at all.
  constexpr double nothing = NAN;
  const struct {
    const char* legend;
    const char* path;
    const char* value;
    const char* text;  // the name's Latin-1 text, or nullptr
    double si;         // the arrival, or nothing
  } cases[] = {
      {"an id", id, R"("WP7")", "WP7", nothing},
      {"an escaped Latin-1 letter", id, R"("S\u00fcd")", "S\374d", nothing},
      {"a UTF-8 Latin-1 letter", id, "\"S\303\274d\"", "S\374d", nothing},
      {"the longest id", id, R"("ABCDEFGHIJKLMNOPQRST")", "ABCDEFGHIJKLMNOPQRST", nothing},
      {"an id too long", id, R"("ABCDEFGHIJKLMNOPQRSTU")", nullptr, nothing},
      {"a control character", id, R"("WP\t7")", nullptr, nothing},
      {"an empty id", id, R"("")", nullptr, nothing},
      {"a letter beyond Latin-1", id, "\"WP\xE2\x82\xAC\"", nullptr, nothing},
      {"a number for an id", id, "7", nullptr, nothing},
      {"null for an id", id, "null", nullptr, nothing},
      {"an alarm raised", arrived,
       R"({"state":"alarm","method":["sound","visual"],"message":"WP arrival circle entered!"})",
       nullptr, 1},
      {"the alarm cleared", arrived, "null", nullptr, 0},
      {"a normal state", arrived, R"({"state":"normal"})", nullptr, 0},
      {"a notification without a state", arrived, R"({"message":"x"})", nullptr, nothing},
      {"true for a notification", arrived, "true", nullptr, nothing},
  };
  for (const auto& c : cases) {
    MessageReader reader;
    std::vector<nmea::Reading> got;
    reader.read(delta(c.path, c.value), [&](const nmea::Readings& readings) {
      for (const nmea::Reading& r : readings) got.push_back(r);
    });
    // Rows with neither a name nor an arrival expect nothing read, and the rest of the checks are
    // skipped.
    if (c.text == nullptr && std::isnan(c.si)) {
      EXPECT_TRUE(got.empty()) << c.legend;
      continue;
    }
    ASSERT_EQ(got.size(), 1u) << c.legend;
    if (c.text != nullptr) {
      EXPECT_EQ(got[0].quantity, nmea::Quantity::waypoint_id) << c.legend;
      EXPECT_EQ(got[0].text, c.text) << c.legend;
      // A name reading carries text only, no numeric value.
      EXPECT_FALSE(got[0].value) << c.legend;
    } else {
      EXPECT_EQ(got[0].quantity, nmea::Quantity::waypoint_arrived) << c.legend;
      // The arrival compares exactly: 1 for a raised alarm, 0 for null or a normal state.
      EXPECT_EQ(nmea::value_in_si(got[0]), c.si) << c.legend;
    }
  }
}

}  // namespace
