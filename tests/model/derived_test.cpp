// The derived values against numbers worked out by hand, and the damping filter's steps.
#include "model/derived.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace pelorix::model;

constexpr double pi = std::numbers::pi;
constexpr double tolerance = 1e-9;

double rad(double degrees) {
  return degrees * pi / 180;
}

// The difference of two angles, within half a turn: 359 degrees and 1 degree are 2 degrees apart.
double angle_apart(double a, double b) {
  return std::abs(std::remainder(a - b, 2 * pi));
}

// ---- True wind over the water ----

struct TrueWindCase {
  const char* legend;
  double awa_degrees;
  double aws;  // m/s
  double stw;  // m/s
  double twa_degrees;
  double tws;  // m/s
};

// x = AWS cos AWA - STW (ahead), y = AWS sin AWA (to starboard).
constexpr TrueWindCase true_wind_cases[] = {
    // x = 10 * 0 - 5 = -5, y = 10; TWA = atan2(10, -5) = 180 - atan(2) = 180 - 63.4349488
    // = 116.5650512; TWS = sqrt(25 + 100) = sqrt(125) = 11.1803399
    {"beam reach: the true wind draws aft of the apparent", 90, 10, 5, 116.5650511770780,
     11.1803398874989},
    // x = 12 * 0.8660254 - 6 = 4.3923048, y = 12 * 0.5 = 6; TWA = atan(6 / 4.3923048)
    // = atan(1.3660254) = 53.7939769; TWS = sqrt(19.2923 + 36) = 7.4358820
    {"close hauled on starboard", 30, 12, 6, 53.7939768869969, 7.43588204956486},
    // the same to port: y = -6, TWA = -53.7939769
    {"close hauled on port: negative, as the apparent", -30, 12, 6, -53.7939768869969,
     7.43588204956486},
    // x = 10 * 0.7071068 - 2 = 5.0710678, y = 7.0710678; TWA = atan(1.3943925) = 54.3535252;
    // TWS = sqrt(25.7157 + 50) = 8.7014785
    {"a slow boat sees nearly the apparent wind", 45, 10, 2, 54.3535252081120, 8.70147853830245},
    // STW = 0: x = AWS cos AWA, y = AWS sin AWA, the apparent wind itself
    {"a boat at rest feels the true wind", -45, 10, 0, -45, 10},
    // x = -5 - 5 = -10, y = 5 sin 180 = 0: from dead astern at 10
    {"running: the boat's speed adds to the apparent", 180, 5, 5, 180, 10},
    // x = 5 - 5 = 0, y = 0: no true wind
    {"motoring in a calm: the apparent wind is the boat's own", 0, 5, 5, 0, 0},
    // AWS below calm_wind: TWA = AWA; x = -3, y = 0, TWS = 3
    {"no apparent wind: the true angle keeps the apparent", 60, 0, 3, 60, 3},
};

TEST(TrueWind, MatchesTheHandWorkedCases) {
  for (const TrueWindCase& c : true_wind_cases) {
    const BowWind wind = true_wind(rad(c.awa_degrees), c.aws, c.stw);
    EXPECT_NEAR(angle_apart(wind.angle, rad(c.twa_degrees)), 0, tolerance) << c.legend;
    EXPECT_NEAR(wind.speed, c.tws, tolerance) << c.legend;
    EXPECT_GT(wind.angle, -pi) << c.legend;
    EXPECT_LE(wind.angle, pi) << c.legend;
  }
}

// ---- Directions on the chart ----

struct DirectionCase {
  const char* legend;
  double heading_degrees;
  double angle_degrees;
  double direction_degrees;
};

constexpr DirectionCase direction_cases[] = {
    // 350 + 53.7939769 = 403.7939769 = 43.7939769 after a whole turn
    {"heading 350, wind 53.8 to starboard: past north", 350, 53.7939768869969, 43.7939768869969},
    // 350 - 53.7939769 = 296.2060231
    {"heading 350, wind 53.8 to port", 350, -53.7939768869969, 296.2060231130031},
    // 10 - 30 = -20 = 340
    {"heading 10, wind 30 to port: before north", 10, -30, 340},
    // 90 + 180 = 270
    {"heading east, wind from astern: from the west", 90, 180, 270},
    {"heading 0, wind dead ahead: from the north", 0, 0, 0},
};

