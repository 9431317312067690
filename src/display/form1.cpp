// The main window: the face, its status bar, its menu and its watch put together around the
// session, and the freshness timer that counts the readings' lifetimes down.
#include "display/form1.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <utility>

#include "display/alarm_limit_dialog.h"
#include "display/bezel.h"
#include "display/cockpit_menu.h"
#include "display/data_light.h"
#include "display/depth_offsets_dialog.h"
#include "display/face.h"
#include "display/face_feed.h"
#include "display/full_screen.h"
#include "display/instrument_face.h"
#include "display/night_mode.h"
#include "display/session_settings.h"
#include "display/shown_pages.h"
#include "display/status_bar.h"
#include "display/status_panels.h"
#include "display/watchkeeper.h"
#include "monitor/monitoring.h"
#include "session/session.h"
#include "share/sharing.h"
#include "source/source.h"
#include "sources/source_factory.h"

namespace pelorix {

namespace {

// Layout in pixels at 96 DPI; Qt scales it on high-DPI screens.
constexpr QSize client_size(375, 281);
constexpr QRect status_bar_rect(0, 256, 375, 25);
constexpr QRect data_light_rect(316, 234, 10, 10);  // on the bezel below the page buttons

}  // namespace

// The window's own settings go with it, as its last child.
Form1::Form1(PortMapping mapping, QWidget* parent)
    : Form1(*new SettingsStore, std::move(mapping), parent) {
  settings_.setParent(this);
}

Form1::Form1(SettingsStore& settings, PortMapping mapping, QWidget* parent)
    : Form1(settings, Layout{}, std::move(mapping), parent) {}

Form1::Form1(SettingsStore& settings, Layout layout, PortMapping mapping, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      Timer1(new QTimer(this)),
      mapping_(std::move(mapping)),
      port_dialog_(*this, *this),
      settings_(settings) {
  setObjectName(QStringLiteral("Form1"));
  setWindowIcon(app_icon());
  setFixedSize(client_size);
  full_screen_ = new FullScreen(*this, client_size);
  Layout shown = ShownPages::first_layout(layout, settings_);
  build_face(shown);
  build_status_bar();

  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &Form1::on_Timer1_timeout);

  light_ = new DataLight(this);
  light_->setGeometry(data_light_rect);
  watch_ = new Watchkeeper(*face_, *light_, this);
  connect(watch_, &Watchkeeper::band_changed, this,
          [this] { update(full_screen_->place(title_band)); });

  menu_ = new CockpitMenu(*this, settings_);
  connect(menu_, &CockpitMenu::alarm_limit_asked, this, &Form1::ask_alarm_limit);
  connect(menu_, &CockpitMenu::depth_offsets_asked, this,
          [this] { ask_depth_offsets(settings_, this); });
  connect(menu_, &CockpitMenu::silence_chosen, watch_, &Watchkeeper::silence);
  connect(watch_, &Watchkeeper::sounding_changed, menu_, &CockpitMenu::show_sounding);

  session_ = new Session(mapping_, this);
  monitoring_ = new Monitoring(*this, *session_);
  new StatusPanels(*StatusBar1, *session_, *monitoring_, comport);
  connect(session_, &Session::source_state_changed, watch_,
          [this] { watch_->source_state(session_->is_open()); });
  monitoring_->watch_state(session_->state());
  feed_ = new FaceFeed(*face_, *session_, *watch_, settings_, this);
  connect(feed_, &FaceFeed::history_notes, monitoring_, &Monitoring::show_history_notes);
  pages_ =
      new ShownPages({*this, *face_, *full_screen_, *watch_, *feed_, *monitoring_, *StatusBar1},
                     std::move(layout), std::move(shown), settings_, *session_, this);
  connect(menu_, &CockpitMenu::monitor_chosen, monitoring_, &Monitoring::show_monitor);
  connect(menu_, &CockpitMenu::record_chosen, monitoring_, &Monitoring::choose_recording);
  connect(monitoring_, &Monitoring::recording_changed, menu_,
          [this] { menu_->show_recording(monitoring_->recording()); });
  auto* sharing = new Sharing(*session_, settings_, {}, this);
  const auto show_share = [this, sharing] {
    StatusBar1->set_panel_detail(3, sharing->state_text());
    monitoring_->show_share(sharing->state_text());
  };
  // Told to the bar, so that nothing is told once the bar is gone.
  connect(sharing, &Sharing::state_changed, StatusBar1, show_share);
  show_share();
  connect(menu_, &CockpitMenu::pages_asked, pages_, &ShownPages::edit);
  connect(menu_, &CockpitMenu::boat_pages_asked, pages_, &ShownPages::add_boat_pages);
  follow_settings();
  feed_->keep_history_for(pages_->shown());
}

// Who uses each setting: each applies it now and again at every change. The units need no
// listener: each read-out is placed in the units of its moment.
void Form1::follow_settings() {
  settings_.follow({SettingKey::night}, this, [this] { show_night(); });
  settings_.follow({SettingKey::full_screen}, full_screen_,
                   [this] { full_screen_->follow(settings_.values().full_screen); });
  settings_.follow({SettingKey::watch_aids}, watch_,
                   [this] { watch_->set_aids(settings_.values().watch_aids); });
  settings_.follow({SettingKey::alarm_armed, SettingKey::alarm_limit_metres}, watch_,
                   [this] { watch_->set_alarm(settings_.values().alarm); });
  settings_.follow({SettingKey::pages}, pages_, [this] { pages_->follow_settings(); });
  follow_session_settings(settings_, *session_);
  monitoring_->show_settings_unkept(settings_.unkept());
  connect(&settings_, &SettingsStore::unkept_found, monitoring_, &Monitoring::show_settings_unkept);
}

Form1::~Form1() {
  stop_reading();
  delete watch_;  // before the face it watches
}

void Form1::stop_reading() {
  Timer1->stop();
  session_->close();
}

// The last page is the one on show at start.
void Form1::build_face(const Layout& layout) {
  face_ = std::make_unique<Face>(*this, layout);
  connect(face_.get(), &Face::page_chosen, this, &Form1::on_Command1_clicked);
  face_->name_last_page();
}

// Any click on the status bar asks for the port dialog, a right click too: no menu there.
void Form1::build_status_bar() {
  StatusBar1 = new StatusBar(this);
  StatusBar1->setGeometry(status_bar_rect);
  connect(StatusBar1, &StatusBar::panel_clicked, this, &Form1::show_port_dialog);
  StatusBar1->setContextMenuPolicy(Qt::PreventContextMenu);
}

void Form1::start(const QString& first_source) {
  setWindowTitle(QStringLiteral("Pelorix"));
  full_screen_->show(settings_.values().full_screen);
  face_->turn_to(face_->page_count());
  face_->buttons().front()->setFocus(Qt::OtherFocusReason);
  comport = first_source;
  starting_ = true;
  setup_comport();
  starting_ = false;
  session_->set_more_sources(settings_.values().more_sources);
  Timer1->start();
}

void Form1::setup_comport() {
  // At start-up any port that appears later is taken; after the user's choice, only a link.
  session_->open(comport, starting_ ? SerialSource::Watch::links_and_system_ports
                                    : SerialSource::Watch::links);
}

QString Form1::port_hint(int n) const {
  return describe_port(n, mapping_);
}

HistoryKeeping* Form1::history() const {
  return feed_->history();
}

void Form1::on_Timer1_timeout() {
  feed_->tick();
}

void Form1::on_Command1_clicked(int page) {
  pages_->turn_to(page);
}

void Form1::show_port_dialog() {
  port_dialog_.open();
}

void Form1::closeEvent(QCloseEvent* event) {
  // Closing the instrument ends the program at once: no further line, no dialog left behind.
  stop_reading();
  port_dialog_.close();
  event->accept();
  QCoreApplication::quit();
}

void Form1::show_night() {
  set_night_mode(settings_.values().night);
  face_->apply_palette();
  update();
  watch_->restyle();
}

// The limit is asked in the unit the depth read-out shows.
void Form1::ask_alarm_limit() {
  const nmea::Unit shown = watch_->depth_unit_shown(settings_.values().units);
  pelorix::ask_alarm_limit(settings_, shown, feed_->decimal_point(), this);
}

void Form1::mousePressEvent(QMouseEvent* event) {
  const bool on_band = full_screen_->place(title_band).contains(event->position().toPoint());
  if (event->button() == Qt::LeftButton && on_band) {
    watch_->silence();
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void Form1::contextMenuEvent(QContextMenuEvent* event) {
  menu_->popup(event->globalPos());
  event->accept();
}

void Form1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (full_screen_->fit_to(size())) update();
}

void Form1::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint_bezel(painter, *this, client_size, full_screen_->fit(), watch_->band_lit());
}

}  // namespace pelorix
