// The alarm's states: none -> shallow or depth_lost; back to none only on a depth at a safe
// distance above the limit (from shallow) or on any depth that is not below it (from lost).
#include "watch/shallow_alarm.h"

#include <algorithm>
#include <charconv>
#include <string>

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

std::optional<double> typed_depth(std::string_view text, std::string_view decimal_point) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(" \t") + 1 - first);
  std::string plain;  // the digits, with "." for the separator
  bool separator = false;
  while (!text.empty()) {
    if (text.front() >= '0' && text.front() <= '9') {
      plain += text.front();
      text.remove_prefix(1);
      continue;
    }
    const std::size_t width = text.starts_with('.') ? 1
                              : !decimal_point.empty() && text.starts_with(decimal_point)
                                  ? decimal_point.size()
                                  : 0;
    if (width == 0 || separator) return std::nullopt;
    separator = true;
    plain += '.';
    text.remove_prefix(width);
  }
  double value = 0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (error != std::errc() || end != plain.data() + plain.size() || !(value > 0)) {
    return std::nullopt;
  }
  return value;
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
