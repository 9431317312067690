// The rules that put derived values into the boat state: one row per value (or pair of values
// worked out together), with the quantities it reads and writes.
#include "model/derivation.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace pelorix::model {

namespace {

// What a rule's computation returns: one value per output, in SI units.
using Values = std::array<double, 3>;

// One derived value, or two worked out together. It runs when one of its inputs changed, and
// only when all of them are fresh; it stands back for a value the boat sends itself, except
// that a true wind stands back only until the user chooses to compute true wind.
struct Rule {
  std::array<Key, 5> inputs;
  std::size_t input_count;
  std::array<Key, 3> outputs;
  std::size_t output_count;
  bool true_wind;  // follows DerivationChoice::compute_true_wind
  // Whether the rule applies beyond its inputs being fresh; null: always.
  bool (*applies)(const BoatState& state, const DerivationChoice& choice);
  Values (*compute)(const BoatState& state, const DerivationChoice& choice);
};

// The value as sent or worked out, before any damping: derived values are worked out from what
// the instruments said, and damped only for showing. A rule runs only when all it reads has one.
double value(const BoatState& state, Key k) {
  return *state.undamped_si(k);
}

Values heading_from_magnetic(const BoatState& s, const DerivationChoice&) {
  return {true_heading(value(s, Key::heading_magnetic), value(s, Key::magnetic_variation))};
}

Values true_wind_over_water(const BoatState& s, const DerivationChoice&) {
  const BowWind wind =
      true_wind(value(s, Key::apparent_wind_angle), value(s, Key::apparent_wind_speed),
                value(s, Key::speed_through_water));
  return {wind.angle, wind.speed};
}

Values wind_direction(const BoatState& s, const DerivationChoice&) {
  return {true_wind_direction(value(s, Key::heading_true), value(s, Key::true_wind_angle))};
}

bool no_speed_through_water(const BoatState& s, const DerivationChoice&) {
  return !s.present(Key::speed_through_water);
}

Values wind_over_ground(const BoatState& s, const DerivationChoice&) {
  const double heading = value(s, Key::heading_true);
  const ChartWind wind =
      ground_wind(value(s, Key::apparent_wind_angle), value(s, Key::apparent_wind_speed), heading,
                  value(s, Key::course_over_ground), value(s, Key::speed_over_ground));
  return {wind.direction, wind.speed, bow_angle(wind.direction - heading)};
}

Values vmg(const BoatState& s, const DerivationChoice&) {
  return {velocity_made_good(value(s, Key::speed_through_water), value(s, Key::true_wind_angle))};
}

bool keel_set(const BoatState&, const DerivationChoice& c) {
  return c.keel_below_transducer > 0;
}

Values below_keel(const BoatState& s, const DerivationChoice& c) {
  return {depth_below_keel(value(s, Key::depth), c.keel_below_transducer)};
}

bool waterline_set(const BoatState&, const DerivationChoice& c) {
  return c.transducer_below_waterline > 0;
}

Values below_surface(const BoatState& s, const DerivationChoice& c) {
  return {depth_below_surface(value(s, Key::depth), c.transducer_below_waterline)};
}

// In the order they run: a rule may read what the rules above it wrote (the true heading and
// the true wind angle).
// clang-format off
constexpr Rule rules[] = {
    {{Key::heading_magnetic, Key::magnetic_variation}, 2,
     {Key::heading_true}, 1, false, nullptr, heading_from_magnetic},
    {{Key::apparent_wind_angle, Key::apparent_wind_speed, Key::speed_through_water}, 3,
     {Key::true_wind_angle, Key::true_wind_speed}, 2, true, nullptr, true_wind_over_water},
    {{Key::true_wind_angle, Key::heading_true}, 2,
     {Key::wind_direction_true}, 1, true, nullptr, wind_direction},
    {{Key::apparent_wind_angle, Key::apparent_wind_speed, Key::heading_true,
      Key::course_over_ground, Key::speed_over_ground}, 5,
     {Key::ground_wind_direction, Key::ground_wind_speed, Key::ground_wind_angle}, 3, false,
     no_speed_through_water,
     wind_over_ground},
    {{Key::speed_through_water, Key::true_wind_angle}, 2,
     {Key::velocity_made_good}, 1, false, nullptr, vmg},
    {{Key::depth}, 1, {Key::depth_below_keel}, 1, false, keel_set, below_keel},
    {{Key::depth}, 1, {Key::depth_below_surface}, 1, false, waterline_set, below_surface},
};
// clang-format on

template <std::size_t N>
bool any_in(const std::array<Key, N>& keys, std::size_t count, QuantitySet set) {
  return std::any_of(keys.begin(), keys.begin() + count, [&](Key k) { return set.contains(k); });
}

bool sent(const BoatState& state, Key k) {
  return state.present(k) && state.origin(k) == Origin::sent;
}

bool replaces_sent(const Rule& rule, const DerivationChoice& choice) {
  return rule.true_wind && choice.compute_true_wind;
}

// Whether output `i` may be written: the boat sent none of its own (an MWD sends a true wind
// speed and no angle: the angle is still worked out), or the user wants true wind computed.
bool writable(const Rule& rule, std::size_t i, const BoatState& state,
              const DerivationChoice& choice) {
  return replaces_sent(rule, choice) || !sent(state, rule.outputs[i]);
}

// Whether the rule runs now: something it reads changed (or, for a true wind the user wants
// computed, the boat sent its own, which the computed one replaces), all it reads is fresh, and
// one of its outputs is not taken by what the boat sent.
bool due(const Rule& rule, const BoatState& state, const DerivationChoice& choice,
         QuantitySet changed) {
  const bool touched =
      any_in(rule.inputs, rule.input_count, changed) ||
      (replaces_sent(rule, choice) && any_in(rule.outputs, rule.output_count, changed));
  if (!touched) return false;
  // An expired input is absent; one whose field was empty has no number.
  for (std::size_t i = 0; i < rule.input_count; ++i) {
    if (!state.undamped_si(rule.inputs[i])) return false;
  }
  for (std::size_t i = 0; i < rule.output_count; ++i) {
    if (writable(rule, i, state, choice)) return true;
  }
  return false;
}

// A rule that no longer applies takes back what it gave: the face blanks it.
void withdraw(const Rule& rule, BoatState& state, QuantitySet& shown) {
  for (std::size_t i = 0; i < rule.output_count; ++i) {
    if (state.withdraw_derived(rule.outputs[i])) shown.insert(rule.outputs[i]);
  }
}

// What the oldest input has left: the derived value lives no longer.
int ticks_left(const Rule& rule, const BoatState& state) {
  int left = quantity::lifetime;
  for (std::size_t i = 0; i < rule.input_count; ++i) {
    left = std::min(left, state.ticks_left(rule.inputs[i]));
  }
  return left;
}

}  // namespace

