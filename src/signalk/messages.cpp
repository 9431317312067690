// Signal K hello and delta messages to readings: one converter per quantity, from SI units into
// the units of the read-outs; the paths are the quantities' rows.
#include "signalk/messages.h"

#include <numbers>
#include <optional>

#include "nmea/calendar.h"
#include "nmea/fields.h"
#include "nmea/ranges.h"
#include "quantity/quantity.h"
#include "signalk/exact.h"
#include "signalk/json.h"

namespace pelorix::signalk {

namespace {

using nmea::Decimal;
using nmea::Quantity;
using nmea::Readings;
using nmea::Unit;
using Degrees = std::array<std::array<char, 4>, 2>;
using Name = std::array<char, quantity::longest_name>;

constexpr double degrees_per_radian = 180.0 / std::numbers::pi;
constexpr double knots_per_metre_per_second = 3600.0 / 1852.0;  // a knot is 1852 m an hour

// Letters the read-outs show, kept where every reading may point to them.
constexpr std::string_view celsius = "C";
constexpr std::string_view starboard = "R";
constexpr std::string_view port = "L";
constexpr std::string_view north = "N";
constexpr std::string_view south = "S";
constexpr std::string_view east = "E";
constexpr std::string_view west = "W";

std::optional<Decimal> number(const json::Value* v) {
  if (v == nullptr || !v->is(json::Value::Type::number)) return std::nullopt;
  return nmea::read_decimal(v->text);
}

Decimal absolute(Decimal d) {
  d.negative = false;
  return d;
}

// Where a converter puts what it read: readings to show, and values out of range to count.
struct Out {
  Readings& shown;
  Readings& out_of_range;
  Degrees& degrees;
  Name& name;

  // The reading of a value shown as it is checked; nullptr when it is out of range.
  nmea::Reading* add(Quantity q, Unit unit, const Decimal& value, std::string_view letter = {}) {
    if (!nmea::in_range(q, value.to_double())) return count(q, unit, value, letter);
    return &shown.add(q, unit, value, letter);
  }
  // The reading of a value checked signed and shown as its size and a side or hemisphere letter.
  nmea::Reading* add(Quantity q, Unit unit, const Decimal& signed_value, const Decimal& shown_as,
                     std::string_view letter) {
    if (!nmea::in_range(q, signed_value.to_double())) return count(q, unit, signed_value, {});
    return &shown.add(q, unit, shown_as, letter);
  }

