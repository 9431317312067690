// The values Pelorix works out from what the instruments send: true wind over the water, its
// direction, the wind over the ground, the speed made good to windward and the depths below the
// keel and the surface; and the damping that steadies a read-out. Pure functions in SI units
// (radians, metres a second, metres), plain C++.
#pragma once

#include <optional>

namespace pelorix::model {

// A wind as seen from the boat: where it comes from, as an angle from the bow (positive to
// starboard, negative to port, within half a turn), and how fast it blows.
struct BowWind {
  double angle;  // radians, -pi..pi
  double speed;  // metres a second
};

// A wind as seen from the chart: the direction it comes from (0 north, clockwise) and its speed.
struct ChartWind {
  double direction;  // radians, 0..2pi
  double speed;      // metres a second
};

// An apparent wind below this speed has no meaningful direction of its own to subtract the boat's
// motion from: a sensor reading "0.0" in a calm. The true wind then keeps the apparent angle.
inline constexpr double calm_wind = 0.01;  // metres a second, a fiftieth of a knot

// `angle` as an angle from the bow: -pi..pi, a wind from dead astern +pi.
double bow_angle(double angle);
// `angle` as a direction: 0..2pi, north 0.
double chart_direction(double angle);

// The true wind over the water from the apparent wind and the speed through the water: the
// apparent wind less the wind the boat's own motion makes, which comes from dead ahead.
BowWind true_wind(double apparent_angle, double apparent_speed, double speed_through_water);

// The direction the true wind comes from: the true heading turned by the true wind angle.
double true_wind_direction(double heading_true, double true_wind_angle);

// A true heading from a magnetic one and the variation (east positive).
double true_heading(double heading_magnetic, double variation);

// The wind over the ground, for a boat that knows no speed through the water: the apparent wind
// put on the chart by the heading, less the wind the boat's motion over the ground makes, which
// comes from where the boat heads over the ground (its course).
ChartWind ground_wind(double apparent_angle, double apparent_speed, double heading_true,
                      double course_over_ground, double speed_over_ground);

// The speed made good to windward: the part of the speed through the water along the true wind.
// Negative when running, as the speed then goes away from the wind.
double velocity_made_good(double speed_through_water, double true_wind_angle);

// Depths from the depth below the transducer and where the user says the transducer sits.
double depth_below_keel(double below_transducer, double keel_below_transducer);
double depth_below_surface(double below_transducer, double transducer_below_waterline);

// A first-order filter (an exponential moving average in time): each new value moves the damped
// one by 1 - e^(-dt/seconds) of the way. Zero seconds passes values through unchanged.
class Damping {
 public:
  // A value `dt` seconds after the last; the first value is taken as it is.
  double scalar(double value, double dt, double seconds);
  // An angle, damped as a unit vector, so that the way from 359 degrees to 1 degree is two
  // degrees and never half a turn. The result is within -pi..pi; a caller that damps a direction
  // puts it back into 0..2pi with chart_direction().
  double angle(double value, double dt, double seconds);
  // Forgets the past, as when its quantity expired: the next value is taken as it is.
  void reset() { last_.reset(); }

 private:
  struct Past {
    double x;
    double y;
  };
  static double weight(double dt, double seconds);
  std::optional<Past> last_;  // scalar: x only; angle: cos and sin
};

}  // namespace pelorix::model
