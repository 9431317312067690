// The derived values in the boat state: after each sentence's readings are kept, the values they
// complete are worked out (model/derived.h) and kept beside the sent ones, marked as derived, and
// the quantities the user asked to damp are steadied. Plain C++.
#pragma once

#include <array>
#include <string_view>

#include "model/boat_state.h"
#include "model/derived.h"

namespace pelorix::model {

// Seconds of damping per quantity; 0 leaves it as sent.
struct DampingSeconds {
  std::array<double, quantity::count> seconds{};

  double of(Key k) const { return seconds[static_cast<std::size_t>(k)]; }
  bool operator==(const DampingSeconds&) const = default;
};

// What the user chose about derived values. The defaults derive nothing a default page shows.
struct DerivationChoice {
  // Pelorix's own true wind in place of the one the boat sends; without it, Pelorix computes a
  // true wind only for a boat that sends none.
  bool compute_true_wind = false;
  // Where the depth transducer sits, in metres; 0: not set, no depth derived from it.
  double transducer_below_waterline = 0;
  double keel_below_transducer = 0;
  DampingSeconds damping{};

  bool operator==(const DerivationChoice&) const = default;
};

// A position is no angle to damp (damping it would draw a track that was never sailed), nor is
// a moment of time, a name or a yes or no.
bool dampable(Key k);

class Derivation {
 public:
  void choose(const DerivationChoice& choice) { choice_ = choice; }
  const DerivationChoice& choice() const { return choice_; }

  // After `state` kept a sentence's readings (`changed`): works out every derived value one of
  // whose inputs changed, from inputs that are all still fresh, and damps what the user asked to.
  // `now` is in seconds on any steady clock. Returns the quantities whose value the state now
  // gives other than as the readings sent it: new derived values and damped ones, and derived
  // values taken back because their rule no longer holds (a ground wind once the speed through
  // the water is known), which now have none.
  QuantitySet update(BoatState& state, QuantitySet changed, double now);

  // The quantities that expired: their damping starts afresh with their next value.
  void forget(QuantitySet expired);

 private:
  double damped(Key k, double value, double now);

  DerivationChoice choice_;
  std::array<Damping, quantity::count> damping_{};
  std::array<double, quantity::count> damped_at_{};
};

}  // namespace pelorix::model
