// What the session reads, on its way to the face: each reading's text to the read-outs of its
// quantity, the derived and damped values from the boat state, the lifetimes' ends, and the
// history that the graphs draw.
#pragma once

#include <QObject>
#include <cstdint>
#include <string>

#include "layout/layout.h"
#include "model/boat_state.h"
#include "nmea/readings.h"

namespace pelorix {

class Face;
class HistoryKeeping;
class Session;
class SettingsStore;
class Watchkeeper;

class FaceFeed : public QObject {
  Q_OBJECT

 public:
  FaceFeed(Face& face, Session& session, Watchkeeper& watch, const SettingsStore& settings,
           QObject* parent);

  // Starts keeping the history once `layout` holds a graph; a kept history is never let go.
  void keep_history_for(const Layout& layout);
  // The history the graphs draw; null while no face has held a graph.
  HistoryKeeping* history() const { return history_; }
  // The user's decimal separator, as every read-out writes it.
  const std::string& decimal_point() const { return decimal_point_; }

  // A second passed: the quantities whose lifetime ended blank, and the graphs move on.
  void tick();
  // Every instrument of a face built anew shows what the boat state holds.
  void show_everything();

 signals:
  // What the data monitor says of the history (HistoryKeeping::notes) changed.
  void history_notes(const QString& notes);

 private:
  void show_readings(const nmea::Readings& readings);
  void show_from_state(model::QuantitySet quantities);
  void follow_instruments(model::QuantitySet changed);

  Face& face_;
  Session& session_;
  Watchkeeper& watch_;
  const SettingsStore& settings_;
  HistoryKeeping* history_ = nullptr;
  std::uint64_t history_loads_ = 0;  // what the file kept, taken in so far (a graph's past)
  std::string decimal_point_;
  std::string text_;  // a read-out's text, its capacity kept from one to the next
};

}  // namespace pelorix
