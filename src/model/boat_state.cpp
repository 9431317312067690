// Keeping readings and counting their freshness down, as the face's pages always have.
#include "model/boat_state.h"

#include <algorithm>
#include <limits>

#include "nmea/format.h"

namespace pelorix::model {

namespace {

using quantity::Dimension;
using quantity::Unit;

bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

double whole_number(std::string_view digits) {
  double n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

// The letters that put a value to port, south or west.
bool negative_side(std::string_view letter) {
  return letter == "L" || letter == "S" || letter == "W";
}

// A temperature names its unit by a letter; every other reading by its unit.
Unit unit_of(const Latest& l, Dimension dimension) {
  if (dimension == Dimension::temperature) {
    return quantity::unit_by_letter(dimension, l.letter.view());
  }
  return l.unit;
}

std::optional<double> si_of(const Latest& l, Dimension dimension) {
  if (!l.value || !l.value->finite) return std::nullopt;
  const quantity::UnitRow& unit = quantity::unit_row(unit_of(l, dimension));
  if (unit.dimension != dimension) return std::nullopt;
  double v = l.value->to_double();
  if (!l.degrees.view().empty()) {
    // A position: whole degrees as received and the value's minutes.
    if (!all_digits(l.degrees.view())) return std::nullopt;
    v = whole_number(l.degrees.view()) + v / 60;
  }
  v = v * unit.factor() + unit.offset;
  return negative_side(l.letter.view()) ? -v : v;
}

}  // namespace

void BoatState::keep(const nmea::Reading& r) {
  Latest& l = latest_[index(r.quantity)];
  l.present = true;
  l.unit = r.unit;
  l.value = r.value;
  l.letter.assign(r.letter);
  l.degrees.assign(r.degrees);
  l.other_units = r.other_units;
  l.no_fix = r.no_fix;
}

std::optional<double> BoatState::si(Key k) const {
  if (!present(k)) return std::nullopt;
  return si_of(latest(k), quantity::row(k).dimension);
}

QuantitySet BoatState::apply(const nmea::Readings& readings) {
  QuantitySet changed;
  for (const nmea::Reading& r : readings) {
    keep(r);
    changed.insert(r.quantity);
    ticks_since_reading_[index(r.quantity)] = 0;
    const quantity::Row& row = quantity::row(r.quantity);
    if (row.renews) ticks_left_[index(row.lives_with)] = row.lifetime;
  }
  return changed;
}

QuantitySet BoatState::tick() {
  for (int& ticks : ticks_since_reading_) {
    if (ticks != not_read && ticks < std::numeric_limits<int>::max()) ++ticks;
  }
  QuantitySet expired;
  QuantitySet run_out;  // the freshnesses that had run out before this tick
  for (const quantity::Row& row : quantity::rows) {
    if (row.lives_with != row.key) continue;
    int& left = ticks_left_[index(row.key)];
    if (left > 0) {
      --left;
    } else {
      run_out.insert(row.key);
    }
  }
  for (const quantity::Row& row : quantity::rows) {
    Latest& l = latest_[index(row.key)];
    if (l.present && run_out.contains(row.lives_with)) {
      l.present = false;
      expired.insert(row.key);
    }
  }
  return expired;
}

QuantitySet BoatState::arrived_within(int ticks) const {
  QuantitySet arrived;
  for (const quantity::Row& row : quantity::rows) {
    const int since = ticks_since_reading_[index(row.key)];
    if (since != not_read && since < ticks) arrived.insert(row.key);
  }
  return arrived;
}

nmea::Reading BoatState::reading(Key k) const {
  const Latest& l = latest(k);
  nmea::Reading r;
  r.quantity = k;
  r.unit = l.unit;
  r.value = l.value;
  r.letter = l.letter.view();
  r.degrees = l.degrees.view();
  r.other_units = l.other_units;
  r.no_fix = l.no_fix;
  return r;
}

void append_readout(std::string& out, const BoatState& state, Key k, const nmea::UnitChoice& units,
                    std::string_view decimal_point) {
  if (!state.present(k)) {
    out += nmea::placeholder;
    return;
  }
  quantity::row(k).recipe(out, state.reading(k), units, decimal_point);
}

}  // namespace pelorix::model
