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
#include <chrono>
#include <cmath>
#include <utility>

#include "display/alarm_limit_dialog.h"
#include "display/bezel.h"
#include "display/cockpit_menu.h"
#include "display/data_light.h"
#include "display/depth_offsets_dialog.h"
#include "display/face.h"
#include "display/full_screen.h"
#include "display/history_keeping.h"
#include "display/instrument_face.h"
#include "display/night_mode.h"
#include "display/status_bar.h"
#include "display/status_panels.h"
#include "display/watchkeeper.h"
#include "layout/boat_pages.h"
#include "layout/catalogue.h"
#include "monitor/monitoring.h"
#include "nmea/user_decimal_point.h"
#include "pages/pages_dialog.h"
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

model::QuantitySet every_quantity() {
  model::QuantitySet all;
  for (const quantity::Row& row : quantity::rows) all.insert(row.key);
  return all;
}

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
      layout_(std::move(layout)),
      Timer1(new QTimer(this)),
      mapping_(std::move(mapping)),
      decimal_point_(nmea::user_decimal_point()),
      port_dialog_(*this, *this),
      settings_(settings) {
  setObjectName(QStringLiteral("Form1"));
  setWindowIcon(app_icon());
  setFixedSize(client_size);
  full_screen_ = new FullScreen(*this, client_size);
  build_pages();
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
  connect(session_, &Session::readings_received, this, &Form1::on_readings_received);
  connect(session_, &Session::derived_changed, this, &Form1::on_derived_changed);
  connect(menu_, &CockpitMenu::monitor_chosen, monitoring_, &Monitoring::show_monitor);
  connect(menu_, &CockpitMenu::record_chosen, monitoring_, &Monitoring::choose_recording);
  connect(monitoring_, &Monitoring::recording_changed, menu_,
          [this] { menu_->show_recording(monitoring_->recording()); });
  auto* sharing = new Sharing(*session_, settings_, {}, this);
  const auto show_share = [this, sharing] {
    StatusBar1->set_panel_detail(3, sharing->state_text());
    monitoring_->show_share(sharing->state_text());
  };
  connect(sharing, &Sharing::state_changed, this, show_share);
  show_share();
  connect(menu_, &CockpitMenu::pages_asked, this, &Form1::edit_pages);
  connect(menu_, &CockpitMenu::boat_pages_asked, this, &Form1::add_boat_pages);
  follow_settings();
  if (holds(layout_shown_, InstrumentKind::graph)) keep_history();
}

void Form1::keep_history() {
  // The graphs' quantities come off the file first: the face's graphs do not wait for a day of
  // every other quantity.
  history_ = new HistoryKeeping(history::default_history_path(), {}, HistoryKeeping::wall_clock(),
                                quantities_of(layout_shown_, InstrumentKind::graph), this);
  connect(history_, &HistoryKeeping::loaded, this,
          [this] { follow_instruments(every_quantity()); });
  connect(history_, &HistoryKeeping::fault, monitoring_, &Monitoring::show_history_fault);
}

