// The instruments drawn from values rather than text: a dial (the wind dial for a wind angle, the
// compass for any other angle) and a history graph, each filling its slot on the page.
#pragma once

#include "display/instrument.h"

namespace pelorix {

class CompassDial;
class HistoryGraph;
class WindDial;

class DialInstrument : public Instrument {
 public:
  DialInstrument(const InstrumentChoice& choice, QWidget& frame, const SlotPlace& place);

  void show(const QString& text) override { text_ = text; }
  QString text() const override { return text_; }
  void set_dimmed(bool dimmed) override;
  model::QuantitySet draws() const override { return draws_; }
  void follow(const InstrumentFeed& feed) override;

  WindDial* wind_dial() const { return wind_; }
  CompassDial* compass() const { return compass_; }

 private:
  QString text_;
  WindDial* wind_ = nullptr;
  CompassDial* compass_ = nullptr;
  model::QuantitySet draws_;
};

class GraphInstrument : public Instrument {
 public:
  GraphInstrument(const InstrumentChoice& choice, QWidget& frame, const SlotPlace& place);

  void show(const QString& text) override { text_ = text; }
  QString text() const override { return text_; }
  void set_dimmed(bool dimmed) override;
  void follow(const InstrumentFeed& feed) override;

  HistoryGraph* graph() const { return graph_; }

 private:
  QString text_;
  HistoryGraph* graph_;
};

// Whether `choice` can be drawn: a dial needs a wind angle (the wind dial) or a bearing (the
// compass); a graph any quantity that is a number over time; a read-out any quantity.
bool drawable(const InstrumentChoice& choice);

}  // namespace pelorix
