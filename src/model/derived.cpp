// The derived values' arithmetic: vectors in the boat's frame (ahead, to starboard) and on the
// chart (east, north), and the filter that damps them.
#include "model/derived.h"

#include <cmath>
#include <numbers>

namespace pelorix::model {

namespace {

constexpr double turn = 2 * std::numbers::pi;

}  // namespace

double bow_angle(double angle) {
  double a = std::remainder(angle, turn);  // -pi..pi
  if (a == -std::numbers::pi) a = std::numbers::pi;
  return a;
}

double chart_direction(double angle) {
  double a = std::fmod(angle, turn);
  if (a < 0) a += turn;
  return a == turn ? 0 : a;  // a tiny negative angle rounds up to a whole turn
}

BowWind true_wind(double apparent_angle, double apparent_speed, double speed_through_water) {
  // The boat's motion makes a wind from dead ahead at its own speed.
  const double ahead = apparent_speed * std::cos(apparent_angle) - speed_through_water;
  const double starboard = apparent_speed * std::sin(apparent_angle);
  const double speed = std::hypot(ahead, starboard);
  if (apparent_speed < calm_wind) return {bow_angle(apparent_angle), speed};
  return {std::atan2(starboard, ahead), speed};
}

double true_wind_direction(double heading_true, double true_wind_angle) {
  return chart_direction(heading_true + true_wind_angle);
}

double true_heading(double heading_magnetic, double variation) {
  return chart_direction(heading_magnetic + variation);
}

ChartWind ground_wind(double apparent_angle, double apparent_speed, double heading_true,
                      double course_over_ground, double speed_over_ground) {
  // Both winds as vectors pointing where they come from, east and north.
  const double apparent_from = heading_true + apparent_angle;
  const double east =
      apparent_speed * std::sin(apparent_from) - speed_over_ground * std::sin(course_over_ground);
  const double north =
      apparent_speed * std::cos(apparent_from) - speed_over_ground * std::cos(course_over_ground);
  const double speed = std::hypot(east, north);
  if (apparent_speed < calm_wind) return {chart_direction(apparent_from), speed};
  return {chart_direction(std::atan2(east, north)), speed};
}

double velocity_made_good(double speed_through_water, double true_wind_angle) {
  return speed_through_water * std::cos(true_wind_angle);
}

double depth_below_keel(double below_transducer, double keel_below_transducer) {
  return below_transducer - keel_below_transducer;
}

double depth_below_surface(double below_transducer, double transducer_below_waterline) {
  return below_transducer + transducer_below_waterline;
}

double Damping::weight(double dt, double seconds) {
  if (seconds <= 0) return 1;
  if (dt <= 0) return 0;
  return 1 - std::exp(-dt / seconds);
}

double Damping::scalar(double value, double dt, double seconds) {
  if (!last_) {
    last_ = Past{value, 0};
    return value;
  }
  last_->x += weight(dt, seconds) * (value - last_->x);
  return last_->x;
}

double Damping::angle(double value, double dt, double seconds) {
  const double x = std::cos(value);
  const double y = std::sin(value);
  if (!last_) {
    last_ = Past{x, y};
    return bow_angle(value);
  }
  const double w = weight(dt, seconds);
  last_->x += w * (x - last_->x);
  last_->y += w * (y - last_->y);
  // Two angles half a turn apart, damped half way, cancel out: then the newest one stands.
  if (std::hypot(last_->x, last_->y) < 1e-9) {
    last_ = Past{x, y};
    return bow_angle(value);
  }
  return std::atan2(last_->y, last_->x);
}

}  // namespace pelorix::model
