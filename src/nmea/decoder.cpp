// One small handler per formatter, picked from a table by the three letters behind the talker.
#include "nmea/decoder.h"

#include <iterator>
#include <optional>

#include "nmea/fields.h"
#include "nmea/sentences.h"

namespace pelorix::nmea {

namespace {

struct Context {
  FieldCursor& cursor;
  Readings& out;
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
  if (no_fix) x.out.mark_no_fix();
}

// $--DBT,x.x,f,x.x,M,x.x,F*hh  1 depth ft  2 f  3 depth m  4 M  5 depth fathoms  6 F
void decode_dbt(Context& x) {
  FieldCursor& c = x.cursor;
  const auto feet = c.number_at(c.advance_field());                  // field 1
  c.advance_field();                                                 // field 2
  const auto metres = c.number_at(c.advance_field());                // field 3
  const auto metres_unit = c.text_at(c.advance_field(), 1);          // field 4
  const auto fathoms = c.number_at(c.advance_field());               // field 5
  const bool fathoms_sent = c.text_at(c.advance_field(), 1) == "F";  // field 6
  // A sounder that sends a depth must not be shown as having none: with the metres empty, the
  // feet stand in. The figures in the other units travel along for a user who chose one of them.
  const OtherUnit fathoms_figure{Unit::fathoms, fathoms_sent ? fathoms : std::nullopt};
  if (metres_unit == "M" && (metres || !feet)) {
    x.out.add(Quantity::depth, Unit::metres, metres).other_units = {OtherUnit{Unit::feet, feet},
                                                                    fathoms_figure};
  } else {
    x.out.add(Quantity::depth, Unit::feet, feet).other_units = {
        OtherUnit{Unit::metres, metres_unit == "M" ? metres : std::nullopt}, fathoms_figure};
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
    decode_gll, decode_gga, decode_dbt, decode_rma, decode_rmc,
    decode_mtw, nullptr,    decode_vwr, nullptr,    nullptr,
};
static_assert(std::size(handlers) == std::size(sentences), "one handler per sentence row");

constexpr bool handlers_match_rows() {
  for (std::size_t i = 0; i < std::size(sentences); ++i) {
    if ((handlers[i] == nullptr) != sentences[i].yields.empty()) return false;
  }
  return true;
}
static_assert(handlers_match_rows(), "a handler exactly for each sentence that yields readings");

Handler handler_for(std::string_view formatter) {
  for (std::size_t i = 0; i < std::size(sentences); ++i) {
    if (sentences[i].formatter == formatter) return handlers[i];
  }
  return nullptr;
}

// An address that starts with "P" is a maker's own sentence: "$P", the maker, then its own type.
// Its letters 4 to 6 are no formatter ("$PGRMC" is Garmin's, not an RMC). Mended: they used to be
// read as one, which put a proprietary sentence's fields on the Position and Course pages.
bool is_proprietary(std::string_view line) {
  return line[1] == 'P';
}

}  // namespace

void decode_sentence(std::string_view line, Readings& out) {
  out.clear();
  // "$", two talker characters (not examined, unless they make the address proprietary), then
  // the formatter.
  if (line.size() < 6 || line[0] != '$' || is_proprietary(line)) return;
  const Handler handler = handler_for(line.substr(3, 3));
  if (handler == nullptr) return;
  FieldCursor cursor(line);
  Context context{cursor, out};
  handler(context);
}

}  // namespace pelorix::nmea
