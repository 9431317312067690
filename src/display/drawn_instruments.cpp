// The dials and the graph read their values from the boat state and the history; the quantities
// they draw besides their own are found by Signal K path, so that true wind and heading join the
// dials as soon as the decoder measures them.
#include "display/drawn_instruments.h"

#include <cmath>

#include "display/compass_dial.h"
#include "display/history_graph.h"
#include "display/wind_dial.h"

namespace pelorix {

namespace {

using quantity::Key;

constexpr double degrees_per_radian = 180 / quantity::pi;

// Where a drawn instrument stands in its place on the page: the place, less a margin that keeps
// it off the frame's edge and off its neighbour.
QRect drawn_rect(const SlotPlace& place) {
  return place.rect.adjusted(4, 4, -4, -2);
}

QString object_name(const char* kind, int slot, int page) {
  return QStringLiteral("%1%2_%3").arg(QLatin1String(kind)).arg(slot + 1).arg(page);
}

std::optional<Key> key_at(std::string_view signalk_path) {
  for (const quantity::Row& row : quantity::rows) {
    if (row.signalk_path == signalk_path) return row.key;
  }
  return std::nullopt;
}

// The wind's angle off the bow, apparent or true: the wind dial. A wind's direction over the
// ground is a bearing, for the compass.
bool is_wind_angle(Key key) {
  return quantity::row(key).signalk_path.starts_with("environment.wind.angle");
}

// A bearing, a whole turn from north: a heading, a course, a wind's direction.
bool is_bearing(Key key) {
  const quantity::Row& row = quantity::row(key);
  return row.dimension == quantity::Dimension::angle && row.range.lowest == 0 &&
         row.range.highest == 360;
}

// The wind's quantities: the apparent angle and speed, and the true ones where a row measures
// them (by the water first, as a sailor trims to it).
struct WindKeys {
  std::optional<Key> apparent_angle = key_at("environment.wind.angleApparent");
  std::optional<Key> apparent_speed = key_at("environment.wind.speedApparent");
  std::optional<Key> true_angle = key_at("environment.wind.angleTrueWater");
  std::optional<Key> true_speed = key_at("environment.wind.speedTrue");
};

const WindKeys& wind_keys() {
  static const WindKeys keys;
  return keys;
}

std::optional<double> degrees(const model::BoatState& state, std::optional<Key> key) {
  if (!key) return std::nullopt;
  const std::optional<double> si = state.si(*key);
  if (!si) return std::nullopt;
  return *si * degrees_per_radian;
}

QString readout(const InstrumentFeed& feed, std::optional<Key> key) {
  if (!key) return {};
  std::string text;
  model::append_readout(text, feed.state, *key, feed.units, feed.decimal_point);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void insert(model::QuantitySet& set, std::optional<Key> key) {
  if (key) set.insert(*key);
}

// The north a bearing counts from, by the end of its Signal K path: a compass heading is the
// compass's own, before its deviation; a path naming no north is true ("courseOverGroundTrue",
// "directionGround").
enum class North { true_north, magnetic, compass };

struct NorthRow {
  std::string_view path_end;
  North north;
  const char* letter;
};
constexpr NorthRow north_rows[] = {
    {"Magnetic", North::magnetic, "M"},
    {"Compass", North::compass, "C"},
    {"", North::true_north, "T"},
};

const NorthRow& north_of(Key key) {
  const std::string_view path = quantity::row(key).signalk_path;
  for (const NorthRow& row : north_rows) {
    if (path.ends_with(row.path_end)) return row;
  }
  return north_rows[std::size(north_rows) - 1];
}

double one_turn(double degrees) {
  const double turned = std::fmod(degrees, 360.0);
  return turned < 0 ? turned + 360 : turned;
}

// The course over ground counted from `north`: as sent for that north, or the other one turned by
// the variation (east positive: true = magnetic + variation); on a compass card less the
// deviation too, none sent counting as none, as the heading's sentence counts it. None where
// neither course, or the variation it needs, is known.
std::optional<double> course_from(North north, const model::BoatState& state) {
  const std::optional<double> cog_true = degrees(state, Key::course_over_ground);
  const std::optional<double> cog_magnetic = degrees(state, Key::course_over_ground_magnetic);
  const std::optional<double> variation = degrees(state, Key::magnetic_variation);
  std::optional<double> course;
  if (north == North::true_north) {
    course = cog_true;
    if (!course && cog_magnetic && variation) course = *cog_magnetic + *variation;
  } else {
    course = cog_magnetic;
    if (!course && cog_true && variation) course = *cog_true - *variation;
    if (course && north == North::compass) {
      *course -= degrees(state, Key::magnetic_deviation).value_or(0);
    }
  }
  if (!course) return std::nullopt;
  return one_turn(*course);
}

// A course over ground's own card has no ring: it would always stand under the lubber line.
bool is_course_over_ground(Key key) {
  return key == Key::course_over_ground || key == Key::course_over_ground_magnetic;
}

}  // namespace

DialInstrument::DialInstrument(const InstrumentChoice& choice, QWidget& frame,
                               const SlotPlace& place)
    : Instrument(choice.quantity), text_(placeholder_text()) {
  QWidget* widget = nullptr;
  draws_.insert(choice.quantity);
  if (is_wind_angle(choice.quantity)) {
    widget = wind_ = new WindDial(&frame);
    const WindKeys& keys = wind_keys();
    for (auto key : {keys.apparent_angle, keys.apparent_speed, keys.true_angle, keys.true_speed})
      insert(draws_, key);
  } else {
    widget = compass_ = new CompassDial(&frame);
    for (Key key : {Key::course_over_ground, Key::course_over_ground_magnetic,
                    Key::magnetic_variation, Key::magnetic_deviation})
      draws_.insert(key);
  }
  widget->setObjectName(object_name("Dial", place.slot, place.page));
  widget->setAccessibleName(QString::fromStdString(caption_of(choice)));
  widget->setGeometry(drawn_rect(place));
}

void DialInstrument::set_dimmed(bool dimmed) {
  if (wind_) wind_->set_dimmed(dimmed);
  if (compass_) compass_->set_dimmed(dimmed);
}

void DialInstrument::follow(const InstrumentFeed& feed) {
  if (wind_) {
    const WindKeys& keys = wind_keys();
    const bool true_wind = keys.true_angle && feed.state.present(*keys.true_angle);
    wind_->set_wind({degrees(feed.state, keys.apparent_angle), degrees(feed.state, keys.true_angle),
                     readout(feed, keys.apparent_speed),
                     true_wind ? readout(feed, keys.true_speed) : QString()});
    return;
  }
  const bool own_is_cog = is_course_over_ground(quantity());
  const NorthRow& north = north_of(quantity());
  compass_->set_course(
      {degrees(feed.state, quantity()),
       own_is_cog ? std::nullopt : course_from(north.north, feed.state), readout(feed, quantity()),
       own_is_cog ? QStringLiteral("COG") : QStringLiteral("HDG"), QLatin1String(north.letter)});
}

GraphInstrument::GraphInstrument(const InstrumentChoice& choice, QWidget& frame,
                                 const SlotPlace& place)
    : Instrument(choice.quantity),
      text_(placeholder_text()),
      graph_(new HistoryGraph(choice.quantity, &frame)) {
  graph_->setObjectName(object_name("Graph", place.slot, place.page));
  graph_->setAccessibleName(QString::fromStdString(caption_of(choice)));
  graph_->setGeometry(drawn_rect(place));
}

void GraphInstrument::set_dimmed(bool dimmed) {
  graph_->set_dimmed(dimmed);
}

void GraphInstrument::follow(const InstrumentFeed& feed) {
  graph_->follow(feed.history, feed.now, feed.units, feed.history_loads);
}

bool drawable(const InstrumentChoice& choice) {
  switch (choice.kind) {
    case InstrumentKind::dial:
      return is_wind_angle(choice.quantity) || is_bearing(choice.quantity);
    case InstrumentKind::graph:
      return history::has_history(choice.quantity);
    default:
      return true;
  }
}

}  // namespace pelorix
