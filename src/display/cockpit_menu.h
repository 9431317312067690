// The window's context menu (right click, or the Menu key) and its keys: Night (N), Full screen
// (F11, Esc leaves it), the units of the read-outs, whether wrong checksums are accepted and a lone
// LF ends a line of the serial port, the
// shallow-water alarm (Space silences), the data monitor (M), recording and sharing on the
// network, and the values the instrument reads or works out (every sentence, true wind, the
// transducer's offsets). The settings' entries
// write into the run's settings and show what they hold, whoever changed them.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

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
  // `settings` must outlive the menu.
  CockpitMenu(QWidget& window, SettingsStore& settings);

  // "Record…" while no recording runs, "Stop recording" while one does.
  void show_recording(bool recording);
  // "Silence" (and the Space key) works only while the alarm sounds; otherwise Space is the focused
  // button's.
  void show_sounding(bool sounding);
  void popup(const QPoint& global_position);
  QMenu* menu() const { return menu_; }  // nullptr until it first opened

  // Where "Share on the network…" asks for [ADDRESS:]PORT, `problem` saying what was wrong with
  // the last answer; an empty answer cancels. By default a dialog; tests answer in its place.
  std::function<QString(const QString& problem)> ask_share_address;

 signals:
  void alarm_limit_asked();
  // "Depth offsets…": where the transducer sits, for the depths below the surface and the keel.
  void depth_offsets_asked();
  void silence_chosen();
  void monitor_chosen();
  void record_chosen();
  // "Pages…": the pages editor; "Pages for what this boat sends".
  void pages_asked();
  void boat_pages_asked();

 private:
  void build_menu();
  // Checks the entries that match the settings.
  void show_settings();
  // A checkable entry that switches `key` on and off.
  void switch_setting(QAction* action, SettingKey key);
  // "Share on the network…" asks where and shares; "Stop sharing" stops.
  void choose_share();
  QString share_address_from_dialog(const QString& problem);

  QWidget& window_;
  SettingsStore& settings_;
  QAction* night_;
  QAction* full_screen_;
  QAction* leave_full_screen_;
  QAction* watch_aids_;
  QAction* alarm_;
  QAction* alarm_off_;
  QAction* silence_;
  QAction* accept_wrong_checksums_;
  QAction* every_sentence_;
  QAction* serial_lf_line_ends_;
  QAction* compute_true_wind_;
  QAction* depth_offsets_;
  QAction* monitor_;
  QAction* record_;
  QAction* share_;
  QAction* pages_;
  QAction* boat_pages_;
  QMenu* menu_ = nullptr;  // a child of the window
  QActionGroup* depth_ = nullptr;
  QActionGroup* speed_ = nullptr;
  QActionGroup* temperature_ = nullptr;
};

}  // namespace pelorix