bool dampable(Key k) {
  const quantity::Row& row = quantity::row(k);
  const bool position =
      row.recipe == quantity::latitude_text || row.recipe == quantity::longitude_text;
  return !position && quantity::is_amount(row.dimension);
}

QuantitySet Derivation::update(BoatState& state, QuantitySet changed, double now) {
  QuantitySet shown;
  for (const Rule& rule : rules) {
    if (rule.applies && !rule.applies(state, choice_)) {
      withdraw(rule, state, shown);
      continue;
    }
    if (!due(rule, state, choice_, changed)) continue;
    const Values values = rule.compute(state, choice_);
    const int left = ticks_left(rule, state);
    for (std::size_t i = 0; i < rule.output_count; ++i) {
      if (!writable(rule, i, state, choice_)) continue;
      state.put_derived(rule.outputs[i], values[i], left);
      changed.insert(rule.outputs[i]);
      shown.insert(rule.outputs[i]);
    }
  }
  changed.for_each([&](Key k) {
    if (choice_.damping.of(k) <= 0 || !dampable(k)) return;
    const std::optional<double> v = state.undamped_si(k);
    if (!v) return;
    state.put_damped(k, damped(k, *v, now));
    shown.insert(k);
  });
  return shown;
}

double Derivation::damped(Key k, double value, double now) {
  const auto i = static_cast<std::size_t>(k);
  const double dt = now - damped_at_[i];
  damped_at_[i] = now;
  const double seconds = choice_.damping.of(k);
  const quantity::Row& row = quantity::row(k);
  if (row.dimension != quantity::Dimension::angle) return damping_[i].scalar(value, dt, seconds);
  const double angle = damping_[i].angle(value, dt, seconds);
  return row.range.lowest < 0 ? angle : chart_direction(angle);
}

void Derivation::forget(QuantitySet expired) {
  expired.for_each([this](Key k) { damping_[static_cast<std::size_t>(k)].reset(); });
}

}  // namespace pelorix::model
