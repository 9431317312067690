// One small handler per formatter, picked from a table by the three letters behind the talker.
#include "decoder.h"

#include <optional>

#include "fields.h"
#include "format.h"

namespace pelorix::nmea {

namespace {

struct Context {
  FieldCursor& cursor;
  std::string_view dp;
  Decoded& out;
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

void write_latitude(Context& x, const Position& p) {
  append_position_text(x.out.add_write(position_page, Box::upper).text, p.latitude_degrees, "00",
                       p.latitude_minutes, p.latitude_hemisphere, x.dp);
}

void write_longitude(Context& x, const Position& p) {
  append_position_text(x.out.add_write(position_page, Box::lower).text, p.longitude_degrees, "000",
                       p.longitude_minutes, p.longitude_hemisphere, x.dp);
}

void write_position(Context& x, const Position& p) {
  write_latitude(x, p);
  write_longitude(x, p);
  x.out.renew(position_page);
}

// $--GLL,llll.ll,a,yyyyy.yy,a,hhmmss.ss,A*hh  1 lat  2 N/S  3 lon  4 E/W  5 time  6 status
void decode_gll(Context& x) {
  x.cursor.to_first_comma();
  write_position(x, read_position(x.cursor));
}

// $--GGA,hhmmss.ss,llll.ll,a,yyyyy.yy,a,x,xx,x.x,x.x,M,x.x,M,x.x,xxxx*hh
//   1 time  2 lat  3 N/S  4 lon  5 E/W  6 quality ...
void decode_gga(Context& x) {
  x.cursor.to_first_comma();
  x.cursor.advance_field();
  write_position(x, read_position(x.cursor));
}

// Course and speed follow the position in RMA and RMC; the writes interleave the two pages.
void write_position_course_speed(Context& x, const Position& p, std::optional<Decimal> speed,
                                 std::optional<Decimal> course) {
  write_latitude(x, p);
  append_course_text(x.out.add_write(course_page, Box::upper).text, course, x.dp);
  write_longitude(x, p);
  append_speed_text(x.out.add_write(course_page, Box::lower).text, speed, x.dp);
  x.out.renew(position_page);
  x.out.renew(course_page);
}

// $--RMA,A,llll.ll,a,yyyyy.yy,a,x.x,x.x,x.x,x.x,x.x,a*hh
//   1 status  2 lat  3 N/S  4 lon  5 E/W  6 TD A  7 TD B  8 SOG kn  9 COG  10 variation  11 E/W
void decode_rma(Context& x) {
  FieldCursor& c = x.cursor;
  c.to_first_comma();
  c.advance_field();
  const Position p = read_position(c);
  c.advance_field();
  c.advance_field();
  const auto speed = c.number_at(c.advance_field());
  const auto course = c.number_at(c.advance_field());
  write_position_course_speed(x, p, speed, course);
}

// $--RMC,hhmmss.ss,A,llll.ll,a,yyyyy.yy,a,x.x,x.x,xxxxxx,x.x,a*hh
//   1 time  2 status  3 lat  4 N/S  5 lon  6 E/W  7 SOG kn  8 COG  9 date  10 variation  11 E/W
void decode_rmc(Context& x) {
  FieldCursor& c = x.cursor;
  c.to_first_comma();
  c.advance_field();
  c.advance_field();
  const Position p = read_position(c);
  const auto speed = c.number_at(c.advance_field());
  const auto course = c.number_at(c.advance_field());
  write_position_course_speed(x, p, speed, course);
}

// $--DBT,x.x,f,x.x,M,x.x,F*hh  1 depth ft  2 f  3 depth m  4 M  5 depth fathoms  6 F
void decode_dbt(Context& x) {
  FieldCursor& c = x.cursor;
  const auto feet = c.number_at(c.advance_field());
  c.advance_field();
  const auto metres = c.number_at(c.advance_field());
  const auto unit = c.text_at(c.advance_field(), 1);
  std::string& text = x.out.add_write(depth_page, Box::upper).text;
  // A sounder that sends a depth must not be shown as having none: with the metres empty, the
  // feet stand in.
  if (unit == "M" && (metres || !feet)) {
    append_depth_metres_text(text, metres, x.dp);
  } else {
    append_depth_feet_text(text, feet, x.dp);
  }
  x.out.renew(depth_page);
}

// $--MTW,x.x,C*hh  1 temperature  2 unit
// Renews no lifetime: the temperature stays only while depth sentences keep the page alive.
void decode_mtw(Context& x) {
  FieldCursor& c = x.cursor;
  const auto temperature = c.number_at(c.advance_field());
  const auto unit = c.text_at(c.advance_field(), 1);
  append_water_temperature_text(x.out.add_write(depth_page, Box::lower).text, temperature, unit,
                                x.dp);
}

// $--VWR,x.x,a,x.x,N,x.x,M,x.x,K*hh  1 wind angle  2 L/R  3 speed kn  4 N  5 m/s  6 M  7 km/h  8 K
void decode_vwr(Context& x) {
  FieldCursor& c = x.cursor;
  const auto angle = c.number_at(c.advance_field());
  const auto side = c.text_at(c.advance_field(), 1);
  const auto speed = c.number_at(c.advance_field());
  append_wind_angle_text(x.out.add_write(wind_page, Box::upper).text, angle, side, x.dp);
  append_speed_text(x.out.add_write(wind_page, Box::lower).text, speed, x.dp);
  x.out.renew(wind_page);
}

using Handler = void (*)(Context&);

struct Branch {
  std::string_view formatter;
  Handler handler;  // nullptr: known, and shown nowhere on this display
};

constexpr Branch branches[] = {
    {"GLL", decode_gll}, {"GGA", decode_gga}, {"DBT", decode_dbt}, {"RMA", decode_rma},
    {"RMC", decode_rmc}, {"MTW", decode_mtw}, {"MWV", nullptr},    {"VWR", decode_vwr},
    {"VTG", nullptr},    {"VWT", nullptr},
};

Handler handler_for(std::string_view formatter) {
  for (const Branch& b : branches) {
    if (b.formatter == formatter) return b.handler;
  }
  return nullptr;
}

}  // namespace

void decode_sentence(std::string_view line, std::string_view decimal_point, Decoded& out) {
  out.clear();
  // "$", two talker characters (not examined), then the formatter.
  if (line.size() < 6 || line[0] != '$') return;
  const Handler handler = handler_for(line.substr(3, 3));
  if (handler == nullptr) return;
  FieldCursor cursor(line);
  Context context{cursor, decimal_point, out};
  handler(context);
}

}  // namespace pelorix::nmea
