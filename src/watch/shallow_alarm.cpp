// The alarm's states: none -> shallow or depth_lost; back to none only on a depth at a safe
// distance above the limit (from shallow) or on any depth that is not below it (from lost).
#include "watch/shallow_alarm.h"

#include <algorithm>

#include "nmea/units.h"

namespace pelorix::watch {

double all_clear_depth(double limit_metres) {
  return limit_metres + std::max(0.1 * limit_metres, 0.3);
}

double depth_to_metres(double value, nmea::Unit unit) {
  return value * nmea::metres_in(unit);
}

double depth_from_metres(double metres, nmea::Unit unit) {
  return metres / nmea::metres_in(unit);
}

std::optional<double> depth_metres(const nmea::Reading& depth) {
  const std::optional<nmea::Decimal> metres = nmea::depth_in(depth, nmea::Unit::metres);
  return metres ? std::optional<double>(metres->to_double()) : std::nullopt;
}

ShallowAlarm::ShallowAlarm(int lifetime_ticks) : lifetime_ticks_(lifetime_ticks) {}

void ShallowAlarm::arm(double limit_metres) {
  armed_ = true;
  limit_metres_ = limit_metres;
  alarm_ = Alarm::none;
  silenced_ = false;
  ticks_left_ = lifetime_ticks_;
}

void ShallowAlarm::disarm() {
  armed_ = false;
  alarm_ = Alarm::none;
  silenced_ = false;
}

void ShallowAlarm::depth(std::optional<double> metres) {
  if (!metres) return;
  ticks_left_ = lifetime_ticks_;
  if (armed_) judge(*metres);
}

void ShallowAlarm::judge(double metres) {
  if (metres < limit_metres_) {
    raise(Alarm::shallow);
  } else if (alarm_ == Alarm::depth_lost ||
             (alarm_ == Alarm::shallow && metres > all_clear_depth(limit_metres_))) {
    alarm_ = Alarm::none;
    silenced_ = false;
  }
}

void ShallowAlarm::tick() {
  if (ticks_left_ > 0) {
    --ticks_left_;
  } else if (armed_) {
    raise(Alarm::depth_lost);
  }
}

void ShallowAlarm::source_failed() {
  ticks_left_ = 0;
  if (armed_) raise(Alarm::depth_lost);
}

void ShallowAlarm::silence() {
  if (alarm_ != Alarm::none) silenced_ = true;
}

// A new kind of alarm sounds again even when the last one was silenced; the same one does not.
void ShallowAlarm::raise(Alarm alarm) {
  if (alarm_ == alarm) return;
  alarm_ = alarm;
  silenced_ = false;
}

}  // namespace pelorix::watch
