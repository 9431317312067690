// The main window: start-up, port handling, the pages, the freshness timer and the status bar.
#include "display/form1.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <utility>

#include "display/alarm_limit_dialog.h"
#include "display/cockpit_menu.h"
#include "display/data_light.h"
#include "display/instrument_face.h"
#include "display/night_mode.h"
#include "display/page_button.h"
#include "display/readout_box.h"
#include "display/status_bar.h"
#include "display/watchkeeper.h"
#include "monitor/monitoring.h"
#include "nmea/format.h"
#include "nmea/user_decimal_point.h"
#include "serial/serial_source.h"
#include "sources/source_factory.h"

namespace pelorix {

namespace {

struct PageTexts {
  const char* button;
  const char* hint;
  const char* title;
  const char* upper_caption;
  const char* lower_caption;
};

constexpr PageTexts page_texts[5] = {
    {},
    {"&Depth", "Depth Page", "Depth", "Depth", "Water Temp."},
    {"&Wind", "Wind Page", "Wind", "Apparent Wind Angle", "Apparent Wind Speed"},
    {"&Course", "Heading Page", "Course", "COG", "SOG"},
    {"&Pos", "GPS Position Page", "Position", "Latitude", "Longitude"},
};

// Layout in pixels at 96 DPI; Qt scales it on high-DPI screens.
constexpr QSize client_size(375, 281);
constexpr QRect title_rect(32, 29, 233, 17);
constexpr QRect frame_rect(32, 48, 225, 179);
constexpr QRect upper_box_rect(8, 16, 209, 45);
constexpr QRect upper_caption_rect(8, 64, 209, 17);
constexpr QRect lower_box_rect(8, 107, 209, 45);
constexpr QRect lower_caption_rect(8, 155, 209, 17);
constexpr int button_x = 288, button_width = 65, button_height = 25;
constexpr int button_y[5] = {0, 32, 88, 144, 200};
constexpr QRect status_bar_rect(0, 256, 375, 25);
constexpr QRect data_light_rect(316, 234, 10, 10);  // on the bezel below the page buttons
// How long a window manager may take to make the window full screen before it does so itself.
constexpr int window_manager_grace_ms = 500;

QString name(const char* kind, int index) {
  return QStringLiteral("%1_%2").arg(QLatin1String(kind)).arg(index);
}

QString placeholder_text() {
  return QString::fromUtf8(nmea::placeholder.data(), nmea::placeholder.size());
}

QLineEdit* make_value_box(QWidget* parent, const QString& object_name, const QRect& rect,
                          const char* caption) {
  auto* box = new ReadoutBox(placeholder_text(), parent);
  box->setObjectName(object_name);
  box->setGeometry(rect);
  box->setAccessibleName(QString::fromUtf8(caption));
  return box;
}

QLabel* make_caption(QWidget* parent, const QString& object_name, const QRect& rect,
                     const char* text) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(object_name);
  label->setGeometry(rect);
  label->setAlignment(Qt::AlignCenter);
  label->setFont(caption_font());
  return label;
}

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
  for (int i = 1; i < 4; ++i) setTabOrder(Command1[i], Command1[i + 1]);
  setTabOrder(Command1[4], StatusBar1);

  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &Form1::on_Timer1_timeout);

  light_ = new DataLight(this);
  light_->setGeometry(data_light_rect);
  watch_ = new Watchkeeper(*Title, Text1, Text2, *light_, this);
  connect(watch_, &Watchkeeper::band_changed, this, &Form1::update_title_band);

  menu_ = new CockpitMenu(*this, settings_);
  connect(menu_, &CockpitMenu::alarm_limit_asked, this, &Form1::ask_alarm_limit);
  connect(menu_, &CockpitMenu::silence_chosen, watch_, &Watchkeeper::silence);
  connect(watch_, &Watchkeeper::sounding_changed, menu_, &CockpitMenu::show_sounding);

  monitoring_ = new Monitoring(*this);
  connect(menu_, &CockpitMenu::monitor_chosen, monitoring_, &Monitoring::show_monitor);
  connect(menu_, &CockpitMenu::record_chosen, monitoring_, &Monitoring::choose_recording);
  connect(monitoring_, &Monitoring::recording_changed, this, &Form1::show_recording);
  follow_settings();
}