// The dials and graphs look again at what they draw.
void Form1::follow_instruments(model::QuantitySet changed) {
  const history::Seconds now = history_ ? history_->now() : HistoryKeeping::wall_clock()();
  face_->follow({session_->state(), history_ ? &history_->history() : nullptr,
                 settings_.values().units, decimal_point_, now},
                changed);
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
  settings_.follow({SettingKey::pages}, this, [this] { show_pages(); });
  settings_.follow({SettingKey::accept_wrong_checksums}, this, [this] {
    session_->accept_wrong_checksums(settings_.values().accept_wrong_checksums);
  });
  settings_.follow({SettingKey::every_sentence}, this,
                   [this] { session_->read_every_sentence(settings_.values().every_sentence); });
  settings_.follow({SettingKey::compute_true_wind, SettingKey::transducer_below_waterline,
                    SettingKey::keel_below_transducer, SettingKey::damping},
                   this, [this] { session_->choose_derived(settings_.values().derived); });
  // The sources beside the port open once the port has (start()), and change with the settings.
  settings_.follow({SettingKey::more_sources}, this, [this] {
    if (session_->source()) session_->set_more_sources(settings_.values().more_sources);
  });
  settings_.follow({SettingKey::source_hold_off}, this, [this] {
    session_->set_hold_off(
        std::chrono::milliseconds(std::llround(settings_.values().source_hold_off_seconds * 1000)));
  });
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
void Form1::build_pages() {
  layout_shown_ = layout_.empty() ? resolve_layout(settings_.values().pages).layout : layout_;
  face_ = std::make_unique<Face>(*this, layout_shown_);
  connect(face_.get(), &Face::page_chosen, this, &Form1::on_Command1_clicked);
  face_->title().setText(QString::fromStdString(face_->page_layout(face_->page_count()).title));
}

// Any click on the status bar asks for the port dialog, a right click too: no menu there.
void Form1::build_status_bar() {
  StatusBar1 = new StatusBar(this);
  StatusBar1->setGeometry(status_bar_rect);
  connect(StatusBar1, &StatusBar::panel_clicked, this, &Form1::show_port_dialog);
  StatusBar1->setContextMenuPolicy(Qt::PreventContextMenu);
  order_tabs();
}

void Form1::order_tabs() {
  const std::vector<QPushButton*>& row = face_->buttons();
  for (std::size_t i = 1; i < row.size(); ++i) setTabOrder(row[i - 1], row[i]);
  setTabOrder(row.back(), StatusBar1);
}

// The pages the settings hold, in place of those on show: the page on show stays if it is still
// there, and the new instruments show what the boat state holds at once.
void Form1::show_pages() {
  if (!layout_.empty()) return;  // pages given in place of the settings' stand
  const ResolvedLayout resolved = resolve_layout(settings_.values().pages);
  QStringList problems;
  if (!settings_.broken_pages().isEmpty()) problems << settings_.broken_pages();
  for (const std::string& problem : resolved.problems) problems << QString::fromStdString(problem);
  monitoring_->show_layout_problems(problems.join(QLatin1Char('\n')));
  if (resolved.layout == layout_shown_) return;
  layout_shown_ = resolved.layout;
  const int page = std::min(face_->page(), static_cast<int>(resolved.layout.size()));
  face_->rebuild(resolved.layout);
  order_tabs();
  face_->apply_palette();
  update();
  full_screen_->face_rebuilt();
  if (!history_ && holds(layout_shown_, InstrumentKind::graph)) keep_history();
  std::string text;
  for (const quantity::Row& row : quantity::rows) {
    text.clear();
    model::append_readout(text, session_->state(), row.key, settings_.values().units,
                          decimal_point_);
    face_->show(row.key, QString::fromStdString(text));
  }
  follow_instruments(every_quantity());
  watch_->restyle();
  if (page == 0) {  // not started: start() turns to the last page
    face_->title().setText(QString::fromStdString(face_->page_layout(face_->page_count()).title));
    return;
  }
  face_->turn_to(page);
  watch_->show_page(page, QString::fromStdString(face_->page_layout(page).title));
}

void Form1::edit_pages() {
  auto* editor = new PagesDialog(settings_.values().pages, this);
  editor->setAttribute(Qt::WA_DeleteOnClose);
  connect(editor, &PagesDialog::chosen, this,
          [this](const LayoutWords& pages) { settings_.set(SettingKey::pages, pages); });
  editor->open();
}

// Pages for the quantities that arrived in the last half minute, after the user's own.
void Form1::add_boat_pages() {
  constexpr int recent_ticks = 30;
  const model::QuantitySet arrived = session_->state().arrived_within(recent_ticks);
  const LayoutWords& pages = settings_.values().pages;
  const LayoutWords added =
      with_boat_pages(pages.empty() ? words_of(default_layout()) : pages,
                      [&arrived](nmea::Quantity q) { return arrived.contains(q); });
  settings_.set(SettingKey::pages, added == words_of(default_layout()) ? LayoutWords{} : added);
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

// Each reading goes to the instruments of its quantity, in the user's units and separator.
void Form1::on_readings_received(const nmea::Readings& readings) {
  model::QuantitySet read;
  for (const nmea::Reading& reading : readings) {
    read.insert(reading.quantity);
    text_.clear();
    readout_text(text_, reading, settings_.values().units, decimal_point_);
    face_->show(reading.quantity,
                QString::fromUtf8(text_.data(), static_cast<qsizetype>(text_.size())));
  }
  if (history_) history_->record(session_->state(), read);
  follow_instruments(read);
  watch_->readings_shown(readings, settings_.values().units);
}

// Values the state gives other than as sent (derived or damped) go to their instruments from it.
void Form1::on_derived_changed(model::QuantitySet quantities) {
  quantities.for_each([this](nmea::Quantity q) {
    text_.clear();
    model::append_readout(text_, session_->state(), q, settings_.values().units, decimal_point_);
    face_->show(q, QString::fromUtf8(text_.data(), static_cast<qsizetype>(text_.size())));
  });
  follow_instruments(quantities);
}

void Form1::on_Timer1_timeout() {
  const model::QuantitySet expired = session_->tick();
  expired.for_each([this](nmea::Quantity q) { face_->blank(q); });
  follow_instruments(every_quantity());  // a graph moves on with the time
  watch_->tick(expired);
}

void Form1::on_Command1_clicked(int page) {
  if (page == face_->page()) return;
  face_->turn_to(page);
  watch_->show_page(page, QString::fromStdString(face_->page_layout(page).title));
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
  pelorix::ask_alarm_limit(settings_, shown, decimal_point_, this);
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
