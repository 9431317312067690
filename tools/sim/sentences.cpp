// One writer per sentence type, picked from a table by the three-letter formatter.
#include "sentences.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace pelorix::sim {

namespace {

std::string printf_string(const char* format, auto... args) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

// ddmm.mmmm,N for latitude (dd = 2 digits) or dddmm.mmmm,E for longitude.
std::string angle_field(double degrees, int degree_digits, char positive, char negative) {
  const char hemisphere = degrees < 0 ? negative : positive;
  const double magnitude = std::fabs(degrees);
  int whole = static_cast<int>(magnitude);
  double minutes = (magnitude - whole) * 60;
  if (minutes >= 59.99995) {  // what %07.4f would print as 60.0000
    minutes = 0;
    ++whole;
  }
  return printf_string("%0*d%07.4f,%c", degree_digits, whole, minutes, hemisphere);
}

std::string time_field(double seconds) {
  const long s = static_cast<long>(seconds) + 10 * 3600;  // the run starts at 10:00:00 UTC
  return printf_string("%02ld%02ld%02ld", s / 3600 % 24, s / 60 % 60, s % 60);
}

double around(double degrees) {
  return std::fmod(degrees + 360, 360);
}

constexpr double variation = 2.1;  // degrees east, as the RMC and the HDG state it

// What several sentences share, worked out once per sentence.
struct Moment {
  const BoatState& s;
  std::string lat;   // "ddmm.mmmm,N", or "," without a fix
  std::string lon;   // "dddmm.mmmm,E", or ","
  std::string time;  // hhmmss
  char status;       // A valid, V void
  char mode;         // A autonomous, N no fix

  Moment(const BoatState& state, bool fix)
      : s(state),
        lat(fix ? angle_field(state.latitude, 2, 'N', 'S') : ","),
        lon(fix ? angle_field(state.longitude, 3, 'E', 'W') : ","),
        time(time_field(state.time_s)),
        status(fix ? 'A' : 'V'),
        mode(fix ? 'A' : 'N') {}
};

// $GPGLL,llll.ll,a,yyyyy.yy,a,hhmmss.ss,A,a  1 lat 2 N/S 3 lon 4 E/W 5 time 6 status 7 mode
std::string gll(const Moment& m) {
  return printf_string("GPGLL,%s,%s,%s.00,%c,%c", m.lat.c_str(), m.lon.c_str(), m.time.c_str(),
                       m.status, m.mode);
}

// $GPGGA,hhmmss.ss,llll.ll,a,yyyyy.yy,a,x,xx,x.x,x.x,M,x.x,M,,
//   1 time 2 lat 3 N/S 4 lon 5 E/W 6 quality 7 satellites 8 HDOP 9 altitude 11 geoid separation
std::string gga(const Moment& m) {
  const bool fix = m.status == 'A';
  return printf_string("GPGGA,%s.00,%s,%s,%d,%s,0.9,12.0,M,39.5,M,,", m.time.c_str(), m.lat.c_str(),
                       m.lon.c_str(), fix ? 1 : 0, fix ? "08" : "00");
}

// $GPRMC,hhmmss.ss,A,llll.ll,a,yyyyy.yy,a,x.x,x.x,ddmmyy,x.x,a,a
//   1 time 2 status 3 lat 4 N/S 5 lon 6 E/W 7 speed kn 8 course true 9 date 10 variation 11 E/W
//   12 mode
std::string rmc(const Moment& m) {
  return printf_string("GPRMC,%s.00,%c,%s,%s,%.1f,%.1f,131226,%.1f,E,%c", m.time.c_str(), m.status,
                       m.lat.c_str(), m.lon.c_str(), m.s.speed, m.s.course, variation, m.mode);
}

// $GPRMA,A,llll.ll,a,yyyyy.yy,a,x.x,x.x,x.x,x.x,x.x,a
//   1 status 2 lat 3 N/S 4 lon 5 E/W 6 time difference A 7 B 8 speed kn 9 course true
//   10 variation 11 E/W
std::string rma(const Moment& m) {
  return printf_string("GPRMA,%c,%s,%s,,,%.1f,%.1f,%.1f,E", m.status, m.lat.c_str(), m.lon.c_str(),
                       m.s.speed, m.s.course, variation);
}

// $SDDBT,x.x,f,x.x,M,x.x,F  1 depth ft 2 f 3 depth m 4 M 5 depth fathoms 6 F
std::string dbt(const Moment& m) {
  return printf_string("SDDBT,%.1f,f,%.1f,M,%.1f,F", m.s.depth / 0.3048, m.s.depth,
                       m.s.depth / 1.8288);
}

// $IIMTW,x.x,C  1 water temperature 2 C
std::string mtw(const Moment& m) {
  return printf_string("IIMTW,%.1f,C", m.s.water_temperature);
}

// $IIVWR,x.x,a,x.x,N,x.x,M,x.x,K  1 apparent angle 0..180 2 L/R 3 speed kn 5 m/s 7 km/h
std::string vwr(const Moment& m) {
  const double knots = m.s.wind_speed;
  return printf_string("IIVWR,%.1f,%c,%.1f,N,%.1f,M,%.1f,K", std::fabs(m.s.wind_angle),
                       m.s.wind_angle < 0 ? 'L' : 'R', knots, knots * 0.514444, knots * 1.852);
}

// $IIMWV,x.x,R,x.x,N,A  1 angle 0..360 from the bow 2 relative 3 speed 4 knots 5 valid
std::string mwv(const Moment& m) {
  return printf_string("IIMWV,%.1f,R,%.1f,N,A", around(m.s.wind_angle), m.s.wind_speed);
}

// $GPVTG,x.x,T,x.x,M,x.x,N,x.x,K,a  1 course true 3 course magnetic 5 speed kn 7 km/h 9 mode
std::string vtg(const Moment& m) {
  return printf_string("GPVTG,%.1f,T,%.1f,M,%.1f,N,%.1f,K,A", m.s.course,
                       around(m.s.course - variation), m.s.speed, m.s.speed * 1.852);
}

// $IIHDG,x.x,,,x.x,E  1 heading magnetic 2 deviation 4 variation 5 E/W
std::string hdg(const Moment& m) {
  return printf_string("IIHDG,%.1f,,,%.1f,E", m.s.heading, variation);
}

// $IIVHW,,T,x.x,M,x.x,N,x.x,K  1 heading true 3 heading magnetic 5 speed through water kn 7 km/h
// The log reads a little below the speed over ground: a knot of current would do that.
std::string vhw(const Moment& m) {
  const double knots = m.s.speed * 0.97;
  return printf_string("IIVHW,,T,%.1f,M,%.1f,N,%.1f,K", m.s.heading, knots, knots * 1.852);
}

using Writer = std::string (*)(const Moment&);

const std::map<std::string_view, Writer> writers = {
    {"GLL", gll}, {"GGA", gga}, {"RMC", rmc}, {"RMA", rma}, {"DBT", dbt}, {"MTW", mtw},
    {"VWR", vwr}, {"MWV", mwv}, {"VTG", vtg}, {"HDG", hdg}, {"VHW", vhw},
};

}  // namespace

std::string with_checksum(std::string_view body) {
  unsigned char sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  return "$" + std::string(body) + printf_string("*%02X\r\n", sum);
}

std::string sentence(std::string_view type, const BoatState& s, bool fix) {
  return with_checksum(writers.at(type)(Moment(s, fix)));
}

}  // namespace pelorix::sim