TEST(TrueWindDirection, IsTheHeadingTurnedByTheAngle) {
  for (const DirectionCase& c : direction_cases) {
    const double direction = true_wind_direction(rad(c.heading_degrees), rad(c.angle_degrees));
    EXPECT_NEAR(direction, rad(c.direction_degrees), tolerance) << c.legend;
    EXPECT_GE(direction, 0) << c.legend;
    EXPECT_LT(direction, 2 * pi) << c.legend;
  }
}

struct HeadingCase {
  const char* legend;
  double magnetic_degrees;
  double variation_degrees;
  double true_degrees;
};

constexpr HeadingCase heading_cases[] = {
    {"easterly variation adds", 100, 3.5, 103.5},
    {"westerly variation subtracts", 100, -3.5, 96.5},
    {"east across north: 355 + 10 = 365 = 5", 355, 10, 5},
    {"west across north: 5 - 10 = -5 = 355", 5, -10, 355},
};

TEST(TrueHeading, IsMagneticPlusVariationEastPositive) {
  for (const HeadingCase& c : heading_cases) {
    EXPECT_NEAR(true_heading(rad(c.magnetic_degrees), rad(c.variation_degrees)),
                rad(c.true_degrees), tolerance)
        << c.legend;
  }
}

// ---- Wind over the ground ----

struct GroundWindCase {
  const char* legend;
  double awa_degrees;
  double aws;
  double heading_degrees;
  double cog_degrees;
  double sog;
  double direction_degrees;
  double speed;
};

// Apparent wind from heading + AWA: (AWS sin, AWS cos) east and north; the boat's motion
// makes a wind from the course: (SOG sin COG, SOG cos COG). Ground wind = apparent - motion.
constexpr GroundWindCase ground_wind_cases[] = {
    // apparent from 90: (10, 0); motion from 0: (0, 5); (10, -5): atan2(10, -5) = 116.5650512,
    // sqrt(125) = 11.1803399: the true wind's beam reach, as the course is the heading
    {"no current, no leeway: as the true wind on the chart", 90, 10, 0, 0, 5, 116.5650511770780,
     11.1803398874989},
    // apparent from 90 - 90 = 0: (0, 10); motion from 90: (5, 0); (-5, 10): atan2(-5, 10)
    // = -26.5650512 = 333.4349488
    {"heading east, wind from the north", -90, 10, 90, 90, 5, 333.4349488229220, 11.1803398874989},
    // apparent from 0: (0, 10); motion from 90: (3, 0); (-3, 10): atan2(-3, 10) = -16.6992442
    // = 343.3007558; sqrt(9 + 100) = 10.4403065
    {"set east by the current: the course, not the heading, counts", 0, 10, 0, 90, 3,
     343.3007557660064, 10.4403065089106},
    // SOG 0: the apparent wind put on the chart: 200 + 30 = 230
    {"at anchor: the apparent wind on the chart", 30, 8, 200, 0, 0, 230, 8},
};

TEST(GroundWind, MatchesTheHandWorkedCases) {
  for (const GroundWindCase& c : ground_wind_cases) {
    const ChartWind wind =
        ground_wind(rad(c.awa_degrees), c.aws, rad(c.heading_degrees), rad(c.cog_degrees), c.sog);
    EXPECT_NEAR(angle_apart(wind.direction, rad(c.direction_degrees)), 0, tolerance) << c.legend;
    EXPECT_GE(wind.direction, 0) << c.legend;
    EXPECT_LT(wind.direction, 2 * pi) << c.legend;
    EXPECT_NEAR(wind.speed, c.speed, tolerance) << c.legend;
  }
}

// ---- VMG and depths ----

struct VmgCase {
  const char* legend;
  double stw;
  double twa_degrees;
  double vmg;
};

constexpr VmgCase vmg_cases[] = {
    // 6 cos 45 = 6 * 0.7071068 = 4.2426407
    {"close hauled on starboard", 6, 45, 4.24264068711929},
    {"close hauled on port: the same", 6, -45, 4.24264068711929},
    {"dead upwind: all of the speed", 6, 0, 6},
    {"beam reach: nothing to windward", 6, 90, 0},
    {"running: away from the wind", 6, 135, -4.24264068711929},
};

TEST(VelocityMadeGood, IsTheSpeedAlongTheTrueWind) {
  for (const VmgCase& c : vmg_cases) {
    EXPECT_NEAR(velocity_made_good(c.stw, rad(c.twa_degrees)), c.vmg, tolerance) << c.legend;
  }
}