 private:
  nmea::Reading* count(Quantity q, Unit unit, const Decimal& value, std::string_view letter) {
    out_of_range.add(q, unit, value, letter);
    return nullptr;
  }
};

// Each converter adds the reading of its quantity from one value, or none when the value is not
// what the path carries (null, a string, an object where a number belongs).
using Convert = void (*)(Quantity q, const json::Value& value, Out& out);

void metres(Quantity q, const json::Value& value, Out& out) {
  if (const auto metres = number(&value)) out.add(q, Unit::metres, *metres);
}

void celsius_from_kelvin(Quantity q, const json::Value& value, Out& out) {
  static const Decimal zero_celsius = *nmea::read_decimal("273.15");
  if (const auto kelvin = number(&value)) {
    out.add(q, Unit::none, exact_difference(*kelvin, zero_celsius), celsius);
  }
}

void side_and_degrees(Quantity q, const json::Value& value, Out& out) {
  // Radians, negative to port; the read-out shows the size of the angle and the side.
  if (const auto radians = number(&value)) {
    const Decimal angle(radians->to_double() * degrees_per_radian);
    out.add(q, Unit::degrees, angle, absolute(angle),
            radians->negative && !radians->is_zero() ? port : starboard);
  }
}

void knots(Quantity q, const json::Value& value, Out& out) {
  if (const auto speed = number(&value)) {
    out.add(q, Unit::knots, Decimal(speed->to_double() * knots_per_metre_per_second));
  }
}

void degrees(Quantity q, const json::Value& value, Out& out) {
  if (const auto radians = number(&value)) {
    out.add(q, Unit::degrees, Decimal(radians->to_double() * degrees_per_radian));
  }
}

// Decimal degrees as the read-out's whole degrees (zero-padded to `width` digits; a value in
// range always fits), minutes and hemisphere.
void add_angle(Out& out, Quantity q, const Decimal& value, int width, std::array<char, 4>& text,
               std::string_view positive, std::string_view negative) {
  const WholeAndFraction parts = split_whole(absolute(value));
  nmea::Reading* reading = out.add(q, Unit::degrees, value, exact_product(parts.fraction, 60),
                                   value.negative && !value.is_zero() ? negative : positive);
  if (reading == nullptr) return;
  int n = static_cast<int>(parts.whole.to_double());
  for (int i = width - 1; i >= 0; --i, n /= 10) text[static_cast<std::size_t>(i)] = '0' + n % 10;
  reading->degrees = std::string_view(text.data(), static_cast<std::size_t>(width));
}

// A member of a position object: its quantity's row names the member.
void latitude(Quantity q, const json::Value& value, Out& out) {
  const auto degrees = number(value.member(quantity::row(q).signalk_member));
  if (degrees) add_angle(out, q, *degrees, 2, out.degrees[0], north, south);
}

void longitude(Quantity q, const json::Value& value, Out& out) {
  const auto degrees = number(value.member(quantity::row(q).signalk_member));
  if (degrees) add_angle(out, q, *degrees, 3, out.degrees[1], east, west);
}

// A deviation or variation: its size in degrees, and E or W.
void east_west(Quantity q, const json::Value& value, Out& out) {
  if (const auto radians = number(&value)) {
    const Decimal angle(radians->to_double() * degrees_per_radian);
    out.add(q, Unit::degrees, angle, absolute(angle),
            radians->negative && !radians->is_zero() ? west : east);
  }
}

void hectopascals(Quantity q, const json::Value& value, Out& out) {
  if (const auto pascals = number(&value)) {
    out.add(q, Unit::hectopascals, Decimal(pascals->to_double() / 100));
  }
}

void percent(Quantity q, const json::Value& value, Out& out) {
  if (const auto ratio = number(&value)) out.add(q, Unit::percent, exact_product(*ratio, 100));
}

void degrees_per_minute(Quantity q, const json::Value& value, Out& out) {
  if (const auto per_second = number(&value)) {
    out.add(q, Unit::degrees_per_minute,
            Decimal(per_second->to_double() * degrees_per_radian * 60));
  }
}

// Digits of `text` from `at`, `n` of them, as a number; -1 when one is no digit.
int digits_at(std::string_view text, std::size_t at, std::size_t n) {
  if (text.size() < at + n) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// An ISO 8601 UTC time, "2026-12-14T03:20:05.123Z", as seconds since 1970.
void iso_time(Quantity q, const json::Value& value, Out& out) {
  if (!value.is(json::Value::Type::string)) return;
  const std::string_view t = value.text;
  const int year = digits_at(t, 0, 4);
  const int month = digits_at(t, 5, 2);
  const int day = digits_at(t, 8, 2);
  const int hour = digits_at(t, 11, 2);
  const int minute = digits_at(t, 14, 2);
  const int second = digits_at(t, 17, 2);
  if (year < 0 || !nmea::is_civil_date(year, month, day) || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59 || second < 0 || second > 60) {
    return;
  }
  double seconds = static_cast<double>(nmea::days_from_civil(year, month, day) * 86400 +
                                       hour * 3600 + minute * 60 + second);
  if (t.size() > 19 && t[19] == '.') {
    if (const auto fraction =
            nmea::read_decimal(t.substr(19, t.find_first_not_of("0123456789", 20) - 19))) {
      seconds += fraction->to_double();
    }
  }
  out.add(q, Unit::seconds, Decimal(seconds));
}

// UTF-8 as Latin-1 into `out`: its length, or none for a character beyond Latin-1 or text longer
// than `out`.
std::optional<std::size_t> latin1_of(std::string_view utf8, Name& out) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i, ++n) {
    if (n == out.size()) return std::nullopt;
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x80) {
      out[n] = utf8[i];
    } else if ((byte == 0xC2 || byte == 0xC3) && i + 1 < utf8.size() &&
               (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
      out[n] =
          static_cast<char>((byte & 0x03) << 6 | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    } else {
      return std::nullopt;
    }
  }
  return n;
}

// A name (a waypoint's id): a string of Latin-1 characters that is a name as a sentence would
// send it (quantity::is_name).
void name(Quantity q, const json::Value& value, Out& out) {
  if (!value.is(json::Value::Type::string)) return;
  const auto size = latin1_of(value.text, out.name);
  if (!size) return;
  const std::string_view text(out.name.data(), *size);
  if (quantity::is_name(text)) out.shown.add(q, Unit::none, std::nullopt).text = text;
}

// A notification: raised (any state beyond normal) is yes, null or a normal state is no. Signal K
// keeps a flag such as the arrival circle entered this way.
void raised(Quantity q, const json::Value& value, Out& out) {
  if (value.is(json::Value::Type::null)) {
    out.add(q, Unit::flag, Decimal(0.0));
    return;
  }
  const auto state = value.string_member("state");
  if (!value.is(json::Value::Type::object) || !state) return;
  out.add(q, Unit::flag, Decimal(*state == "normal" || *state == "nominal" ? 0.0 : 1.0));
}

// A member of an object at the subscribed path ("environment.current" holds "drift"): its
// quantity's row names the member.
template <Convert convert>
void member(Quantity q, const json::Value& value, Out& out) {
  if (const json::Value* m = value.member(quantity::row(q).signalk_member)) convert(q, *m, out);
}

// One converter per quantity, in the order of the quantity table.
constexpr Convert converters[] = {
    metres, celsius_from_kelvin, side_and_degrees, knots, degrees, knots, latitude, longitude,
    // true wind angle and speed, wind directions true and magnetic
    side_and_degrees, knots, degrees, degrees,
    // depths below surface and keel, transducer depth and to keel
    metres, metres, metres, metres,
    // speed through water; headings compass, magnetic, true; deviation, variation; COG magnetic
    knots, degrees, degrees, degrees, east_west, east_west, degrees,
    // log, trip, cross-track error
    metres, metres, metres,
    // the next waypoint: latitude, longitude, distance, bearing true and magnetic, closing speed,
    // id, arrived
    latitude, longitude, metres, degrees, degrees, knots, name, raised,
    // track bearings, headings to steer: true, magnetic
    degrees, degrees, degrees, degrees,
    // date and time; air temperature, pressure, humidity
    iso_time, celsius_from_kelvin, hectopascals, percent,
    // roll, pitch; current set true and magnetic, drift; rate of turn; rudder angle
    member<degrees>, member<degrees>, member<degrees>, member<degrees>, member<knots>,
    degrees_per_minute, degrees,
    // worked out by Pelorix, taken as sent from a server that works them out: ground wind speed,
    // direction and angle; VMG
    knots, degrees, side_and_degrees, knots};
static_assert(std::size(converters) == quantity::count, "one converter per quantity");

}  // namespace

std::string subscription_message() {
  std::string message = R"({"context":"vessels.self","subscribe":[)";
  for (std::size_t i = 0; i < subscribed_paths.size(); ++i) {
    if (i > 0) message += ',';
    message += R"({"path":")";
    message += subscribed_paths[i];
    message += R"(","policy":"instant"})";
  }
  message += "]}";
  return message;
}

