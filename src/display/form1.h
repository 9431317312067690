// Form1: the instrument window. It shows what its session reads, on the pages and their timer;
// it never touches a port, a socket or a byte itself.
#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>

#include "dialog/comport_owner.h"
#include "dialog/dialog.h"
#include "display/port_dialog_opener.h"
#include "display/readout_table.h"
#include "layout/layout.h"
#include "model/boat_state.h"
#include "serial/port_mapping.h"
#include "settings/settings.h"

namespace pelorix {

class CockpitMenu;
class DataLight;
class Face;
class FaceFeed;
class HistoryKeeping;
class FullScreen;
class Monitoring;
class Session;
class ShownPages;
class Watchkeeper;
class StatusBar;
namespace test {
struct Form1Probe;
}

class Form1 : public QWidget, public ComportOwner {
  Q_OBJECT

 public:
  // With the default settings, kept nowhere.
  explicit Form1(PortMapping mapping = PortMapping::from_environment(), QWidget* parent = nullptr);
  // With the run's settings, which must outlive the window; the window follows their changes.
  explicit Form1(SettingsStore& settings, PortMapping mapping = PortMapping::from_environment(),
                 QWidget* parent = nullptr);
  // With the pages of `layout` in place of those the settings hold. A face with a history graph
  // keeps the history in the history file (history/history_store.h).
  Form1(SettingsStore& settings, Layout layout,
        PortMapping mapping = PortMapping::from_environment(), QWidget* parent = nullptr);
  ~Form1() override;

  // Caption, show, the Position page, `first_source` opened (port 1 unless the command line named
  // another port or a network address); then Qt's event loop carries the rest.
  void start(const QString& first_source = QStringLiteral("1"));

  // The run's settings: what the menu and the keys write, and what the window follows.
  SettingsStore& settings() const { return settings_; }
  CockpitMenu* cockpit_menu() const { return menu_; }
  // The history the graphs draw; null on a face without graphs.
  HistoryKeeping* history() const;
  // The data monitor and recording.
  Monitoring* monitoring() const { return monitoring_; }
  // The data path; its source factory may be replaced before start().
  Session& session() const { return *session_; }

  void setup_comport() override;
  QString port_hint(int n) const override;
  QStringList more_sources() const override { return settings_.values().more_sources; }
  void choose_more_sources(const QStringList& sources) override {
    settings_.set(SettingKey::more_sources, sources);
  }

  // One tick of Timer1; public so that a test can count lifetimes down without waiting.
  void on_Timer1_timeout();
  void on_Command1_clicked(int page);
  void show_port_dialog();
  Dialog* port_dialog() const { return port_dialog_.dialog(); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  friend struct test::Form1Probe;

  void build_face(const Layout& layout);
  void build_status_bar();
  void stop_reading();
  void follow_settings();
  void show_night();
  void ask_alarm_limit();

  std::unique_ptr<Face> face_;
  FaceFeed* feed_ = nullptr;
  ShownPages* pages_ = nullptr;
  StatusBar* StatusBar1 = nullptr;
  QTimer* Timer1 = nullptr;
  DataLight* light_ = nullptr;
  Watchkeeper* watch_ = nullptr;
  PortMapping mapping_;
  Session* session_ = nullptr;

  bool starting_ = false;
  PortDialogOpener port_dialog_;

  SettingsStore& settings_;
  CockpitMenu* menu_ = nullptr;
  Monitoring* monitoring_ = nullptr;
  FullScreen* full_screen_ = nullptr;
};

}  // namespace pelorix
