// Watch keeping on the face: the shallow-water alarm on the title band and its tone, dimmed
// read-outs (stale, or from a receiver without a fix) and the data light, judged per quantity and
// shown on every instrument of that quantity. The window hands it what it already has (the
// readings, what its tick expired, the source's state) and polls nothing.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>

#include "display/readout_table.h"
#include "model/boat_state.h"
#include "nmea/readings.h"
#include "nmea/units.h"
#include "settings/settings.h"
#include "watch/alarm_tone.h"
#include "watch/shallow_alarm.h"
#include "watch/value_age.h"

class QLabel;
class QMessageBox;
class QTimer;

namespace pelorix {

class DataLight;
class Face;

class Watchkeeper : public QObject {
  Q_OBJECT

 public:
  using ClockFunction = std::function<watch::Clock::time_point()>;
  using ToneMaker = std::function<std::unique_ptr<watch::Tone>()>;
  // The band flashes once a second: this long lit, as long plain.
  static constexpr int flash_ms = 500;

  Watchkeeper(const Face& face, DataLight& light, QObject* parent);
  ~Watchkeeper() override;

  void set_clock(ClockFunction clock) { clock_ = std::move(clock); }
  // The tone is made when the alarm is first armed, so a disarmed alarm opens no sound device.
  void set_tone_maker(ToneMaker make) { make_tone_ = std::move(make); }

  // The page on show and its title.
  void show_page(int page, const QString& title);
  // A sentence's readings, as the window has just shown them.
  void readings_shown(const nmea::Readings& readings, const nmea::UnitChoice& units);
  // The window's tick; `expired` are the quantities it blanked.
  void tick(const model::QuantitySet& expired);
  void source_state(bool open);

  // Dimming and the data light; off, the face looks as it always has (the alarm works either way).
  void set_aids(bool on);
  void set_alarm(const AlarmSetting& alarm);
  void silence();
  // Colours follow the mode: called after a switch between day and night.
  void restyle();

  const watch::ShallowAlarm& alarm() const { return alarm_; }
  bool band_lit() const { return band_lit_; }
  bool dimmed(nmea::Quantity quantity) const { return quantities_[at(quantity)].dimmed; }
  // Whether a read-out of `page` comes from a receiver without a fix and the title says so.
  bool no_fix_on(int page) const;
  // The unit a depth limit is entered in: the one the depth read-out shows.
  nmea::Unit depth_unit_shown(const nmea::UnitChoice& units) const;

 signals:
  void band_changed();
  void sounding_changed(bool sounding);

 private:
  struct QuantityWatch {
    watch::ValueAge age;
    bool no_fix = false;
    bool dimmed = false;
  };
  static std::size_t at(nmea::Quantity quantity) { return static_cast<std::size_t>(quantity); }
  void judge_dim(nmea::Quantity quantity, watch::Clock::time_point now);
  void judge_all(watch::Clock::time_point now);
  void paint_dim(nmea::Quantity quantity);
  void alarm_stepped();
  void make_tone();
  void set_sound_fault(const QString& fault);
  void warn_no_sound();
  void show_title();
  QString depth_text() const;
  void flash();

  const Face& face_;
  QLabel& title_;
  DataLight& light_;
  std::array<QuantityWatch, nmea::quantity_count> quantities_;
  int page_ = 4;
  QString page_title_;
  ClockFunction clock_ = [] { return watch::Clock::now(); };
  ToneMaker make_tone_;
  std::unique_ptr<watch::Tone> tone_;
  QString sound_fault_;  // why the tone cannot be heard, while armed; empty when nothing is known
  QPointer<QMessageBox> no_sound_warning_;
  watch::ShallowAlarm alarm_{page_lifetime};
  watch::SentenceRate rate_;
  QTimer* flash_;
  bool aids_ = false;
  bool band_lit_ = false;
  bool sounding_ = false;
  nmea::Unit as_sent_unit_ = nmea::Unit::metres;  // of the last depth the sounder sent
};

}  // namespace pelorix
