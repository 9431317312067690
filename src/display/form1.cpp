// The main window: start-up, port handling, the pages, the freshness timer and the status bar.
#include "display/form1.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <utility>

#include "display/alarm_limit_dialog.h"
#include "display/cockpit_menu.h"
#include "display/data_light.h"
#include "display/face.h"
#include "display/instrument_face.h"
#include "display/night_mode.h"
#include "display/status_bar.h"
#include "display/watchkeeper.h"
#include "layout/boat_pages.h"
#include "layout/catalogue.h"
#include "monitor/monitoring.h"
#include "nmea/user_decimal_point.h"
#include "pages/pages_dialog.h"
#include "session/session.h"
#include "source/source.h"
#include "sources/source_factory.h"

namespace pelorix {

namespace {

// Layout in pixels at 96 DPI; Qt scales it on high-DPI screens.
constexpr QSize client_size(375, 281);
constexpr QRect status_bar_rect(0, 256, 375, 25);
constexpr QRect data_light_rect(316, 234, 10, 10);  // on the bezel below the page buttons
// How long a window manager may take to make the window full screen before it does so itself.
constexpr int window_manager_grace_ms = 500;

}  // namespace

// The window's own settings go with it, as its last child.
Form1::Form1(PortMapping mapping, QWidget* parent)
    : Form1(*new SettingsStore, std::move(mapping), parent) {
  settings_.setParent(this);
}

Form1::Form1(SettingsStore& settings, PortMapping mapping, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      Timer1(new QTimer(this)),
      mapping_(std::move(mapping)),
      decimal_point_(nmea::user_decimal_point()),
      settings_(settings) {
  setObjectName(QStringLiteral("Form1"));
  setWindowIcon(app_icon());
  setFixedSize(client_size);
  build_pages();

  StatusBar1 = new StatusBar(this);
  StatusBar1->setGeometry(status_bar_rect);
  connect(StatusBar1, &StatusBar::panel_clicked, this, &Form1::show_port_dialog);
  // Any click on the status bar asks for the port dialog, a right click too: no menu there.
  StatusBar1->setContextMenuPolicy(Qt::PreventContextMenu);
  order_tabs();

  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &Form1::on_Timer1_timeout);

  light_ = new DataLight(this);
  light_->setGeometry(data_light_rect);
  watch_ = new Watchkeeper(*face_, *light_, this);
  connect(watch_, &Watchkeeper::band_changed, this, &Form1::update_title_band);

  menu_ = new CockpitMenu(*this, settings_);
  connect(menu_, &CockpitMenu::alarm_limit_asked, this, &Form1::ask_alarm_limit);
  connect(menu_, &CockpitMenu::silence_chosen, watch_, &Watchkeeper::silence);
  connect(watch_, &Watchkeeper::sounding_changed, menu_, &CockpitMenu::show_sounding);

  monitoring_ = new Monitoring(*this);
  session_ = new Session(mapping_, this);
  session_->set_line_counter([this](const nmea::Received& line) { monitoring_->count_line(line); });
  // The monitor first, so that a recording has the bytes the window reads.
  connect(session_, &Session::source_opened, monitoring_, &Monitoring::watch);
  connect(session_, &Session::source_state_changed, this, &Form1::on_source_state_changed);
  connect(session_, &Session::readings_received, this, &Form1::on_readings_received);
  connect(menu_, &CockpitMenu::monitor_chosen, monitoring_, &Monitoring::show_monitor);
  connect(menu_, &CockpitMenu::record_chosen, monitoring_, &Monitoring::choose_recording);
  connect(menu_, &CockpitMenu::pages_asked, this, &Form1::edit_pages);
  connect(menu_, &CockpitMenu::boat_pages_asked, this, &Form1::add_boat_pages);
  connect(monitoring_, &Monitoring::recording_changed, this, &Form1::show_recording);
  follow_settings();
}

// Who uses each setting: each applies it now and again at every change. The units need no
// listener: each read-out is placed in the units of its moment.
void Form1::follow_settings() {
  settings_.follow({SettingKey::night}, this, [this] { show_night(); });
  settings_.follow({SettingKey::full_screen}, this, [this] { show_full_screen(); });
  settings_.follow({SettingKey::watch_aids}, watch_,
                   [this] { watch_->set_aids(settings_.values().watch_aids); });
  settings_.follow({SettingKey::alarm_armed, SettingKey::alarm_limit_metres}, watch_,
                   [this] { watch_->set_alarm(settings_.values().alarm); });
  settings_.follow({SettingKey::pages}, this, [this] { show_pages(); });
  settings_.follow({SettingKey::accept_wrong_checksums}, this, [this] {
    session_->accept_wrong_checksums(settings_.values().accept_wrong_checksums);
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
  layout_shown_ = resolve_layout(settings_.values().pages).layout;
  face_ = std::make_unique<Face>(*this, layout_shown_);
  connect(face_.get(), &Face::page_chosen, this, &Form1::on_Command1_clicked);
  face_->title().setText(QString::fromStdString(face_->page_layout(face_->page_count()).title));
}

void Form1::order_tabs() {
  const std::vector<QPushButton*>& row = face_->buttons();
  for (std::size_t i = 1; i < row.size(); ++i) setTabOrder(row[i - 1], row[i]);
  setTabOrder(row.back(), StatusBar1);
}

// The pages the settings hold, in place of those on show: the page on show stays if it is still
// there, and the new instruments show what the boat state holds at once.
void Form1::show_pages() {
  const ResolvedLayout resolved = resolve_layout(settings_.values().pages);
  QStringList problems;
  for (const std::string& problem : resolved.problems) problems << QString::fromStdString(problem);
  monitoring_->show_layout_problems(problems.join(QLatin1Char('\n')));
  if (resolved.layout == layout_shown_) return;
  layout_shown_ = resolved.layout;
  const int page = std::min(face_->page(), static_cast<int>(resolved.layout.size()));
  face_->rebuild(resolved.layout);
  order_tabs();
  apply_face_palette();
  if (face_scale_) {
    face_scale_->record_new(*this);
    face_scale_->apply(fit_);
  }
  std::string text;
  for (const quantity::Row& row : quantity::rows) {
    text.clear();
    model::append_readout(text, session_->state(), row.key, settings_.values().units,
                          decimal_point_);
    face_->show(row.key, QString::fromStdString(text));
  }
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

void Form1::apply_face_palette() {
  face_->apply_palette();
  update();
}

void Form1::start(const QString& first_source) {
  setWindowTitle(QStringLiteral("Pelorix"));
  if (settings_.values().full_screen) {
    enter_full_screen();
  } else {
    show();
  }
  face_->turn_to(face_->page_count());
  face_->buttons().front()->setFocus(Qt::OtherFocusReason);
  comport = first_source;
  starting_ = true;
  setup_comport();
  starting_ = false;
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

void Form1::on_source_state_changed() {
  const Source& source = *session_->source();
  StatusBar1->set_panel_text(1, source.status_text());
  const QString address = source.address();
  const bool numbered = port_number(comport).has_value();
  StatusBar1->set_panel_detail(1, address.isEmpty() ? QString()
                                  : numbered ? QStringLiteral("COM%1: %2").arg(comport, address)
                                             : address);
  watch_->source_state(source.is_open());
}

// Each reading goes to the instruments of its quantity, in the user's units and separator.
void Form1::on_readings_received(const nmea::Readings& readings) {
  for (const nmea::Reading& reading : readings) {
    text_.clear();
    readout_text(text_, reading, settings_.values().units, decimal_point_);
    face_->show(reading.quantity,
                QString::fromUtf8(text_.data(), static_cast<qsizetype>(text_.size())));
  }
  watch_->readings_shown(readings, settings_.values().units);
}

void Form1::on_Timer1_timeout() {
  const model::QuantitySet expired = session_->tick();
  expired.for_each([this](nmea::Quantity q) { face_->blank(q); });
  watch_->tick(expired);
}

void Form1::on_Command1_clicked(int page) {
  if (page == face_->page()) return;
  face_->turn_to(page);
  watch_->show_page(page, QString::fromStdString(face_->page_layout(page).title));
}

void Form1::show_port_dialog() {
  const bool fresh = !dialog_;
  if (fresh) dialog_ = new Dialog(*this, this);
  dialog_->show();
  if (fresh) {
    // Centred once its frame is known; afterwards it stays where the user puts it.
    QRect frame = dialog_->frameGeometry();
    frame.moveCenter(frameGeometry().center());
    dialog_->move(frame.topLeft());
  }
  dialog_->raise();
  dialog_->activateWindow();
}

void Form1::closeEvent(QCloseEvent* event) {
  // Closing the instrument ends the program at once: no further line, no dialog left behind.
  stop_reading();
  if (dialog_) delete dialog_;
  event->accept();
  QCoreApplication::quit();
}

void Form1::show_night() {
  set_night_mode(settings_.values().night);
  apply_face_palette();
  watch_->restyle();
}

void Form1::show_full_screen() {
  // Before start() the window is not shown: start() shows it as chosen.
  if (!isVisible()) return;
  if (settings_.values().full_screen) {
    enter_full_screen();
  } else {
    leave_full_screen();
  }
}

void Form1::enter_full_screen() {
  if (isVisible()) normal_position_ = pos();
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  showFullScreen();
  // An X server without a window manager (a kiosk started by xinit) has nobody to honour the
  // request. Then the window covers its screen itself, once a window manager would have had
  // ample time; racing one with a geometry of our own can leave it half full screen.
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    QTimer::singleShot(window_manager_grace_ms, this, &Form1::cover_screen_if_nobody_did);
  }
}

void Form1::cover_screen_if_nobody_did() {
  if (!settings_.values().full_screen || geometry() == screen()->geometry()) return;
  covered_screen_ = true;
  setGeometry(screen()->geometry());
}

void Form1::leave_full_screen() {
  // A window manager puts the window back where it stood; without one, the window does.
  showNormal();
  setFixedSize(client_size);
  if (std::exchange(covered_screen_, false) && normal_position_) move(*normal_position_);
}

// The limit is asked in the unit the depth read-out shows, and kept in metres. The dialog does not
// block the window: depths and the alarm go on while the user types.
void Form1::ask_alarm_limit() {
  const Settings& chosen = settings_.values();
  auto* dialog = new AlarmLimitDialog(chosen.alarm.limit_metres,
                                      watch_->depth_unit_shown(chosen.units), decimal_point_, this);
  dialog->armed = [this](double limit_metres) {
    settings_.set(SettingKey::alarm_limit_metres, limit_metres);
    settings_.set(SettingKey::alarm_armed, true);
  };
  dialog->open();
}

void Form1::update_title_band() {
  update(fit_.is_one_to_one() ? title_band : scaled_rect(title_band, fit_));
}

void Form1::mousePressEvent(QMouseEvent* event) {
  const QRect band = fit_.is_one_to_one() ? title_band : scaled_rect(title_band, fit_);
  if (event->button() == Qt::LeftButton && band.contains(event->position().toPoint())) {
    watch_->silence();
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

// Panel 2 shows a running recording and its size, or why it stopped; blank as ever without one.
void Form1::show_recording() {
  StatusBar1->set_panel_text(2, monitoring_->recording_panel_text());
  StatusBar1->set_panel_detail(2, monitoring_->recording_detail());
  menu_->show_recording(monitoring_->recording());
}

void Form1::contextMenuEvent(QContextMenuEvent* event) {
  menu_->popup(event->globalPos());
  event->accept();
}

void Form1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const FaceFit fit = fit_face(client_size, size());
  if (fit == fit_) return;
  if (!face_scale_) face_scale_ = std::make_unique<FaceScale>(*this);
  fit_ = fit;
  face_scale_->apply(fit_);
  update();
}

void Form1::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const FacePalette& face = face_palette();
  if (fit_.is_one_to_one()) {
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    paint_background(painter, face);
    if (watch_->band_lit()) painter.fillRect(title_band, face.alarm_band);
    return;
  }
  // Full screen: the bezel's colour all round, the face as one picture in the middle.
  painter.fillRect(rect(), face.body);
  painter.setClipRect(scaled_rect(QRect(QPoint(0, 0), client_size), fit_));
  painter.fillRect(rect(), palette().color(QPalette::Dark));
  painter.translate(fit_.origin);
  painter.scale(fit_.scale, fit_.scale);
  paint_background(painter, face);
  if (watch_->band_lit()) painter.fillRect(title_band, face.alarm_band);
}

}  // namespace pelorix
