// The shallow-water alarm's watch: plain C++, driven by depth readings, the window's one-second
// tick and the source's failures, so that every case runs in a test without waiting.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "nmea/readings.h"

namespace pelorix::watch {

enum class Alarm : std::uint8_t {
  none,
  shallow,     // the last depth was below the limit
  depth_lost,  // no depth for a page's lifetime, or the source failed
};

// How far above the limit the depth must come back before the alarm stands down: the larger of
// 10 % and 0.3 m, so that a depth that flickers around the limit does not sound again and again.
double all_clear_depth(double limit_metres);

// A depth limit in the unit the read-out shows (metres, feet or fathoms: a length) and back.
double depth_to_metres(double value, nmea::Unit unit);
double depth_from_metres(double metres, nmea::Unit unit);
// A limit as the user typed it: digits with at most one decimal separator ("." or the user's
// own), blanks only around them, above 0. Nothing for any other text: a sign, an exponent or a
// stray letter is refused, not dropped to leave some other number ("1e9" is not 19).
std::optional<double> typed_depth(std::string_view text, std::string_view decimal_point);
// A depth reading in metres, from whichever of its units the sounder filled; none when it sent
// no depth at all.
std::optional<double> depth_metres(const nmea::Reading& depth);

class ShallowAlarm {
 public:
  // `lifetime_ticks`: the ticks a depth stays valid, the same as its page's lifetime.
  explicit ShallowAlarm(int lifetime_ticks);

  // Arming gives a depth that is not there yet a page lifetime to arrive.
  void arm(double limit_metres);
  void disarm();
  bool armed() const { return armed_; }
  double limit_metres() const { return limit_metres_; }

  // A depth reading: its depth in metres, or none when the sounder sent an empty field (it lost
  // the bottom), which counts as no depth at all.
  void depth(std::optional<double> metres);
  // One tick of the window's timer.
  void tick();
  // The source reports an error: nothing can be watched until depths come back.
  void source_failed();
  // The tone stops; the alarm stays up until the depth is back.
  void silence();

  Alarm alarm() const { return alarm_; }
  bool sounding() const { return alarm_ != Alarm::none && !silenced_; }

 private:
  void raise(Alarm alarm);
  void judge(double metres);

  int lifetime_ticks_;
  int ticks_left_ = 0;  // before the last depth counts as lost
  bool armed_ = false;
  double limit_metres_ = 0;
  Alarm alarm_ = Alarm::none;
  bool silenced_ = false;
};

}  // namespace pelorix::watch
