#include "display/face_feed.h"

#include "display/face.h"
#include "display/history_keeping.h"
#include "display/readout_table.h"
#include "display/watchkeeper.h"
#include "nmea/user_decimal_point.h"
#include "session/session.h"
#include "settings/settings.h"

namespace pelorix {

namespace {

model::QuantitySet every_quantity() {
  model::QuantitySet all;
  for (const quantity::Row& row : quantity::rows) all.insert(row.key);
  return all;
}

}  // namespace

FaceFeed::FaceFeed(Face& face, Session& session, Watchkeeper& watch, const SettingsStore& settings,
                   QObject* parent)
    : QObject(parent),
      face_(face),
      session_(session),
      watch_(watch),
      settings_(settings),
      decimal_point_(nmea::user_decimal_point()) {
  connect(&session_, &Session::readings_received, this, &FaceFeed::show_readings);
  connect(&session_, &Session::derived_changed, this, &FaceFeed::show_from_state);
}

void FaceFeed::keep_history_for(const Layout& layout) {
  if (history_ || !holds(layout, InstrumentKind::graph)) return;
  // The graphs' quantities come off the file first: the face's graphs do not wait for a day of
  // every other quantity.
  history_ = new HistoryKeeping(history::default_history_path(), {}, HistoryKeeping::wall_clock(),
                                quantities_of(layout, InstrumentKind::graph), this);
  connect(history_, &HistoryKeeping::loaded, this, [this] {
    ++history_loads_;
    follow_instruments(every_quantity());
  });
  connect(history_, &HistoryKeeping::notes_changed, this, &FaceFeed::history_notes);
}

// Each reading goes to the instruments of its quantity, in the user's units and separator.
void FaceFeed::show_readings(const nmea::Readings& readings) {
  model::QuantitySet read;
  for (const nmea::Reading& reading : readings) {
    read.insert(reading.quantity);
    text_.clear();
    readout_text(text_, reading, settings_.values().units, decimal_point_);
    face_.show(reading.quantity,
               QString::fromUtf8(text_.data(), static_cast<qsizetype>(text_.size())));
  }
  if (history_) history_->record(session_.state(), read);
  follow_instruments(read);
  watch_.readings_shown(readings, settings_.values().units);
}

// Values the state gives other than as sent (derived or damped) go to their instruments from it.
void FaceFeed::show_from_state(model::QuantitySet quantities) {
  quantities.for_each([this](nmea::Quantity q) {
    text_.clear();
    model::append_readout(text_, session_.state(), q, settings_.values().units, decimal_point_);
    face_.show(q, QString::fromUtf8(text_.data(), static_cast<qsizetype>(text_.size())));
  });
  follow_instruments(quantities);
}

void FaceFeed::show_everything() {
  show_from_state(every_quantity());
}

void FaceFeed::tick() {
  const model::QuantitySet expired = session_.tick();
  expired.for_each([this](nmea::Quantity q) { face_.blank(q); });
  follow_instruments(every_quantity());  // a graph moves on with the time
  watch_.tick(expired);
}

// The dials and graphs look again at what they draw.
void FaceFeed::follow_instruments(model::QuantitySet changed) {
  const history::Seconds now = history_ ? history_->now() : HistoryKeeping::wall_clock()();
  face_.follow({session_.state(), history_ ? &history_->history() : nullptr,
                settings_.values().units, decimal_point_, now, history_loads_},
               changed);
}

}  // namespace pelorix
