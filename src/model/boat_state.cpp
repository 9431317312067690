// Keeping readings and counting their freshness down, as the face's pages always have.
#include "model/boat_state.h"

#include <algorithm>
#include <cmath>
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

// The letters of a signed value's two sides, negative first.
struct Sides {
  std::string_view negative;
  std::string_view positive;
};
constexpr Sides sides[] = {{"L", "R"}, {"W", "E"}, {"S", "N"}};

// The pair of side letters a value takes: that of its sent letter; to port or starboard for a
// derived angle (a wind angle has no letter until Pelorix gives it one); none for a value sent
// with its sign (a roll angle).
const Sides* sides_of(const Latest& l) {
  for (const Sides& pair : sides) {
    if (l.letter.view() == pair.negative || l.letter.view() == pair.positive) return &pair;
  }
  return l.origin == Origin::derived ? &sides[0] : nullptr;
}

// The unit a derived value of each dimension is given to its recipe in: the unit most sentences
// send it in.
struct DerivedUnit {
  Dimension dimension;
  Unit unit;
};
constexpr DerivedUnit derived_units[] = {
    {Dimension::length, Unit::metres},
    {Dimension::speed, Unit::knots},
    {Dimension::angle, Unit::degrees},
    {Dimension::temperature, Unit::celsius},
};

Unit derived_unit(Dimension dimension) {
  for (const DerivedUnit& d : derived_units) {
    if (d.dimension == dimension) return d.unit;
  }
  return Unit::none;
}

// A value kept as a number, as a reading in the unit it was sent in (a damped depth in feet stays
// in feet), or for a derived value in the units the read-outs take: metres, knots, degrees (to a
// side for an angle that has sides), degrees Celsius.
nmea::Reading reading_of_number(Key k, const Latest& l, double si) {
  const quantity::Row& row = quantity::row(k);
  nmea::Reading r;
  r.quantity = k;
  r.no_fix = l.no_fix;
  Unit unit = unit_of(l, row.dimension);
  if (quantity::unit_row(unit).dimension != row.dimension) unit = derived_unit(row.dimension);
  const quantity::UnitRow& u = quantity::unit_row(unit);
  const double v = u.factor() == 0 ? si : (si - u.offset) / u.factor();
  r.value = v;
  if (row.dimension == Dimension::temperature) {
    r.letter = u.letter;
  } else {
    r.unit = unit;
  }
  if (const Sides* pair = row.dimension == Dimension::angle ? sides_of(l) : nullptr) {
    r.value = std::abs(v);
    r.letter = v < 0 ? pair->negative : pair->positive;
  }
  return r;
}

}  // namespace

void BoatState::keep(const nmea::Reading& r) {
  Latest& l = latest_[index(r.quantity)];
  l.present = true;
  l.unit = r.unit;
  l.value = r.value;
  l.letter.assign(r.letter);
  l.degrees.assign(r.degrees);
  l.text.assign(r.text);
  // The other units' numbers read now: the line they may still stand in goes.
  for (std::size_t i = 0; i < l.other_units.size(); ++i) {
    l.other_units[i] = {r.other_units[i].unit, r.other_units[i].number()};
  }
  l.no_fix = r.no_fix;
  l.origin = Origin::sent;
  l.number.reset();
  l.damped.reset();
}

void BoatState::put_derived(Key k, double si, int ticks) {
  Latest& l = latest_[index(k)];
  l = Latest{};
  l.present = true;
  l.origin = Origin::derived;
  l.number = si;
  derived_ticks_left_[index(k)] = ticks;
}

bool BoatState::withdraw_derived(Key k) {
  Latest& l = latest_[index(k)];
  if (!l.present || l.origin != Origin::derived) return false;
  l.present = false;
  return true;
}

void BoatState::put_damped(Key k, double si) {
  Latest& l = latest_[index(k)];
  if (l.present) l.damped = si;
}

int BoatState::ticks_left(Key k) const {
  if (origin(k) == Origin::derived) return derived_ticks_left_[index(k)];
  return ticks_left_[index(quantity::row(k).lives_with)];
}

std::optional<double> BoatState::si(Key k) const {
  if (present(k) && latest(k).damped) return latest(k).damped;
  return undamped_si(k);
}

std::optional<double> BoatState::undamped_si(Key k) const {
  if (!present(k)) return std::nullopt;
  if (latest(k).number) return latest(k).number;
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
    // A derived value counts its own freshness down, from what its oldest input had left.
    Latest& l = latest_[index(row.key)];
    if (l.origin == Origin::derived) {
      int& left = derived_ticks_left_[index(row.key)];
      if (l.present && left == 0) {
        l.present = false;
        expired.insert(row.key);
      }
      if (left > 0) --left;
      continue;
    }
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
  if (l.present && (l.damped || l.number)) return reading_of_number(k, l, *si(k));
  nmea::Reading r;
  r.quantity = k;
  r.unit = l.unit;
  r.value = l.value;
  r.letter = l.letter.view();
  r.degrees = l.degrees.view();
  r.text = l.text.view();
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