MessageReader::Kind MessageReader::parse(std::string_view message) {
  value_count_ = 0;
  if (message.size() > max_message) return Kind::ignored;
  const std::optional<json::Value> document = json::parse(message);
  if (!document || !document->is(json::Value::Type::object)) return Kind::ignored;
  const json::Value* updates = document->member("updates");
  if (updates == nullptr) {
    // The hello: {"name":..,"version":..,"self":"vessels.urn:mrn:..","roles":[..],..}
    if (!document->string_member("version")) return Kind::ignored;
    if (const auto self = document->string_member("self")) {
      self_ = self->starts_with("vessels.") ? std::string(*self) : "vessels." + std::string(*self);
    }
    return Kind::hello;
  }
  if (!updates->is(json::Value::Type::array)) return Kind::ignored;
  if (is_self(*document)) read_updates(*updates);
  return Kind::delta;
}

bool MessageReader::is_self(const json::Value& delta) const {
  // A delta without a context is about this vessel.
  const json::Value* context = delta.member("context");
  if (context == nullptr) return true;
  if (!context->is(json::Value::Type::string)) return false;
  return context->text == "vessels.self" || (!self_.empty() && context->text == self_);
}

void MessageReader::read_updates(const json::Value& updates) {
  for (const json::Value& update : updates.items) {
    const json::Value* values = update.member("values");
    if (values == nullptr || !values->is(json::Value::Type::array)) continue;
    for (const json::Value& entry : values->items) read_value(entry);
  }
}

void MessageReader::read_value(const json::Value& entry) {
  if (value_count_ == max_values) return;
  const auto path = entry.string_member("path");
  const json::Value* value = entry.member("value");
  if (!path || value == nullptr) return;
  Value& slot = values_[value_count_];
  slot.readings.clear();
  slot.out_of_range.clear();
  Out out{slot.readings, slot.out_of_range, slot.degrees, slot.name};
  // Every quantity kept under the path, in the table's order: a position gives both.
  for (const quantity::Row& row : quantity::rows) {
    if (quantity::subscribed_path(row) == *path) {
      converters[static_cast<std::size_t>(row.key)](row.key, *value, out);
    }
  }
  if (!slot.readings.empty() || !slot.out_of_range.empty()) ++value_count_;
}

}  // namespace pelorix::signalk
