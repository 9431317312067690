// How long each quantity's value stays on the face without a renewal. A value lives
// `page_lifetime` ticks after its last renewal and is blanked on the next; some quantities live
// with another (water temperature lives while depths come; a wind angle and its speed renew each
// other), as the pages always did. Plain C++.
#pragma once

#include <array>
#include <bitset>

#include "display/readout_table.h"
#include "nmea/readings.h"

namespace pelorix {

using QuantitySet = std::bitset<nmea::quantity_count>;

class Freshness {
 public:
  // Each reading renews the lifetime its quantity lives by.
  void renew(const nmea::Readings& readings);
  // One tick of the clock; returns every quantity that has no value left to show.
  QuantitySet tick();
  // Ticks left to `quantity`'s value.
  int lifetime(nmea::Quantity quantity) const;

 private:
  std::array<int, nmea::quantity_count> ticks_left_{};  // kept by the quantities lived with
};

}  // namespace pelorix