// Who uses each setting: each applies it now and again at every change. The units need no
// listener: each read-out is placed in the units of its moment.
void Form1::follow_settings() {
  const Settings& chosen = settings_.values();
  settings_.follow({SettingKey::night}, this, [this] { show_night(); });
  settings_.follow({SettingKey::full_screen}, this, [this] { show_full_screen(); });
  settings_.follow({SettingKey::watch_aids}, watch_,
                   [this, &chosen] { watch_->set_aids(chosen.watch_aids); });
  settings_.follow({SettingKey::alarm_armed, SettingKey::alarm_limit_metres}, watch_,
                   [this, &chosen] { watch_->set_alarm(chosen.alarm); });
  settings_.follow({SettingKey::accept_wrong_checksums}, this, [this, &chosen] {
    sentences_.accept_wrong_checksums(chosen.accept_wrong_checksums);
  });
  monitoring_->show_settings_unkept(settings_.unkept());
  connect(&settings_, &SettingsStore::unkept_found, monitoring_, &Monitoring::show_settings_unkept);
}

Form1::~Form1() {
  stop_reading();
}

void Form1::stop_reading() {
  ended_ = true;
  Timer1->stop();
  if (source_ == nullptr) return;
  source_->disconnect(this);
  source_->close();
}

void Form1::build_pages() {
  Title = new QLabel(QStringLiteral("Position"), this);
  Title->setObjectName(QStringLiteral("Title"));
  Title->setGeometry(title_rect);
  Title->setAlignment(Qt::AlignCenter);
  Title->setFont(caption_font());

  for (int i = 1; i <= 4; ++i) {
    const PageTexts& texts = page_texts[i];
    auto* frame = new QWidget(this);
    frame->setObjectName(name("Frame1", i));
    frame->setGeometry(frame_rect);
    frame->setAutoFillBackground(true);
    Frame1[i] = frame;
    Text1[i] = make_value_box(frame, name("Text1", i), upper_box_rect, texts.upper_caption);
    Label1[i] = make_caption(frame, name("Label1", i), upper_caption_rect, texts.upper_caption);
    Text2[i] = make_value_box(frame, name("Text2", i), lower_box_rect, texts.lower_caption);
    Label2[i] = make_caption(frame, name("Label2", i), lower_caption_rect, texts.lower_caption);

    auto* button = new PageButton(QString::fromUtf8(texts.button), this);
    button->setObjectName(name("Command1", i));
    button->setGeometry(button_x, button_y[i], button_width, button_height);
    button->setToolTip(QString::fromUtf8(texts.hint));
    button->setFont(caption_font());
    button->setFocusPolicy(Qt::StrongFocus);
    connect(button, &QPushButton::clicked, this, [this, i] { on_Command1_clicked(i); });
    Command1[i] = button;
  }
  apply_face_palette();
}

void Form1::apply_face_palette() {
  const FacePalette& face = face_palette();
  for (int i = 1; i <= 4; ++i) {
    QPalette palette = Frame1[i]->palette();
    palette.setColor(QPalette::Window, face.field);
    Frame1[i]->setPalette(palette);
    Command1[i]->update();
  }
  update();
}

void Form1::start(const QString& first_source) {
  setWindowTitle(QStringLiteral("Pelorix"));
  if (settings_.values().full_screen) {
    enter_full_screen();
  } else {
    show();
  }
  for (int i = 1; i <= 3; ++i) Frame1[i]->hide();
  Frame1[4]->show();
  current_page = 4;
  Command1[1]->setFocus(Qt::OtherFocusReason);
  comport = first_source;
  starting_ = true;
  setup_comport();
  starting_ = false;
  Timer1->start();
}

