// One small handler per formatter, picked from a table by the three letters behind the talker.
#include "nmea/decoder.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>

#include "nmea/calendar.h"
#include "nmea/fields.h"
#include "nmea/ranges.h"
#include "nmea/sentences.h"

namespace pelorix::nmea {

namespace {

struct Context {
  std::string_view line;
  const LineScan& scan;
  FieldCursor& cursor;
  Readings& out;
  FaceSources face_sources;
};

struct Position {
  std::string_view latitude_degrees;
  std::optional<Decimal> latitude_minutes;
  std::string_view latitude_hemisphere;
  std::string_view longitude_degrees;
  std::optional<Decimal> longitude_minutes;
  std::string_view longitude_hemisphere;
};

// Starts with the cursor on the comma in front of the latitude and ends on the comma in front of
// the longitude hemisphere. Degrees are always the first two (three) characters of the field and
// the minutes the number behind them, so "407.038" is 40 degrees 7.038 minutes.
Position read_position(FieldCursor& c) {
  Position p;
  p.latitude_degrees = c.text_at(c.at(1), 2);
  p.latitude_minutes = c.number_at(c.at(3));
  p.latitude_hemisphere = c.text_at(c.advance_field(), 1);
  p.longitude_degrees = c.text_at(c.advance_field(), 3);
  p.longitude_minutes = c.number_at(c.at(4));
  p.longitude_hemisphere = c.text_at(c.advance_field(), 1);
  return p;
}

void add(Context& x, Quantity q, Unit unit, const std::optional<Decimal>& value,
         std::string_view letter = {}) {
  x.out.add(q, unit, value, letter);
}

// A position's value is its minutes; the degree digits and the hemisphere travel as received.
void add_latitude(Context& x, const Position& p) {
  x.out.add(Quantity::latitude, Unit::degrees, p.latitude_minutes, p.latitude_hemisphere,
            p.latitude_degrees);
}

void add_longitude(Context& x, const Position& p) {
  x.out.add(Quantity::longitude, Unit::degrees, p.longitude_minutes, p.longitude_hemisphere,
            p.longitude_degrees);
}

// ---- The newer sentences: fields read by number and strictly, each value only when it is there.

// The eight quantities the default pages have always shown come from the seven sentences that
// always gave them, unless the user lets every sentence feed them.
bool feeds(const Context& x, Quantity q) {
  return x.face_sources == FaceSources::every_sentence || !on_default_pages(q);
}

// Adds a reading of a value a newer sentence sent: only a number that is there, and inside its
// quantity's range. Returns it, or nullptr when nothing was added.
Reading* put(Context& x, Quantity q, Unit unit, const std::optional<Decimal>& value,
             std::string_view letter = {}, std::string_view degrees = {}) {
  if (!value || !feeds(x, q)) return nullptr;
  // Judged where it stands, so that the reading is built once.
  Reading& added = x.out.add(q, unit, value, letter, degrees);
  if (!in_range(added)) {
    x.out.refuse_last();
    return nullptr;
  }
  added.stand_in = on_default_pages(q);
  return &added;
}

// `value`, in its quantity's range unit, when that range takes it; none otherwise. What Pelorix
// works out of several fields it works out only of fields it takes: a variation of 200° is
// refused, and so is the true heading it would make.
std::optional<double> taken(Quantity q, const std::optional<double>& value) {
  if (value && !in_range(q, *value)) return std::nullopt;
  return value;
}

std::optional<double> taken(Quantity q, const std::optional<Decimal>& value) {
  return taken(q, value ? std::optional<double>(value->to_double()) : std::nullopt);
}

std::optional<Decimal> size_of(std::optional<Decimal> value) {
  if (value) value->negative = false;
  return value;
}

// An angle brought into one turn, 0 to below 360 degrees.
Decimal one_turn(double degrees) {
  const double wrapped = std::fmod(degrees, 360.0);
  return Decimal(wrapped < 0 ? wrapped + 360.0 : wrapped);
}

// A wind angle from the bow, 0 to 360 clockwise, as its size and side: over 180 is to port.
void put_wind_angle(Context& x, Quantity q, const std::optional<Decimal>& angle) {
  if (!angle || angle->negative) return;
  const double degrees = angle->to_double();
  if (degrees > 180 && degrees <= 360) {
    put(x, q, Unit::degrees, Decimal(360 - degrees), "L");
  } else {
    put(x, q, Unit::degrees, angle, "R");
  }
}

struct SpeedField {
  std::size_t field;  // the number; its unit letter follows it
  Unit unit;
};

// The speed in the first of `fields` that the sentence filled and marked with its unit's letter.
template <std::size_t n>
void put_speed(Context& x, const FieldList& f, Quantity q, const SpeedField (&fields)[n]) {
  for (const SpeedField& s : fields) {
    const auto value = f.number(s.field);
    if (value && f[s.field + 1] == quantity::unit_row(s.unit).letter) {
      put(x, q, s.unit, value);
      return;
    }
  }
}

constexpr SpeedField knots_then_metres_per_second[] = {{0, Unit::knots},
                                                       {2, Unit::metres_per_second}};
constexpr SpeedField knots_then_kilometres_per_hour[] = {{0, Unit::knots},
                                                         {2, Unit::kilometres_per_hour}};

// put_speed from the knots field at `first`, then the other unit two fields on.
template <std::size_t n>
void put_speed_from(Context& x, const FieldList& f, Quantity q, std::size_t first,
                    const SpeedField (&order)[n]) {
  SpeedField fields[n];
  for (std::size_t i = 0; i < n; ++i) fields[i] = {first + order[i].field, order[i].unit};
  put_speed(x, f, q, fields);
}

bool is_east_or_west(std::string_view letter) {
  return letter == "E" || letter == "W";
}

// A deviation or variation: its number at n and its E or W at n + 1, each read once. Both empty
// without the letter, which the value means nothing without.
struct EastWest {
  std::optional<Decimal> value;
  std::string_view letter;
};

EastWest east_west_at(const FieldList& f, std::size_t n) {
  if (!is_east_or_west(f[n + 1])) return {};
  return {f.number(n), f[n + 1]};
}

// In degrees, signed: east positive. None without a number and its E or W.
std::optional<double> signed_degrees(const EastWest& e) {
  if (!e.value || e.letter.empty()) return std::nullopt;
  return e.letter == "W" ? -e.value->to_double() : e.value->to_double();
}

void put_east_west(Context& x, Quantity q, const EastWest& e) {
  if (!e.letter.empty()) put(x, q, Unit::degrees, e.value, e.letter);
}

// A distance's unit letter at n: N nautical miles, K kilometres; Unit::none for any other, whose
// number is no distance: a guess would show a wrong number as a right one.
Unit miles_or_kilometres(const FieldList& f, std::size_t n) {
  const char letter = f.letter(n);
  return letter == 'N' ? Unit::nautical_miles : letter == 'K' ? Unit::kilometres : Unit::none;
}

// A distance at n in the unit its letter at n + 1 names.
void put_distance(Context& x, const FieldList& f, Quantity q, std::size_t n) {
  const Unit unit = miles_or_kilometres(f, n + 1);
  if (unit != Unit::none) put(x, q, unit, f.number(n));
}

// A cross-track error in `unit` (none: no error): its size at n, the side to steer to at n + 1;
// positive to the left, as Signal K counts it.
void put_cross_track(Context& x, const FieldList& f, std::size_t n, Unit unit) {
  auto value = f.number(n);
  if (unit == Unit::none || !value || (f[n + 1] != "L" && f[n + 1] != "R")) return;
  if (f[n + 1] == "R") value->negative = !value->negative;
  put(x, Quantity::cross_track_error, unit, value);
}

// Digits only, as a whole number; -1 for anything else.
long long whole_digits(std::string_view text) {
  if (text.empty() || text.size() > 9) return -1;
  long long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// A position's half at field n: whole degrees in the first `width` characters, minutes behind
// them, the hemisphere in field n + 1.
void put_position(Context& x, const FieldList& f, Quantity q, std::size_t n, std::size_t width,
                  std::string_view positive, std::string_view negative) {
  const std::string_view text = f[n];
  const std::string_view hemisphere = f[n + 1];
  if (text.size() <= width || (hemisphere != positive && hemisphere != negative)) return;
  const std::string_view degrees = text.substr(0, width);
  if (whole_digits(degrees) < 0) return;
  put(x, q, Unit::degrees, plain_number(text.substr(width)), hemisphere, degrees);
}

// A bearing at n whose letter at n + 1 says true (T) or magnetic (M).
void put_true_or_magnetic(Context& x, const FieldList& f, std::size_t n, Quantity true_q,
                          Quantity magnetic_q) {
  if (f[n + 1] == "T") put(x, true_q, Unit::degrees, f.number(n));
  if (f[n + 1] == "M") put(x, magnetic_q, Unit::degrees, f.number(n));
}

// Where a true and a magnetic bearing (course, heading, direction) stand in the fields at n and
// n + 2, each followed by its letter. The letters say which is which wherever they stand, so that
// a device that swaps them is read right; a letter that both fields carry counts in its own place
// only (T the first's, M the second's). A bearing that is not there is at no_field.
constexpr std::size_t no_field = FieldList::most + 1;  // past every field: never a number

struct TrueAndMagnetic {
  std::size_t true_at;
  std::size_t magnetic_at;
};

TrueAndMagnetic true_and_magnetic_at(const FieldList& f, std::size_t n) {
  const char first = f.letter(n + 1);
  const char second = f.letter(n + 3);
  return {first == 'T'    ? n
          : second == 'T' ? n + 2
                          : no_field,
          second == 'M'  ? n + 2
          : first == 'M' ? n
                         : no_field};
}

// A UTC moment as seconds since 1970 from "hhmmss.ss" and a civil date; none for a field that
// is missing or no time or date at all. The seconds keep the sentence's own digits: the whole
// seconds and the fraction as sent, read as one number.
std::optional<Decimal> utc_seconds(std::string_view time, long long year, long long month,
                                   long long day) {
  if (time.size() < 6 || year < 0 || !is_civil_date(year, month, day)) {
    return std::nullopt;
  }
  const long long hours = whole_digits(time.substr(0, 2));
  const long long minutes = whole_digits(time.substr(2, 2));
  const long long seconds = whole_digits(time.substr(4, 2));
  std::string_view fraction = time.substr(6);
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 60 ||
      (!fraction.empty() && (fraction[0] != '.' || whole_digits(fraction.substr(1)) < 0)) ||
      fraction.size() > 10) {
    return std::nullopt;
  }
  const long long days = days_from_civil(year, static_cast<int>(month), static_cast<int>(day));
  long long whole = days * 86400 + hours * 3600 + minutes * 60 + seconds;
  if (whole < 0) return std::nullopt;
  char text[40];
  char* end = text + sizeof text - fraction.size();
  char* p = end;
  do {
    *--p = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole > 0);
  for (std::size_t i = 0; i < fraction.size(); ++i) end[i] = fraction[i];
  return read_decimal(std::string_view(p, static_cast<std::size_t>(end - p) + fraction.size()));
}

// $--MWV,x.x,a,x.x,a,A*hh  1 wind angle, 0 to 360 from the bow  2 R (relative: apparent) or
//   T (true, over the water)  3 speed  4 unit K, M or N  5 status A
// An unknown unit letter gives no speed: a guess would show a wrong number as a right one.
void decode_mwv(Context& x, const FieldList& f) {
  if (f[5] != "A" || (f[2] != "R" && f[2] != "T")) return;
  const bool apparent = f[2] == "R";
  if (!feeds(x, apparent ? Quantity::apparent_wind_angle : Quantity::true_wind_angle)) return;
  put_wind_angle(x, apparent ? Quantity::apparent_wind_angle : Quantity::true_wind_angle,
                 f.number(1));
  const Unit unit = quantity::unit_by_letter(quantity::Dimension::speed, f[4]);
  if (unit != Unit::none) {
    put(x, apparent ? Quantity::apparent_wind_speed : Quantity::true_wind_speed, unit, f.number(3));
  }
}

// $--VWT,x.x,a,x.x,N,x.x,M,x.x,K*hh  1 true wind angle, 0 to 180  2 L or R  3 knots  4 N
//   5 m/s  6 M  7 km/h  8 K
void decode_vwt(Context& x, const FieldList& f) {
  if (f[2] == "L" || f[2] == "R")
    put(x, Quantity::true_wind_angle, Unit::degrees, f.number(1), f[2]);
  constexpr SpeedField speeds[] = {
      {3, Unit::knots}, {5, Unit::metres_per_second}, {7, Unit::kilometres_per_hour}};
  put_speed(x, f, Quantity::true_wind_speed, speeds);
}

// $--MWD,x.x,T,x.x,M,x.x,N,x.x,M*hh  1 direction true  2 T  3 magnetic  4 M  5 speed knots  6 N
//   7 m/s  8 M. A speed without a direction tells nothing about the wind's direction and is not
//   taken either.
void decode_mwd(Context& x, const FieldList& f) {
  const TrueAndMagnetic at = true_and_magnetic_at(f, 1);
  const auto true_direction = f.number(at.true_at);
  const auto magnetic_direction = f.number(at.magnetic_at);
  if (!true_direction && !magnetic_direction) return;
  put(x, Quantity::wind_direction_true, Unit::degrees, true_direction);
  put(x, Quantity::wind_direction_magnetic, Unit::degrees, magnetic_direction);
  put_speed_from(x, f, Quantity::true_wind_speed, 5, knots_then_metres_per_second);
}

// $--DPT,x.x,x.x,x.x*hh  1 depth below the transducer, m  2 offset: positive from the transducer
//   to the waterline, negative to the keel  3 range scale (not read)
// Each depth is the transducer's plus the sentence's own offset, once.
void decode_dpt(Context& x, const FieldList& f) {
  const auto depth = f.number(1);
  const auto offset = f.number(2);
  put(x, Quantity::depth, Unit::metres, depth);
  if (!offset || offset->is_zero()) return;
  const bool to_waterline = !offset->negative;
  // An offset refused as out of range adds to no depth (nor does a depth refused).
  const Quantity offset_quantity =
      to_waterline ? Quantity::transducer_depth : Quantity::transducer_to_keel;
  if (put(x, offset_quantity, Unit::metres, size_of(offset)) == nullptr) return;
  const auto metres = taken(Quantity::depth, depth);
  if (!metres) return;
  put(x, to_waterline ? Quantity::depth_below_surface : Quantity::depth_below_keel, Unit::metres,
      Decimal(*metres + offset->to_double()));
}

// $--DBS,x.x,f,x.x,M,x.x,F*hh (and DBK)  1 feet  2 f  3 metres  4 M  5 fathoms  6 F
// Metres, else feet, else fathoms; the other two travel along for a user who chose them.
void put_depth_in_three_units(Context& x, const FieldList& f, Quantity q) {
  const OtherUnit figures[] = {{Unit::metres, f[4] == "M" ? f.number(3) : std::nullopt},
                               {Unit::feet, f[2] == "f" ? f.number(1) : std::nullopt},
                               {Unit::fathoms, f[6] == "F" ? f.number(5) : std::nullopt}};
  for (std::size_t i = 0; i < std::size(figures); ++i) {
    if (!figures[i].value) continue;
    Reading* r = put(x, q, figures[i].unit, figures[i].value);
    if (r != nullptr) r->other_units = {figures[(i + 1) % 3], figures[(i + 2) % 3]};
    return;
  }
}

void decode_dbs(Context& x, const FieldList& f) {
  put_depth_in_three_units(x, f, Quantity::depth_below_surface);
}

void decode_dbk(Context& x, const FieldList& f) {
  put_depth_in_three_units(x, f, Quantity::depth_below_keel);
}

// $--VHW,x.x,T,x.x,M,x.x,N,x.x,K*hh  1 heading true  2 T  3 heading magnetic  4 M
//   5 speed through water, knots  6 N  7 km/h  8 K
void decode_vhw(Context& x, const FieldList& f) {
  const TrueAndMagnetic at = true_and_magnetic_at(f, 1);
  put(x, Quantity::heading_true, Unit::degrees, f.number(at.true_at));
  put(x, Quantity::heading_magnetic, Unit::degrees, f.number(at.magnetic_at));
  put_speed_from(x, f, Quantity::speed_through_water, 5, knots_then_kilometres_per_hour);
}

// $--HDG,x.x,x.x,a,x.x,a*hh  1 sensor (compass) heading  2 deviation  3 E/W  4 variation  5 E/W
// Magnetic = compass + deviation (none sent counts as 0); true = magnetic + variation.
void decode_hdg(Context& x, const FieldList& f) {
  const auto heading = f.number(1);
  const EastWest sent_deviation = east_west_at(f, 2);
  const EastWest sent_variation = east_west_at(f, 4);
  const auto deviation = taken(Quantity::magnetic_deviation, signed_degrees(sent_deviation));
  const auto variation = taken(Quantity::magnetic_variation, signed_degrees(sent_variation));
  const bool compass_taken = put(x, Quantity::heading_compass, Unit::degrees, heading) != nullptr;
  if (compass_taken && (deviation || f[2].empty())) {
    const double magnetic = heading->to_double() + deviation.value_or(0);
    // Without a deviation the magnetic heading is the sensor's, digit for digit.
    put(x, Quantity::heading_magnetic, Unit::degrees, deviation ? one_turn(magnetic) : *heading);
    if (variation) put(x, Quantity::heading_true, Unit::degrees, one_turn(magnetic + *variation));
  }
  put_east_west(x, Quantity::magnetic_deviation, sent_deviation);
  put_east_west(x, Quantity::magnetic_variation, sent_variation);
}

// $--HDM,x.x,M*hh  1 heading magnetic
void decode_hdm(Context& x, const FieldList& f) {
  put(x, Quantity::heading_magnetic, Unit::degrees, f.number(1));
}

// $--HDT,x.x,T*hh  1 heading true
void decode_hdt(Context& x, const FieldList& f) {
  put(x, Quantity::heading_true, Unit::degrees, f.number(1));
}

// $--VTG,x.x,T,x.x,M,x.x,N,x.x,K,m*hh  1 course true  2 T  3 course magnetic  4 M  5 speed knots
//   6 N  7 km/h  8 K  9 mode (N: not valid)
void decode_vtg(Context& x, const FieldList& f) {
  if (f[9] == "N") return;
  const TrueAndMagnetic at = true_and_magnetic_at(f, 1);
  const bool course_and_speed = feeds(x, Quantity::course_over_ground);
  if (course_and_speed) put(x, Quantity::course_over_ground, Unit::degrees, f.number(at.true_at));
  put(x, Quantity::course_over_ground_magnetic, Unit::degrees, f.number(at.magnetic_at));
  if (course_and_speed) {
    put_speed_from(x, f, Quantity::speed_over_ground, 5, knots_then_kilometres_per_hour);
  }
}

// $--VLW,x.x,N,x.x,N,x.x,N,x.x,N*hh  1 total distance through water  2 unit N (or K)  3 since
//   reset  4 unit  5-8 the same over ground (not read)
void decode_vlw(Context& x, const FieldList& f) {
  put_distance(x, f, Quantity::log_total, 1);
  put_distance(x, f, Quantity::log_trip, 3);
}

// $--XTE,A,A,x.x,a,N,m*hh  1 status (V: signal warning)  2 status (V: cycle lock warning)
//   3 cross-track error  4 steer L or R  5 unit N (or K)  6 mode (N: not valid)
void decode_xte(Context& x, const FieldList& f) {
  if (f[1] != "A" || f[2] != "A" || f[6] == "N") return;
  put_cross_track(x, f, 3, miles_or_kilometres(f, 5));
}

// A name at field n as sent (a waypoint's id): only one that is there, not too long and free of
// control characters (quantity::is_name). It has no number; its text points into the line.
void put_name(Context& x, const FieldList& f, Quantity q, std::size_t n) {
  if (quantity::is_name(f[n])) x.out.add(q, Unit::none, std::nullopt).text = f[n];
}

// An arrival at field n: A arrived (1), V not yet (0); anything else, nothing.
void put_arrival(Context& x, const FieldList& f, std::size_t n) {
  if (f[n] == "A" || f[n] == "V") {
    put(x, Quantity::waypoint_arrived, Unit::flag, Decimal(f[n] == "A" ? 1.0 : 0.0));
  }
}

// $--RMB,A,x.x,a,c--c,c--c,llll.ll,a,yyyyy.yy,a,x.x,x.x,x.x,A,m*hh  1 status  2 cross-track
//   error, NM  3 steer L or R  4 origin id  5 destination id  6 destination latitude  7 N/S
//   8 longitude  9 E/W  10 range, NM  11 bearing true  12 closing velocity, knots  13 arrived
//   (A: the arrival circle entered, V: not)  14 mode (N: not valid)
void decode_rmb(Context& x, const FieldList& f) {
  if (f[1] != "A" || f[14] == "N") return;
  put_cross_track(x, f, 2, Unit::nautical_miles);
  put_name(x, f, Quantity::waypoint_id, 5);
  put_position(x, f, Quantity::waypoint_latitude, 6, 2, "N", "S");
  put_position(x, f, Quantity::waypoint_longitude, 8, 3, "E", "W");
  put(x, Quantity::waypoint_distance, Unit::nautical_miles, f.number(10));
  put(x, Quantity::waypoint_bearing_true, Unit::degrees, f.number(11));
  put(x, Quantity::waypoint_closing_speed, Unit::knots, f.number(12));
  put_arrival(x, f, 13);
}

// $--APB,A,A,x.x,a,N,A,A,x.x,a,c--c,x.x,a,x.x,a,m*hh  1 status  2 status  3 cross-track error
//   4 steer L or R  5 unit N (or K)  6 arrival circle entered  7 perpendicular passed
//   8 bearing origin to destination  9 M/T  10 destination id  11 bearing present position to
//   destination  12 M/T  13 heading to steer  14 M/T  15 mode (N: not valid)
// Field 11 is the bearing to the waypoint that RMB, BWR and BWC send too: the same quantity.
void decode_apb(Context& x, const FieldList& f) {
  if (f[1] != "A" || f[2] != "A" || f[15] == "N") return;
  put_cross_track(x, f, 3, miles_or_kilometres(f, 5));
  put_arrival(x, f, 6);
  put_true_or_magnetic(x, f, 8, Quantity::track_bearing_true, Quantity::track_bearing_magnetic);
  put_name(x, f, Quantity::waypoint_id, 10);
  put_true_or_magnetic(x, f, 11, Quantity::waypoint_bearing_true,
                       Quantity::waypoint_bearing_magnetic);
  put_true_or_magnetic(x, f, 13, Quantity::heading_to_steer_true,
                       Quantity::heading_to_steer_magnetic);
}

// $--BWC,hhmmss.ss,llll.ll,a,yyyyy.yy,a,x.x,T,x.x,M,x.x,N,c--c,m*hh (great circle; BWR the same
//   along the rhumb line)  1 UTC time (not read)  2 waypoint latitude  3 N/S  4 longitude
//   5 E/W  6 bearing true  7 T  8 bearing magnetic  9 M  10 distance  11 unit N (or K)
//   12 waypoint id  13 mode (N: not valid)
// A plotter sends these instead of RMB: the same waypoint, bearing and distance as RMB's.
void decode_bwc(Context& x, const FieldList& f) {
  if (f[13] == "N") return;
  put_position(x, f, Quantity::waypoint_latitude, 2, 2, "N", "S");
  put_position(x, f, Quantity::waypoint_longitude, 4, 3, "E", "W");
  const TrueAndMagnetic at = true_and_magnetic_at(f, 6);
  put(x, Quantity::waypoint_bearing_true, Unit::degrees, f.number(at.true_at));
  put(x, Quantity::waypoint_bearing_magnetic, Unit::degrees, f.number(at.magnetic_at));
  put_distance(x, f, Quantity::waypoint_distance, 10);
  put_name(x, f, Quantity::waypoint_id, 12);
}

// $--ZDA,hhmmss.ss,xx,xx,xxxx,xx,xx*hh  1 UTC time  2 day  3 month  4 year  5-6 local zone (not
//   read: the moment is UTC)
void decode_zda(Context& x, const FieldList& f) {
  const long long year = f[4].size() == 4 ? whole_digits(f[4]) : -1;
  put(x, Quantity::date_time, Unit::seconds,
      utc_seconds(f[1], year, whole_digits(f[3]), whole_digits(f[2])));
}

// RMC's date and time (fields 1 and 9, ddmmyy: 80 to 99 are 1980 to 1999) and its magnetic
// variation (fields 10 and 11), after the values the default pages show.
void decode_rmc_rest(Context& x, const FieldList& f) {
  put_east_west(x, Quantity::magnetic_variation, east_west_at(f, 10));
  const std::string_view date = f[9];
  if (date.size() != 6) return;
  const long long yy = whole_digits(date.substr(4, 2));
  if (yy < 0) return;
  put(x, Quantity::date_time, Unit::seconds,
      utc_seconds(f[1], yy < 80 ? 2000 + yy : 1900 + yy, whole_digits(date.substr(2, 2)),
                  whole_digits(date.substr(0, 2))));
}

bool is_temperature_letter(std::string_view letter) {
  return quantity::unit_by_letter(quantity::Dimension::temperature, letter) != Unit::none;
}

// $--MTA,x.x,C*hh  1 air temperature  2 unit
void decode_mta(Context& x, const FieldList& f) {
  if (is_temperature_letter(f[2])) put(x, Quantity::air_temperature, Unit::none, f.number(1), f[2]);
}

// $--MDA,x.x,I,x.x,B,x.x,C,x.x,C,x.x,x.x,x.x,C,x.x,T,x.x,M,x.x,N,x.x,M*hh  1 pressure inHg  2 I
//   3 pressure bar  4 B  5 air temperature  6 C  7 water temperature  8 C  9 relative humidity %
//   10 absolute humidity  11 dew point  12 C  13 wind direction true  14 T  15 magnetic  16 M
//   17-20 wind speed (over ground; not read)
// The pressure in bars (five digits) before inches of mercury (four).
void decode_mda(Context& x, const FieldList& f) {
  if (f[4] == "B" && f.number(3)) {
    put(x, Quantity::air_pressure, Unit::bars, f.number(3));
  } else if (f[2] == "I") {
    put(x, Quantity::air_pressure, Unit::inches_of_mercury, f.number(1));
  }
  if (f[6] == "C") put(x, Quantity::air_temperature, Unit::none, f.number(5), f[6]);
  if (f[8] == "C") put(x, Quantity::water_temperature, Unit::none, f.number(7), f[8]);
  put(x, Quantity::relative_humidity, Unit::percent, f.number(9));
  if (f[14] == "T") put(x, Quantity::wind_direction_true, Unit::degrees, f.number(13));
  if (f[16] == "M") put(x, Quantity::wind_direction_magnetic, Unit::degrees, f.number(15));
}

// The transducer names of XDR that Pelorix reads, by type letter; others are skipped.
struct TransducerName {
  std::string_view type;
  std::string_view name;  // in capitals; matched whatever the case
  Quantity quantity;
};

constexpr TransducerName transducer_names[] = {
    {"C", "AIRTEMP", Quantity::air_temperature},
    {"C", "AIR", Quantity::air_temperature},
    {"C", "TEMPAIR", Quantity::air_temperature},
    {"C", "ENV_OUTAIR_T", Quantity::air_temperature},
    {"P", "BARO", Quantity::air_pressure},
    {"P", "BAROMETER", Quantity::air_pressure},
    {"P", "ENV_ATMOS_P", Quantity::air_pressure},
    {"H", "HUMIDITY", Quantity::relative_humidity},
    {"H", "ENV_OUTAIR_H", Quantity::relative_humidity},
    {"A", "HEEL", Quantity::roll},
    {"A", "ROLL", Quantity::roll},
    {"A", "PITCH", Quantity::pitch},
    {"A", "TRIM", Quantity::pitch},
    {"A", "RUDDER", Quantity::rudder_angle},
};

bool same_ignoring_case(std::string_view text, std::string_view capitals) {
  if (text.size() != capitals.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 32) : text[i];
    if (c != capitals[i]) return false;
  }
  return true;
}

const TransducerName* transducer_named(std::string_view type, std::string_view name) {
  for (const TransducerName& t : transducer_names) {
    if (t.type == type && same_ignoring_case(name, t.name)) return &t;
  }
  return nullptr;
}

// One XDR measurement: a temperature keeps its unit letter, every other its unit.
void put_measurement(Context& x, Quantity q, const std::optional<Decimal>& value,
                     std::string_view letter) {
  const quantity::Dimension dimension = quantity::dimensions[static_cast<std::size_t>(q)];
  if (dimension == quantity::Dimension::temperature) {
    if (is_temperature_letter(letter)) put(x, q, Unit::none, value, letter);
    return;
  }
  const Unit unit = dimension == quantity::Dimension::angle
                        ? (letter == "D" ? Unit::degrees : Unit::none)
                        : quantity::unit_by_letter(dimension, letter);
  if (unit != Unit::none) put(x, q, unit, value);
}

bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Whether fields n to n + 3 are one well-formed measurement: a type letter, a number (or none),
// a unit letter (or none) and a name.
bool is_measurement(const FieldList& f, std::size_t n) {
  return n + 3 <= f.size() && is_letter(f.letter(n)) &&
         (f[n + 1].empty() || is_plain_number(f[n + 1])) &&
         (f[n + 2].empty() || is_letter(f.letter(n + 2)));
}

// The measurement at n, when its transducer is one Pelorix reads and no earlier measurement of the
// line gave its quantity (a bit each in `given`).
void read_measurement(Context& x, const FieldList& f, std::size_t n, std::uint64_t& given) {
  const TransducerName* t = transducer_named(f[n], f[n + 3]);
  if (t == nullptr) return;
  const std::uint64_t bit = std::uint64_t{1} << static_cast<unsigned>(t->quantity);
  if ((given & bit) != 0) return;
  given |= bit;
  put_measurement(x, t->quantity, f.number(n + 1), f[n + 2]);
}

// $--XDR,a,x.x,a,c--c,...*hh  quadruples from field 1: type, value, unit, transducer name. The
// first measurement of each quantity counts; unknown names are skipped. Fields that make no
// measurement (a stray letter, a broken number) are skipped up to the next field that starts one,
// each such run counted as refused, so that one broken measurement costs the others nothing.
void decode_xdr(Context& x, const FieldList& f) {
  std::uint64_t given = 0;
  bool run_counted = false;  // the run of skipped fields the walk is in has been counted
  for (std::size_t n = 1; n <= f.size();) {
    if (is_measurement(f, n)) {
      read_measurement(x, f, n, given);
      run_counted = false;
      n += 4;
      continue;
    }
    // An empty field alone (a trailing comma) sends nothing to refuse.
    if (!f[n].empty() && !std::exchange(run_counted, true)) x.out.refuse();
    ++n;
  }
}

// $--VDR,x.x,T,x.x,M,x.x,N*hh  1 current set true  2 T  3 set magnetic  4 M  5 drift, knots  6 N
void decode_vdr(Context& x, const FieldList& f) {
  const TrueAndMagnetic at = true_and_magnetic_at(f, 1);
  put(x, Quantity::current_set_true, Unit::degrees, f.number(at.true_at));
  put(x, Quantity::current_set_magnetic, Unit::degrees, f.number(at.magnetic_at));
  if (f[6] == "N") put(x, Quantity::current_drift, Unit::knots, f.number(5));
}

// $--ROT,x.x,A*hh  1 rate of turn, degrees a minute, negative to port  2 status
void decode_rot(Context& x, const FieldList& f) {
  if (f[2] == "A") put(x, Quantity::rate_of_turn, Unit::degrees_per_minute, f.number(1));
}

// $--RSA,x.x,A,x.x,A*hh  1 starboard (or single) rudder, negative to port  2 status
//   3 port rudder  4 status
void decode_rsa(Context& x, const FieldList& f) {
  if (f[2] == "A") put(x, Quantity::rudder_angle, Unit::degrees, f.number(1));
}

// A newer sentence's handler reads the line's fields by number; a line that is two sentences
// run together gives nothing.
template <void (*decode)(Context&, const FieldList&)>
void by_fields(Context& x) {
  const FieldList fields(x.line, x.scan);
  if (!fields.spliced()) decode(x, fields);
}

// $--GLL,llll.ll,a,yyyyy.yy,a,hhmmss.ss,A*hh  1 lat  2 N/S  3 lon  4 E/W  5 time  6 status
void decode_gll(Context& x) {
  FieldCursor& c = x.cursor;
  c.to_first_comma();  // field 1
  const Position p = read_position(c);
  add_latitude(x, p);
  add_longitude(x, p);
  c.advance_field();                                                // field 5
  if (c.text_at(c.advance_field(), 1) == "V") x.out.mark_no_fix();  // field 6, absent before 2.3
}

// $--GGA,hhmmss.ss,llll.ll,a,yyyyy.yy,a,x,xx,x.x,x.x,M,x.x,M,x.x,xxxx*hh
//   1 time  2 lat  3 N/S  4 lon  5 E/W  6 quality (0 no fix) ...
void decode_gga(Context& x) {
  FieldCursor& c = x.cursor;
  c.to_first_comma();  // field 1
  c.advance_field();   // field 2
  const Position p = read_position(c);
  add_latitude(x, p);
  add_longitude(x, p);
  if (c.text_at(c.advance_field(), 1) == "0") x.out.mark_no_fix();  // field 6, quality
}

// Course and speed follow the position in RMA and RMC; the read-outs interleave the two pages.
void add_position_course_speed(Context& x, const Position& p, std::optional<Decimal> speed,
                               std::optional<Decimal> course) {
  add_latitude(x, p);
  add(x, Quantity::course_over_ground, Unit::degrees, course);
  add_longitude(x, p);
  add(x, Quantity::speed_over_ground, Unit::knots, speed);
}

// $--RMA,A,llll.ll,a,yyyyy.yy,a,x.x,x.x,x.x,x.x,x.x,a*hh
//   1 status  2 lat  3 N/S  4 lon  5 E/W  6 TD A  7 TD B  8 SOG kn  9 COG  10 variation  11 E/W
void decode_rma(Context& x) {
  FieldCursor& c = x.cursor;
  c.to_first_comma();                                // field 1
  const bool no_fix = c.text_at(c.at(1), 1) == "V";  // field 1
  c.advance_field();                                 // field 2
  const Position p = read_position(c);
  c.advance_field();                                   // field 6
  c.advance_field();                                   // field 7
  const auto speed = c.number_at(c.advance_field());   // field 8
  const auto course = c.number_at(c.advance_field());  // field 9
  add_position_course_speed(x, p, speed, course);
  if (no_fix) x.out.mark_no_fix();
}

// $--RMC,hhmmss.ss,A,llll.ll,a,yyyyy.yy,a,x.x,x.x,xxxxxx,x.x,a*hh
//   1 time  2 status  3 lat  4 N/S  5 lon  6 E/W  7 SOG kn  8 COG  9 date  10 variation  11 E/W
void decode_rmc(Context& x) {
  FieldCursor& c = x.cursor;
  c.to_first_comma();                                          // field 1
  const bool no_fix = c.text_at(c.advance_field(), 1) == "V";  // field 2
  c.advance_field();                                           // field 3
  const Position p = read_position(c);
  const auto speed = c.number_at(c.advance_field());   // field 7
  const auto course = c.number_at(c.advance_field());  // field 8
  add_position_course_speed(x, p, speed, course);
  const FieldList fields(x.line, x.scan);
  if (!fields.spliced()) decode_rmc_rest(x, fields);
  if (no_fix) x.out.mark_no_fix();
}

// $--DBT,x.x,f,x.x,M,x.x,F*hh  1 depth ft  2 f  3 depth m  4 M  5 depth fathoms  6 F
void decode_dbt(Context& x) {
  FieldCursor& c = x.cursor;
  const std::size_t feet_at = c.advance_field();                     // field 1
  c.advance_field();                                                 // field 2
  const auto metres = c.number_at(c.advance_field());                // field 3
  const bool metres_sent = c.text_at(c.advance_field(), 1) == "M";   // field 4
  const std::size_t fathoms_at = c.advance_field();                  // field 5
  const bool fathoms_sent = c.text_at(c.advance_field(), 1) == "F";  // field 6
  // A sounder that sends a depth must not be shown as having none: with the metres empty, the
  // feet stand in. The figures in the other units travel along for a user who chose one of them,
  // unread until then.
  const auto unread = [&c](Unit unit, std::size_t at) {
    return OtherUnit{unit, std::nullopt, c.text_at(at, std::string_view::npos)};
  };
  const OtherUnit fathoms_figure =
      fathoms_sent ? unread(Unit::fathoms, fathoms_at) : OtherUnit{Unit::fathoms, std::nullopt};
  if (metres_sent && metres) {
    x.out.add(Quantity::depth, Unit::metres, metres).other_units = {unread(Unit::feet, feet_at),
                                                                    fathoms_figure};
    return;
  }
  const auto feet = c.number_at(feet_at);
  if (metres_sent && !feet) {
    x.out.add(Quantity::depth, Unit::metres, metres).other_units = {OtherUnit{Unit::feet, feet},
                                                                    fathoms_figure};
  } else {
    x.out.add(Quantity::depth, Unit::feet, feet).other_units = {
        OtherUnit{Unit::metres, metres_sent ? metres : std::nullopt}, fathoms_figure};
  }
}

// $--MTW,x.x,C*hh  1 temperature  2 unit
void decode_mtw(Context& x) {
  FieldCursor& c = x.cursor;
  const auto temperature = c.number_at(c.advance_field());  // field 1
  const auto unit = c.text_at(c.advance_field(), 1);        // field 2
  add(x, Quantity::water_temperature, Unit::none, temperature, unit);
}

// $--VWR,x.x,a,x.x,N,x.x,M,x.x,K*hh  1 wind angle  2 L/R  3 speed kn  4 N  5 m/s  6 M  7 km/h  8 K
void decode_vwr(Context& x) {
  FieldCursor& c = x.cursor;
  const auto angle = c.number_at(c.advance_field());  // field 1
  const auto side = c.text_at(c.advance_field(), 1);  // field 2
  const auto speed = c.number_at(c.advance_field());  // field 3
  add(x, Quantity::apparent_wind_angle, Unit::degrees, angle, side);
  add(x, Quantity::apparent_wind_speed, Unit::knots, speed);
}

using Handler = void (*)(Context&);

// One handler per row of the sentence table (nmea/sentences.h), in its order; nullptr for a
// sentence known and shown nowhere on this display.
constexpr Handler handlers[] = {
    decode_gll,
    decode_gga,
    decode_dbt,
    decode_rma,
    decode_rmc,
    decode_mtw,
    by_fields<decode_mwv>,
    decode_vwr,
    by_fields<decode_vtg>,
    by_fields<decode_vwt>,
    by_fields<decode_mwd>,
    by_fields<decode_dpt>,
    by_fields<decode_dbs>,
    by_fields<decode_dbk>,
    by_fields<decode_vhw>,
    by_fields<decode_hdg>,
    by_fields<decode_hdm>,
    by_fields<decode_hdt>,
    by_fields<decode_vlw>,
    by_fields<decode_xte>,
    by_fields<decode_rmb>,
    by_fields<decode_apb>,
    by_fields<decode_zda>,
    by_fields<decode_mta>,
    by_fields<decode_mda>,
    by_fields<decode_xdr>,
    by_fields<decode_vdr>,
    by_fields<decode_rot>,
    by_fields<decode_rsa>,
    by_fields<decode_bwc>,
    by_fields<decode_bwc>,
};
static_assert(std::size(handlers) == std::size(sentences), "one handler per sentence row");

#ifndef PELORIX_SANITIZED
constexpr bool handlers_match_rows() {
  for (std::size_t i = 0; i < std::size(sentences); ++i) {
    if ((handlers[i] == nullptr) != sentences[i].yields.empty()) return false;
  }
  return true;
}
static_assert(handlers_match_rows(), "a handler exactly for each sentence that yields readings");
#endif

// A formatter's three letters as one number.
constexpr std::uint32_t code_of(std::string_view formatter) {
  if (formatter.size() != 3) return 0;
  const auto letter = [&](std::size_t i) { return static_cast<unsigned char>(formatter[i]); };
  return std::uint32_t{letter(0)} << 16 | std::uint32_t{letter(1)} << 8 | letter(2);
}

// The sentence table's rows by a hash of their formatter, worked out at compile time, so that
// finding a line's row (or that it has none) takes a probe or two, not a walk down the table.
constexpr std::size_t index_bits = 7;
constexpr std::size_t index_size = std::size_t{1} << index_bits;
constexpr std::uint8_t no_row = 0xff;
static_assert(std::size(sentences) < no_row && std::size(sentences) < index_size / 2);

constexpr std::size_t slot_of(std::uint32_t code) {
  return static_cast<std::size_t>((code * 2654435761u) >> (32 - index_bits));
}

struct RowIndex {
  std::array<std::uint32_t, std::size(sentences)> codes{};
  std::array<std::uint8_t, index_size> rows{};  // no_row, or a row whose code hashes here
};

constexpr RowIndex row_index = [] {
  RowIndex index;
  index.rows.fill(no_row);
  for (std::size_t row = 0; row < std::size(sentences); ++row) {
    index.codes[row] = code_of(sentences[row].formatter);
    std::size_t slot = slot_of(index.codes[row]);
    while (index.rows[slot] != no_row) slot = (slot + 1) % index_size;
    index.rows[slot] = static_cast<std::uint8_t>(row);
  }
  return index;
}();

// The row of the sentence table with this formatter's code, or no_row.
constexpr std::uint8_t row_of(std::uint32_t code) {
  for (std::size_t slot = slot_of(code); row_index.rows[slot] != no_row;
       slot = (slot + 1) % index_size) {
    if (row_index.codes[row_index.rows[slot]] == code) return row_index.rows[slot];
  }
  return no_row;
}

constexpr bool index_finds_every_row() {
  for (std::size_t row = 0; row < std::size(sentences); ++row) {
    if (row_of(code_of(sentences[row].formatter)) != row) return false;
  }
  return row_of(code_of("GSV")) == no_row && row_of(code_of("XYZ")) == no_row;
}
static_assert(index_finds_every_row(),
              "the index finds each row, and nothing for another formatter");

Handler handler_for(std::string_view formatter) {
  const std::uint8_t row = row_of(code_of(formatter));
  return row == no_row ? nullptr : handlers[row];
}

// An address that starts with "P" is a maker's own sentence: "$P", the maker, then its own type.
// Its letters 4 to 6 are no formatter ("$PGRMC" is Garmin's, not an RMC). Mended: they used to be
// read as one, which put a proprietary sentence's fields on the Position and Course pages.
bool is_proprietary(std::string_view line) {
  return line[1] == 'P';
}

// The handler for the line's formatter, or nullptr for a line that yields nothing. "$", two
// talker characters (not examined, unless they make the address proprietary), then the formatter.
Handler handler_of(std::string_view line) {
  if (line.size() < 6 || line[0] != '$' || is_proprietary(line)) return nullptr;
  return handler_for(line.substr(3, 3));
}

void decode_with(Handler handler, std::string_view line, const LineScan& scan, Readings& out,
                 FaceSources face_sources) {
  FieldCursor cursor(line, scan);
  Context context{line, scan, cursor, out, face_sources};
  handler(context);
}

}  // namespace

void decode_sentence(std::string_view line, Readings& out, FaceSources face_sources) {
  out.clear();
  if (const Handler handler = handler_of(line)) {
    decode_with(handler, line, LineScan(line), out, face_sources);
  }
}

void decode_sentence(std::string_view line, const LineScan& scan, Readings& out,
                     FaceSources face_sources) {
  out.clear();
  if (const Handler handler = handler_of(line)) decode_with(handler, line, scan, out, face_sources);
}

}  // namespace pelorix::nmea
