// The title band tells the alarm in words as well as in colour; a read-out that cannot be
// trusted keeps its text and only loses its contrast.
#include "display/watchkeeper.h"

#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QTimer>
#include <cstdio>

#include "display/data_light.h"
#include "display/face.h"
#include "display/night_mode.h"

namespace pelorix {

namespace {

void set_text_colour(QWidget& widget, QPalette::ColorRole role, const QColor* colour) {
  if (colour == nullptr) {
    widget.setPalette(QPalette());  // back to the window's own colours, whatever the mode
    return;
  }
  QPalette palette;
  palette.setColor(role, *colour);
  widget.setPalette(palette);
}

}  // namespace

Watchkeeper::Watchkeeper(const Face& face, DataLight& light, QObject* parent)
    : QObject(parent),
      face_(face),
      title_(face.title()),
      light_(light),
      page_title_(title_.text()),
      make_tone_([] { return std::make_unique<watch::AlarmTone>(); }),
      flash_(new QTimer(this)) {
  light_.hide();  // until the user asks for the watch aids
  flash_->setInterval(flash_ms);
  connect(flash_, &QTimer::timeout, this, &Watchkeeper::flash);
}

// The tone goes first, with the flash stopped: Qt 6.4's sound sink runs the event loop as it is
// destroyed, and by now the window has deleted the title band that a flash would paint.
Watchkeeper::~Watchkeeper() {
  flash_->stop();
  tone_.reset();
}

void Watchkeeper::show_page(int page, const QString& title) {
  page_ = page;
  page_title_ = title;
  show_title();
}

void Watchkeeper::readings_shown(const nmea::Readings& readings, const nmea::UnitChoice& units) {
  if (readings.empty()) return;
  if (aids_) light_.blink();
  rate_.sentence();
  const watch::Clock::time_point now = clock_();
  const bool page_had_no_fix = no_fix_on(page_);
  for (const nmea::Reading& r : readings) {
    QuantityWatch& watch = quantities_[at(r.quantity)];
    watch.age.renewed(now);
    watch.no_fix = r.no_fix;
    judge_dim(r.quantity, now);
  }
  for (const nmea::Reading& r : readings) {
    if (r.quantity != nmea::Quantity::depth) continue;
    if (r.value && units.depth == nmea::DepthUnit::as_sent) as_sent_unit_ = r.unit;
    alarm_.depth(watch::depth_metres(r));
  }
  alarm_stepped();
  if (no_fix_on(page_) != page_had_no_fix) show_title();
}

void Watchkeeper::tick(const model::QuantitySet& expired) {
  const watch::Clock::time_point now = clock_();
  const bool page_had_no_fix = no_fix_on(page_);
  // A blank read-out has no value left to distrust.
  expired.for_each([this](nmea::Quantity q) {
    QuantityWatch& watch = quantities_[at(q)];
    watch.age.forget();
    watch.no_fix = false;
  });
  judge_all(now);
  light_.set_rate(rate_.tick(now));
  alarm_.tick();
  alarm_stepped();
  if (no_fix_on(page_) != page_had_no_fix) show_title();
}

void Watchkeeper::source_state(bool open) {
  light_.set_error(!open);
  if (open) return;
  alarm_.source_failed();
  alarm_stepped();
}

void Watchkeeper::set_aids(bool on) {
  aids_ = on;
  light_.setVisible(on);
  judge_all(clock_());
  show_title();
}

// Arming looks at once whether a tone could be heard, so that a machine without sound says so
// before the alarm is needed, not when it goes off in silence.
void Watchkeeper::set_alarm(const AlarmSetting& alarm) {
  if (alarm.armed) {
    alarm_.arm(alarm.limit_metres);
    if (!tone_) make_tone();
    set_sound_fault(tone_->fault_now());
  } else {
    alarm_.disarm();
    set_sound_fault({});
  }
  alarm_stepped();
}

void Watchkeeper::silence() {
  alarm_.silence();
  alarm_stepped();
}

bool Watchkeeper::no_fix_on(int page) const {
  if (!aids_) return false;
  for (nmea::Quantity quantity : face_.quantities_on(page)) {
    if (quantities_[at(quantity)].no_fix) return true;
  }
  return false;
}

nmea::Unit Watchkeeper::depth_unit_shown(const nmea::UnitChoice& units) const {
  return units.depth == nmea::DepthUnit::as_sent ? as_sent_unit_ : nmea::depth_unit(units.depth);
}

void Watchkeeper::judge_dim(nmea::Quantity quantity, watch::Clock::time_point now) {
  QuantityWatch& watch = quantities_[at(quantity)];
  const bool dimmed = aids_ && (watch.no_fix || watch.age.stale(now));
  if (dimmed == watch.dimmed) return;
  watch.dimmed = dimmed;
  paint_dim(quantity);
}

void Watchkeeper::judge_all(watch::Clock::time_point now) {
  for (std::size_t q = 0; q < quantities_.size(); ++q) judge_dim(nmea::Quantity(q), now);
}

void Watchkeeper::paint_dim(nmea::Quantity quantity) {
  const bool dimmed = quantities_[at(quantity)].dimmed;
  for (Instrument* instrument : face_.instruments(quantity)) instrument->set_dimmed(dimmed);
}

void Watchkeeper::restyle() {
  for (std::size_t q = 0; q < quantities_.size(); ++q) {
    if (quantities_[q].dimmed) paint_dim(nmea::Quantity(q));
  }
  set_text_colour(title_, QPalette::WindowText, band_lit_ ? &face_palette().alarm_text : nullptr);
}

// After anything that may have changed the alarm: the band, the title and the tone follow it.
void Watchkeeper::alarm_stepped() {
  const bool up = alarm_.alarm() != watch::Alarm::none;
  if (up && !flash_->isActive()) {
    flash_->start();
    band_lit_ = false;
    flash();  // lit at once, not half a second later
  } else if (!up && flash_->isActive()) {
    flash_->stop();
    band_lit_ = true;
    flash();  // plain again
  }
  show_title();
  const bool sounding = alarm_.sounding();
  if (sounding == sounding_) return;
  sounding_ = sounding;
  if (!tone_ && sounding) make_tone();
  if (tone_) tone_->set_sounding(sounding);
  emit sounding_changed(sounding);
}

void Watchkeeper::make_tone() {
  tone_ = make_tone_();
  tone_->report_faults_to([this](const QString& fault) { set_sound_fault(fault); });
}

// A fault shows on the band while the alarm is up, and in the band's hover hint while armed; a new
// one is told once, on standard error and in a message beside the window.
void Watchkeeper::set_sound_fault(const QString& fault) {
  if (fault == sound_fault_) return;
  sound_fault_ = fault;
  title_.setToolTip(fault.isEmpty() ? QString()
                                    : QStringLiteral("The alarm's tone cannot sound: ") + fault);
  show_title();
  if (!fault.isEmpty()) warn_no_sound();
}

void Watchkeeper::warn_no_sound() {
  std::fprintf(stderr, "pelorix: the shallow alarm's tone cannot sound: %s\n",
               qUtf8Printable(sound_fault_));
  if (!no_sound_warning_) {
    no_sound_warning_ = new QMessageBox(QMessageBox::Warning, QStringLiteral("Shallow alarm"),
                                        QString(), QMessageBox::Ok, title_.window());
    no_sound_warning_->setObjectName(QStringLiteral("NoSoundWarning"));
    no_sound_warning_->setAttribute(Qt::WA_DeleteOnClose);
    no_sound_warning_->setModal(false);  // depths and the alarm go on while it is shown
  }
  no_sound_warning_->setText(
      QStringLiteral("The shallow alarm is armed, but its tone cannot sound: %1.\n\n"
                     "When it goes off, the title band flashes and reads NO SOUND.")
          .arg(sound_fault_));
  no_sound_warning_->show();
}

void Watchkeeper::flash() {
  band_lit_ = !band_lit_;
  set_text_colour(title_, QPalette::WindowText, band_lit_ ? &face_palette().alarm_text : nullptr);
  emit band_changed();
}

// The depth as the face shows it.
QString Watchkeeper::depth_text() const {
  const auto& shown = face_.instruments(nmea::Quantity::depth);
  return shown.empty() ? QString() : shown.front()->text();
}

void Watchkeeper::show_title() {
  const QString no_sound = sound_fault_.isEmpty() ? QString() : QStringLiteral(" \u00B7 NO SOUND");
  QString text;
  switch (alarm_.alarm()) {
    case watch::Alarm::shallow:
      text = QStringLiteral("SHALLOW ") + depth_text() + no_sound;
      break;
    case watch::Alarm::depth_lost:
      text = QStringLiteral("DEPTH LOST") + no_sound;
      break;
    case watch::Alarm::none:
      text = no_fix_on(page_) ? page_title_ + QStringLiteral(" \u2013 no fix") : page_title_;
      break;
  }
  if (title_.text() != text) title_.setText(text);
}

}  // namespace pelorix
