// The simulated boat: where it is and what its instruments would measure, moving on in time.
#pragma once

#include <cstdint>
#include <random>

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

class Boat {
 public:
  Boat(std::uint64_t seed, const BoatState& start);

  // Moves the boat on by dt seconds: along its course at its speed, with the depth, the wind and
  // the water changing smoothly. Only the time passed counts, not how it is cut into steps: the
  // same span in one step or in a thousand gives the same kind of change.
  void advance(double dt);
  const BoatState& state() const { return state_; }

 private:
  void sail(double dt);
  double drift(double value, double rate, double low, double high, double dt);

  BoatState state_;
  std::mt19937_64 random_;
  double bottom_;  // the depth without the ridges on the seabed
};

// Puts a longitude back into -180..180 and a latitude into -90..90 (crossing a pole turns the
// boat around and moves it by 180 degrees of longitude).
void normalise_position(BoatState& s);

}  // namespace pelorix::sim
