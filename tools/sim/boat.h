// The simulated boat and the sentences a Seatalk-to-NMEA interface would send about it.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace pelorix::sim {

struct BoatState {
  double latitude = 54.0811;        // degrees, north positive
  double longitude = 11.1232;       // degrees, east positive
  double course = 231.8;            // degrees true, over ground
  double speed = 6.4;               // knots, over ground
  double depth = 12.3;              // metres below the transducer
  double water_temperature = 14.5;  // degrees Celsius
  double wind_angle = 38.0;         // apparent, degrees, -180..180, positive from starboard (right)
  double wind_speed = 14.2;         // apparent, knots
  double heading = 229.0;           // degrees magnetic
  double time_s = 0;                // seconds since the start of the run
};

struct BoatOptions {
  std::uint64_t seed = 1;
  bool no_fix = false;
};

class Boat {
 public:
  explicit Boat(const BoatOptions& options, const BoatState& start = {});

  // Moves the boat on by dt seconds: along its course at its speed, with the depth, the wind and
  // the water changing smoothly.
  void advance(double dt);
  const BoatState& state() const { return state_; }

  // One sentence with its checksum and CR LF. `type` is one of GLL GGA RMC RMA DBT MTW VWR MWV
  // VTG HDG VHW.
  std::string sentence(const std::string& type) const;

 private:
  double drift(double value, double rate, double low, double high, double dt);

  BoatOptions options_;
  BoatState state_;
  std::mt19937_64 random_;
  double depth_phase_ = 0;
};

// "$" + body + "*hh\r\n", hh the XOR of the body's bytes.
std::string with_checksum(const std::string& body);

// Puts a longitude back into -180..180 and a latitude into -90..90 (crossing a pole turns the
// boat around and moves it by 180 degrees of longitude).
void normalise_position(BoatState& s);

}  // namespace pelorix::sim
