// The boat model of pelorix-sim.
#include "boat.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pelorix::sim {

namespace {

double radians(double degrees) {
  return degrees * std::numbers::pi / 180;
}

// Sand ridges passing under the keel: a slow rise and fall of half a metre around the bottom's
// drift, a function of the time alone (adding a share of it on each step would make the depth
// climb with the number of steps).
double ridges(double time_s) {
  return 0.5 * std::sin(time_s / 90);
}

double around(double degrees) {
  return std::fmod(std::fmod(degrees, 360) + 360, 360);
}

}  // namespace

void normalise_position(BoatState& s) {
  if (s.latitude > 90 || s.latitude < -90) {
    s.latitude = s.latitude > 0 ? 180 - s.latitude : -180 - s.latitude;
    s.longitude += 180;
    s.course = std::fmod(s.course + 180, 360);
  }
  s.longitude = std::fmod(s.longitude + 540, 360) - 180;
  if (s.longitude == -180) s.longitude = 180;
}

Boat::Boat(std::uint64_t seed, const BoatState& start)
    : state_(start), random_(seed), bottom_(start.depth - ridges(start.time_s)) {}

// A random walk whose spread grows with the square root of the time, reflected at its bounds.
double Boat::drift(double value, double rate, double low, double high, double dt) {
  std::normal_distribution<double> step(0, rate * std::sqrt(dt));
  value += step(random_);
  if (value < low) value = 2 * low - value;
  if (value > high) value = 2 * high - value;
  return value;
}

// One nautical mile is one minute of latitude; a minute of longitude shrinks with cos(latitude).
void Boat::sail(double dt) {
  BoatState& s = state_;
  const double miles = s.speed * dt / 3600;
  s.latitude += miles / 60 * std::cos(radians(s.course));
  const double shrink = std::max(std::cos(radians(s.latitude)), 1e-6);
  s.longitude += miles / 60 * std::sin(radians(s.course)) / shrink;
  normalise_position(s);
}

void Boat::advance(double dt) {
  if (dt <= 0) return;
  BoatState& s = state_;
  sail(dt);
  s.time_s += dt;
  bottom_ = drift(bottom_, 0.05, 1.5, 60, dt);
  s.depth = std::max(0.8, bottom_ + ridges(s.time_s));
  s.water_temperature = drift(s.water_temperature, 0.01, -1.5, 30, dt);
  s.course = around(drift(s.course, 0.3, -1e9, 1e9, dt));
  s.speed = drift(s.speed, 0.05, 0.5, 99, dt);
  s.heading = around(s.course - 2.8);
  s.wind_angle = around(drift(s.wind_angle, 2.0, -1e9, 1e9, dt) + 180) - 180;
  s.wind_speed = drift(s.wind_speed, 0.2, 0.5, 45, dt);
}

}  // namespace pelorix::sim
