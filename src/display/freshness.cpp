// Lifetimes kept by the quantity that others live with, so that a pair renews together.
#include "display/freshness.h"

namespace pelorix {

namespace {

using nmea::Quantity;

struct Life {
  Quantity lives_with;  // whose lifetime this quantity's value has
  bool renews;          // whether a reading of it renews that lifetime
};

// In the enum's order.
constexpr std::array<Life, nmea::quantity_count> lives = {{
    {Quantity::depth, true},
    {Quantity::depth, false},  // water temperature: shown only while depths keep coming
    {Quantity::apparent_wind_angle, true},
    {Quantity::apparent_wind_angle, true},
    {Quantity::course_over_ground, true},
    {Quantity::course_over_ground, true},
    {Quantity::latitude, true},
    {Quantity::latitude, true},
}};

std::size_t at(Quantity quantity) {
  return static_cast<std::size_t>(quantity);
}

}  // namespace

void Freshness::renew(const nmea::Readings& readings) {
  for (const nmea::Reading& r : readings) {
    const Life& life = lives[at(r.quantity)];
    if (life.renews) ticks_left_[at(life.lives_with)] = page_lifetime;
  }
}

QuantitySet Freshness::tick() {
  QuantitySet run_out;
  for (std::size_t q = 0; q < ticks_left_.size(); ++q) {
    if (lives[q].lives_with != Quantity(q)) continue;
    if (ticks_left_[q] > 0) {
      --ticks_left_[q];
    } else {
      run_out.set(q);
    }
  }
  QuantitySet expired;
  for (std::size_t q = 0; q < lives.size(); ++q) {
    if (run_out[at(lives[q].lives_with)]) expired.set(q);
  }
  return expired;
}

int Freshness::lifetime(nmea::Quantity quantity) const {
  return ticks_left_[at(lives[at(quantity)].lives_with)];
}

}  // namespace pelorix
