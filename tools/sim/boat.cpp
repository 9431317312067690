// Boat model and sentence writing for pelorix-sim.
#include "boat.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace pelorix::sim {

namespace {

constexpr double pi = std::numbers::pi;
double radians(double degrees) {
  return degrees * pi / 180;
}

std::string printf_string(const char* format, auto... args) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

// ddmm.mmmm,N for latitude (dd = 2 digits) or dddmm.mmmm,E for longitude.
std::string angle_field(double degrees, int degree_digits, char positive, char negative) {
  const char hemisphere = degrees < 0 ? negative : positive;
  double magnitude = std::fabs(degrees);
  int whole = static_cast<int>(magnitude);
  double minutes = (magnitude - whole) * 60;
  if (minutes >= 59.99995) {  // what %07.4f would print as 60.0000
    minutes = 0;
    ++whole;
  }
  return printf_string("%0*d%07.4f,%c", degree_digits, whole, minutes, hemisphere);
}

std::string time_field(double seconds) {
  const long s = static_cast<long>(seconds) + 10 * 3600;  // the run starts at 10:00:00 UTC
  return printf_string("%02ld%02ld%02ld", s / 3600 % 24, s / 60 % 60, s % 60);
}

}  // namespace

std::string with_checksum(const std::string& body) {
  unsigned char sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  return "$" + body + printf_string("*%02X\r\n", sum);
}

void normalise_position(BoatState& s) {
  if (s.latitude > 90 || s.latitude < -90) {
    s.latitude = s.latitude > 0 ? 180 - s.latitude : -180 - s.latitude;
    s.longitude += 180;
    s.course = std::fmod(s.course + 180, 360);
  }
  s.longitude = std::fmod(s.longitude + 540, 360) - 180;
  if (s.longitude == -180) s.longitude = 180;
}

Boat::Boat(const BoatOptions& options, const BoatState& start)
    : options_(options), state_(start), random_(options.seed) {}

double Boat::drift(double value, double rate, double low, double high, double dt) {
  std::normal_distribution<double> step(0, rate * std::sqrt(dt));
  value += step(random_);
  if (value < low) value = 2 * low - value;
  if (value > high) value = 2 * high - value;
  return value;
}

void Boat::advance(double dt) {
  BoatState& s = state_;
  // One nautical mile is one minute of latitude; a minute of longitude shrinks with cos(latitude).
  const double miles = s.speed * dt / 3600;
  s.latitude += miles / 60 * std::cos(radians(s.course));
  const double shrink = std::max(std::cos(radians(s.latitude)), 1e-6);
  s.longitude += miles / 60 * std::sin(radians(s.course)) / shrink;
  normalise_position(s);

  depth_phase_ += dt / 90;
  s.depth = std::max(0.8, drift(s.depth, 0.05, 1.5, 60, dt) + 0.02 * std::sin(depth_phase_));
  s.water_temperature = drift(s.water_temperature, 0.01, -1.5, 30, dt);
  s.course = std::fmod(drift(s.course, 0.3, -1e9, 1e9, dt) + 360, 360);
  s.speed = drift(s.speed, 0.05, 0.5, 99, dt);
  s.heading = std::fmod(s.course - 2.8 + 360, 360);
  s.wind_angle = drift(s.wind_angle, 2.0, -1e9, 1e9, dt);
  if (s.wind_angle > 180) s.wind_angle -= 360;
  if (s.wind_angle <= -180) s.wind_angle += 360;
  s.wind_speed = drift(s.wind_speed, 0.2, 0.5, 45, dt);
  s.time_s += dt;
}

std::string Boat::sentence(const std::string& type) const {
  const BoatState& s = state_;
  const bool fix = !options_.no_fix;
  const std::string lat = fix ? angle_field(s.latitude, 2, 'N', 'S') : ",";
  const std::string lon = fix ? angle_field(s.longitude, 3, 'E', 'W') : ",";
  const std::string time = time_field(s.time_s);
  const char status = fix ? 'A' : 'V';
  const double feet = s.depth / 0.3048;
  const char side = s.wind_angle < 0 ? 'L' : 'R';
  const double angle = std::fabs(s.wind_angle);
  std::string body;
  if (type == "GLL") {
    body = printf_string("GPGLL,%s,%s,%s.00,%c,%c", lat.c_str(), lon.c_str(), time.c_str(), status,
                         fix ? 'A' : 'N');
  } else if (type == "GGA") {
    body = printf_string("GPGGA,%s.00,%s,%s,%d,%s,0.9,12.0,M,39.5,M,,", time.c_str(), lat.c_str(),
                         lon.c_str(), fix ? 1 : 0, fix ? "08" : "00");
  } else if (type == "RMC") {
    body = printf_string("GPRMC,%s.00,%c,%s,%s,%.1f,%.1f,131226,2.1,E,%c", time.c_str(), status,
                         lat.c_str(), lon.c_str(), s.speed, s.course, fix ? 'A' : 'N');
  } else if (type == "RMA") {
    body = printf_string("GPRMA,%c,%s,%s,,,%.1f,%.1f,2.1,E", status, lat.c_str(), lon.c_str(),
                         s.speed, s.course);
  } else if (type == "DBT") {
    body = printf_string("SDDBT,%.1f,f,%.1f,M,%.1f,F", feet, s.depth, s.depth / 1.8288);
  } else if (type == "MTW") {
    body = printf_string("IIMTW,%.1f,C", s.water_temperature);
  } else if (type == "VWR") {
    body = printf_string("IIVWR,%.1f,%c,%.1f,N,%.1f,M,%.1f,K", angle, side, s.wind_speed,
                         s.wind_speed * 0.514444, s.wind_speed * 1.852);
  } else if (type == "MWV") {
    body = printf_string("IIMWV,%.1f,R,%.1f,N,A", std::fmod(s.wind_angle + 360, 360), s.wind_speed);
  } else if (type == "VTG") {
    body = printf_string("GPVTG,%.1f,T,%.1f,M,%.1f,N,%.1f,K,A", s.course,
                         std::fmod(s.course - 2.1 + 360, 360), s.speed, s.speed * 1.852);
  } else if (type == "HDG") {
    body = printf_string("IIHDG,%.1f,,,2.1,E", s.heading);
  } else if (type == "VHW") {
    body = printf_string("IIVHW,,T,%.1f,M,%.1f,N,%.1f,K", s.heading, s.speed * 0.97,
                         s.speed * 0.97 * 1.852);
  }
  return with_checksum(body);
}

}  // namespace pelorix::sim
