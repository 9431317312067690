// What the face shows one quantity on. A new kind is a class here and a row in the maker table.
#pragma once

#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>

#include "history/history.h"
#include "layout/layout.h"
#include "model/boat_state.h"
#include "nmea/readings.h"
#include "nmea/units.h"

class QLabel;
class QWidget;

namespace pelorix {

class ReadoutBox;

// What an instrument that draws values, not text, reads them from: the boat state (SI values),
// the history when one is kept, the user's units and the second it is now. `history_loads`
// counts the times the history took in values kept in its file, which change its past.
struct InstrumentFeed {
  const model::BoatState& state;
  const history::History* history = nullptr;
  nmea::UnitChoice units;
  std::string_view decimal_point;
  history::Seconds now = 0;
  std::uint64_t history_loads = 0;
};

class Instrument {
 public:
  virtual ~Instrument() = default;
  Instrument(const Instrument&) = delete;
  Instrument& operator=(const Instrument&) = delete;

  nmea::Quantity quantity() const { return quantity_; }
  // The quantity's read-out text, or the placeholder when it has no value.
  virtual void show(const QString& text) = 0;
  virtual QString text() const = 0;
  // Stale, or from a receiver without a fix: drawn with less contrast. Called again after a switch
  // between day and night, so that the colours follow the mode.
  virtual void set_dimmed(bool dimmed) = 0;

  // The quantities it draws besides its own (a wind dial draws the wind's speeds too).
  virtual model::QuantitySet draws() const { return {quantity()}; }
  // One of draws() got a reading or expired, or a second passed: an instrument that draws from
  // the state or the history looks again, and repaints only what changed. A read-out has its
  // text from show() and needs nothing here.
  virtual void follow(const InstrumentFeed&) {}

 protected:
  explicit Instrument(nmea::Quantity quantity) : quantity_(quantity) {}

 private:
  nmea::Quantity quantity_;
};

// Where an instrument stands: its page (from 1), its slot on the page (from 0) and the slot's
// rectangle on the page's frame, at 1:1.
struct SlotPlace {
  int page = 1;
  int slot = 0;
  QRect rect;
};

// The rectangle of slot `slot` (from 0) on a frame of `places` slots.
QRect slot_rect(int places, int slot);

// Today's read-out: the value box (Text<slot+1>_<page>) with its caption below
// (Label<slot+1>_<page>), in the slot's place on its page's frame. In a slot of today's height
// it is today's size; in a taller or lower one its value grows or shrinks with the slot.
class ReadoutInstrument : public Instrument {
 public:
  ReadoutInstrument(const InstrumentChoice& choice, QWidget& frame, const SlotPlace& place);

  void show(const QString& text) override;
  QString text() const override;
  void set_dimmed(bool dimmed) override;

 private:
  ReadoutBox* box_;
  QLabel* caption_;
};

// The instrument of `choice`'s kind, made on `frame` at `place`; nullptr for a kind the display
// has no class for.
std::unique_ptr<Instrument> make_instrument(const InstrumentChoice& choice, QWidget& frame,
                                            const SlotPlace& place);

// The text a read-out shows while its quantity has no value.
QString placeholder_text();

}  // namespace pelorix
