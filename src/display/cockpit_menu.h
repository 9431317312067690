// The window's context menu (right click, or the Menu key) and its keys: Night (N), Full screen
// (F11, Esc leaves it), the units of the read-outs, whether wrong checksums are accepted, the
// shallow-water alarm (Space silences), the data monitor (M) and recording.
#pragma once

#include <QObject>

#include "settings/settings.h"

class QAction;
class QActionGroup;
class QMenu;
class QPoint;
class QWidget;

namespace pelorix {

class CockpitMenu : public QObject {
  Q_OBJECT

 public:
  // Puts the keys on `window` at once; the menu itself is built the first time it opens.
  explicit CockpitMenu(QWidget& window);

  // Checks the entries that match the window's settings.
  void show_settings(const Settings& settings);
  // "Record…" while no recording runs, "Stop recording" while one does.
  void show_recording(bool recording);
  // "Silence" (and the Space key) works only while the alarm sounds; otherwise Space is the focused
  // button's.
  void show_sounding(bool sounding);
  void popup(const QPoint& global_position);
  QMenu* menu() const { return menu_; }  // nullptr until it first opened

 signals:
  void night_chosen(bool night);
  void full_screen_chosen(bool full_screen);
  void watch_aids_chosen(bool watch_aids);
  void units_chosen(const pelorix::nmea::UnitChoice& units);
  void alarm_limit_asked();
  void alarm_off_chosen();
  void silence_chosen();
  void accept_wrong_checksums_chosen(bool accept);
  void monitor_chosen();
  void record_chosen();

 private:
  void build_menu();
  void on_unit_triggered();

  QWidget& window_;
  QAction* night_;
  QAction* full_screen_;
  QAction* leave_full_screen_;
  QAction* watch_aids_;
  QAction* alarm_;
  QAction* alarm_off_;
  QAction* silence_;
  QAction* accept_wrong_checksums_;
  QAction* monitor_;
  QAction* record_;
  QMenu* menu_ = nullptr;  // a child of the window
  QActionGroup* depth_ = nullptr;
  QActionGroup* speed_ = nullptr;
  QActionGroup* temperature_ = nullptr;
  Settings shown_;
};

}  // namespace pelorix