void Form1::setup_comport() {
  // The previous source goes first, with all its retries: a choice ends the watch on the old
  // one, and a port reopened is free to open again.
  if (source_ != nullptr) {
    source_->disconnect(this);
    delete source_;
    source_ = nullptr;
  }
  // At start-up any port that appears later is taken; after the user's choice, only a link.
  use_source(open_source(
      comport, mapping_,
      starting_ ? SerialSource::Watch::links_and_system_ports : SerialSource::Watch::links, this));
}

QString Form1::port_hint(int n) const {
  return describe_port(n, mapping_);
}

void Form1::use_source(Source* source) {
  source_ = source;
  monitoring_->watch(source_);  // first, so that a recording has the bytes the window reads
  connect(source_, &Source::bytes_received, this, &Form1::on_bytes_received);
  connect(source_, &Source::datagram_ended, this, &Form1::on_datagram_ended);
  connect(source_, &Source::readings_received, this, &Form1::on_readings_received);
  connect(source_, &Source::state_changed, this, &Form1::on_source_state_changed);
  on_source_state_changed();
}

void Form1::on_source_state_changed() {
  StatusBar1->set_panel_text(1, source_->status_text());
  const QString address = source_->address();
  const bool numbered = port_number(comport).has_value();
  StatusBar1->set_panel_detail(1, address.isEmpty() ? QString()
                                  : numbered ? QStringLiteral("COM%1: %2").arg(comport, address)
                                             : address);
  port_ok = source_->is_open();
  // What a failed source left half-received can never become a line.
  if (!port_ok) sentences_.clear();
  watch_->source_state(port_ok);
}

void Form1::on_bytes_received(QByteArrayView bytes) {
  if (ended_) return;
  sentences_.feed(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size())),
                  [this](const nmea::Received& received) {
                    monitoring_->count_line(received);
                    place_readings(received.readings, decimal_point_, settings_.values().units,
                                   update_);
                    apply(update_);
                    watch_->readings_placed(received.readings, update_, settings_.values().units);
                    return !ended_;
                  });
}

void Form1::on_datagram_ended() {
  // A datagram is a whole number of lines, also when the sender left out the last CR LF.
  if (!sentences_.pending().empty()) on_bytes_received(QByteArrayView("\r\n"));
}

void Form1::on_readings_received(const nmea::Readings& readings) {
  if (ended_) return;
  place_readings(readings, decimal_point_, settings_.values().units, update_);
  apply(update_);
  watch_->readings_placed(readings, update_, settings_.values().units);
}

void Form1::apply(const PageUpdate& update) {
  for (int i = 0; i < update.write_count; ++i) {
    const ReadoutWrite& w = update.writes[i];
    QLineEdit* box = w.box == Box::upper ? Text1[w.page] : Text2[w.page];
    set_value_text(box, QString::fromUtf8(w.text.data(), static_cast<qsizetype>(w.text.size())));
  }
  for (int i = 0; i < update.renewed_count; ++i) page_ttl[update.renewed_pages[i]] = page_lifetime;
}

void Form1::set_value_text(QLineEdit* box, const QString& text) {
  if (box->text() == text) return;  // an unchanged read-out costs no repaint
  box->setText(text);
  box->setCursorPosition(0);
}

void Form1::on_Timer1_timeout() {
  std::array<bool, 5> blanked{};
  for (int i = 1; i <= 4; ++i) {
    if (page_ttl[i] > 0) {
      --page_ttl[i];
    } else {
      set_value_text(Text1[i], placeholder_text());
      set_value_text(Text2[i], placeholder_text());
      blanked[i] = true;
    }
  }
  watch_->tick(blanked);
}

void Form1::on_Command1_clicked(int page) {
  if (page == current_page) return;
  // Show the new page before hiding the old one, so the field never flashes empty.
  Frame1[page]->show();
  Frame1[current_page]->hide();
  current_page = page;
  watch_->show_page(page, QString::fromUtf8(page_texts[page].title));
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
