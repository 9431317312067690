// Watch keeping on the face: the shallow-water alarm on the title band and its tone, dimmed
// read-outs (stale, or from a receiver without a fix) and the data light. The window hands it
// what it already has (the placed readings, its tick, the source's state) and polls nothing.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>

#include "display/readout_table.h"
#include "nmea/readings.h"
#include "nmea/units.h"
#include "settings/settings.h"
#include "watch/alarm_tone.h"
#include "watch/shallow_alarm.h"
#include "watch/value_age.h"

class QLabel;
class QLineEdit;
class QMessageBox;
class QTimer;

namespace pelorix {

class DataLight;

class Watchkeeper : public QObject {
  Q_OBJECT

 public:
  using Boxes = std::array<QLineEdit*, 5>;  // element i: page i's box
  using ClockFunction = std::function<watch::Clock::time_point()>;
  using ToneMaker = std::function<std::unique_ptr<watch::Tone>()>;
  // The band flashes once a second: this long lit, as long plain.
  static constexpr int flash_ms = 500;

  Watchkeeper(QLabel& title, const Boxes& upper, const Boxes& lower, DataLight& light,
              QObject* parent);
  ~Watchkeeper() override;

  void set_clock(ClockFunction clock) { clock_ = std::move(clock); }
  // The tone is made when the alarm is first armed, so a disarmed alarm opens no sound device.
  void set_tone_maker(ToneMaker make) { make_tone_ = std::move(make); }

  // The page on show and its title.
  void show_page(int page, const QString& title);
  // A sentence's readings, as the window placed them in `update`.
  void readings_placed(const nmea::Readings& readings, const PageUpdate& update,
                       const nmea::UnitChoice& units);
  // The window's tick; blanked[i] says that it put the placeholder into page i.
  void tick(const std::array<bool, 5>& blanked);
  void source_state(bool open);

  // Dimming and the data light; off, the face looks as it always has (the alarm works either way).
  void set_aids(bool on);
  void set_alarm(const AlarmSetting& alarm);
  void silence();
  // Colours follow the mode: called after a switch between day and night.
  void restyle();

  const watch::ShallowAlarm& alarm() const { return alarm_; }
  bool band_lit() const { return band_lit_; }
  bool dimmed(int page, Box box) const { return boxes_[index(page, box)].dimmed; }
  // Whether a read-out of `page` comes from a receiver without a fix and the title says so.
  bool no_fix_on(int page) const;
  // The unit a depth limit is entered in: the one the depth read-out shows.
  nmea::Unit depth_unit_shown(const nmea::UnitChoice& units) const;

 signals:
  void band_changed();
  void sounding_changed(bool sounding);

 private:
  struct BoxWatch {
    QLineEdit* box = nullptr;
    watch::ValueAge age;
    bool no_fix = false;
    bool dimmed = false;
  };
  static std::size_t index(int page, Box box) {
    return static_cast<std::size_t>(page * 2 + (box == Box::lower ? 1 : 0));
  }
  void judge_dim(BoxWatch& watch, watch::Clock::time_point now);
  void paint_dim(const BoxWatch& watch);
  void alarm_stepped();
  void make_tone();
  void set_sound_fault(const QString& fault);
  void warn_no_sound();
  void show_title();
  void flash();

  QLabel& title_;
  DataLight& light_;
  std::array<BoxWatch, 10> boxes_;  // two per page, 0 and 1 unused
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