TEST(DepthOffsets, KeelBelowAndWaterlineAboveTheTransducer) {
  // 10 m below the transducer, keel 1.5 m below it: 8.5 m under the keel; the transducer 0.4 m
  // below the waterline: 10.4 m of water.
  EXPECT_DOUBLE_EQ(depth_below_keel(10, 1.5), 8.5);
  EXPECT_DOUBLE_EQ(depth_below_surface(10, 0.4), 10.4);
  // Aground by the keel: a negative depth says so, never a made-up zero.
  EXPECT_DOUBLE_EQ(depth_below_keel(1, 1.5), -0.5);
}

// ---- Damping ----

struct DampingStep {
  double value;
  double dt;
  double expected;
};

struct ScalarDampingCase {
  const char* legend;
  double seconds;
  DampingStep steps[3];
};

// Each step moves by w = 1 - e^(-dt/seconds) of the way to the new value.
const ScalarDampingCase scalar_damping_cases[] = {
    {"off: every value as it comes", 0, {{10, 0, 10}, {20, 1, 20}, {5, 1, 5}}},
    // w = 1 - e^-1 = 0.6321206: 10 + 0.6321206 * 10 = 16.3212056
    {"one second, a second apart",
     1,
     {{10, 0, 10}, {20, 1, 16.3212055882856}, {20, 0, 16.3212055882856}}},
    // w = 1 - e^-0.5 = 0.3934693: 3.9346934, then 3.9346934 + 0.3934693 * 6.0653066 = 6.3212056,
    // which is 10 (1 - e^-1): two half steps make one whole one
    {"two seconds, in steps of one",
     2,
     {{0, 0, 0}, {10, 1, 3.93469340287367}, {10, 1, 6.32120558828558}}},
    // w = 1 - e^-(10/1) = 0.9999546: 0 + 0.9999546 * 8 = 7.9996368
    {"after a long gap the new value all but stands",
     1,
     {{0, 0, 0}, {8, 10, 7.99963679995209}, {8, 0, 7.99963679995209}}},
};

TEST(Damping, MovesAFirstOrderStepTowardEachValue) {
  for (const ScalarDampingCase& c : scalar_damping_cases) {
    Damping damping;
    for (const DampingStep& step : c.steps) {
      EXPECT_NEAR(damping.scalar(step.value, step.dt, c.seconds), step.expected, tolerance)
          << c.legend << " at " << step.value;
    }
  }
}

struct AngleDampingCase {
  const char* legend;
  double seconds;
  DampingStep steps[2];  // degrees
};

const double half_way = std::log(2.0);  // dt for w = 1/2 at one second

const AngleDampingCase angle_damping_cases[] = {
    // the mean of the unit vectors of 359 and 1: (cos 1, 0), north
    {"359 to 1 half way is north, not south", 1, {{359, 0, -1}, {1, half_way, 0}}},
    // the mean of 170 and -170: (-cos 10, 0), dead astern
    {"170 to -170 half way is astern, not ahead", 1, {{170, 0, 170}, {-170, half_way, 180}}},
    // w = 0.6321206: x = cos 10, y = -sin 10 + w * 2 sin 10 = 0.0458963; atan2(0.0458963,
    // 0.9848078) = 2.6676437
    {"350 to 10: through north", 1, {{350, 0, -10}, {10, 1, 2.66764372594078}}},
    // vectors cancel: the newest value stands
    {"a half turn half way: the newest", 1, {{0, 0, 0}, {180, half_way, 180}}},
    {"off: every angle as it comes", 0, {{350, 0, -10}, {10, 1, 10}}},
};

TEST(Damping, FiltersAnglesAsVectors) {
  for (const AngleDampingCase& c : angle_damping_cases) {
    Damping damping;
    for (const DampingStep& step : c.steps) {
      const double damped = damping.angle(rad(step.value), step.dt, c.seconds);
      EXPECT_NEAR(angle_apart(damped, rad(step.expected)), 0, tolerance)
          << c.legend << " at " << step.value;
      EXPECT_GT(damped, -pi - tolerance) << c.legend;
      EXPECT_LE(damped, pi + tolerance) << c.legend;
    }
  }
}

TEST(Damping, StartsAfreshAfterAReset) {
  Damping damping;
  damping.scalar(0, 0, 5);
  damping.reset();
  EXPECT_EQ(damping.scalar(12, 1, 5), 12);
}

}  // namespace
