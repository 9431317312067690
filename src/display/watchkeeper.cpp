// The title band tells the alarm in words as well as in colour; a read-out that cannot be
// trusted keeps its text and only loses its contrast.
#include "display/watchkeeper.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QTimer>

#include "display/data_light.h"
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

Watchkeeper::Watchkeeper(QLabel& title, const Boxes& upper, const Boxes& lower, DataLight& light,
                         QObject* parent)
    : QObject(parent),
      title_(title),
      light_(light),
      page_title_(title.text()),
      make_tone_([] { return std::make_unique<watch::AlarmTone>(); }),
      flash_(new QTimer(this)) {
  for (int page = 1; page <= 4; ++page) {
    boxes_[index(page, Box::upper)].box = upper[page];
    boxes_[index(page, Box::lower)].box = lower[page];
  }
  light_.hide();  // until the user asks for the watch aids
  flash_->setInterval(flash_ms);
  connect(flash_, &QTimer::timeout, this, &Watchkeeper::flash);
}

Watchkeeper::~Watchkeeper() = default;

void Watchkeeper::show_page(int page, const QString& title) {
  page_ = page;
  page_title_ = title;
  show_title();
}

void Watchkeeper::readings_placed(const nmea::Readings& readings, const PageUpdate& update,
                                  const nmea::UnitChoice& units) {
  if (readings.empty()) return;
  if (aids_) light_.blink();
  rate_.sentence();
  const watch::Clock::time_point now = clock_();
  const bool page_had_no_fix = no_fix_on(page_);
  for (int i = 0; i < update.write_count; ++i) {
    const ReadoutWrite& w = update.writes[i];
    BoxWatch& watch = boxes_[index(w.page, w.box)];
    watch.age.renewed(now);
    watch.no_fix = w.no_fix;
    judge_dim(watch, now);
  }
  for (const nmea::Reading& r : readings) {
    if (r.quantity != nmea::Quantity::depth) continue;
    if (r.value && units.depth == nmea::DepthUnit::as_sent) as_sent_unit_ = r.unit;
    alarm_.depth(watch::depth_metres(r));
  }
  alarm_stepped();
  if (no_fix_on(page_) != page_had_no_fix) show_title();
}

void Watchkeeper::tick(const std::array<bool, 5>& blanked) {
  const watch::Clock::time_point now = clock_();
  const bool page_had_no_fix = no_fix_on(page_);
  for (int page = 1; page <= 4; ++page) {
    for (Box box : {Box::upper, Box::lower}) {
      BoxWatch& watch = boxes_[index(page, box)];
      // A blank page has no value left to distrust.
      if (blanked[static_cast<std::size_t>(page)]) {
        watch.age.forget();
        watch.no_fix = false;
      }
      judge_dim(watch, now);
    }
  }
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
  const watch::Clock::time_point now = clock_();
  for (BoxWatch& watch : boxes_) {
    if (watch.box) judge_dim(watch, now);
  }
  show_title();
}

void Watchkeeper::set_alarm(const AlarmSetting& alarm) {
  if (alarm.armed) {
    alarm_.arm(alarm.limit_metres);
  } else {
    alarm_.disarm();
  }
  alarm_stepped();
}

void Watchkeeper::silence() {
  alarm_.silence();
  alarm_stepped();
}

bool Watchkeeper::no_fix_on(int page) const {
  return aids_ &&
         (boxes_[index(page, Box::upper)].no_fix || boxes_[index(page, Box::lower)].no_fix);
}

nmea::Unit Watchkeeper::depth_unit_shown(const nmea::UnitChoice& units) const {
  return units.depth == nmea::DepthUnit::as_sent ? as_sent_unit_ : nmea::depth_unit(units.depth);
}

void Watchkeeper::judge_dim(BoxWatch& watch, watch::Clock::time_point now) {
  const bool dimmed = aids_ && (watch.no_fix || watch.age.stale(now));
  if (dimmed == watch.dimmed) return;
  watch.dimmed = dimmed;
  paint_dim(watch);
}

void Watchkeeper::paint_dim(const BoxWatch& watch) {
  set_text_colour(*watch.box, QPalette::Text, watch.dimmed ? &face_palette().dimmed_text : nullptr);
}

void Watchkeeper::restyle() {
  for (int page = 1; page <= 4; ++page) {
    for (Box box : {Box::upper, Box::lower}) {
      const BoxWatch& watch = boxes_[index(page, box)];
      if (watch.dimmed) paint_dim(watch);
    }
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
  if (!tone_ && sounding) tone_ = make_tone_();
  if (tone_) tone_->set_sounding(sounding);
  emit sounding_changed(sounding);
}

void Watchkeeper::flash() {
  band_lit_ = !band_lit_;
  set_text_colour(title_, QPalette::WindowText, band_lit_ ? &face_palette().alarm_text : nullptr);
  emit band_changed();
}

void Watchkeeper::show_title() {
  QString text;
  switch (alarm_.alarm()) {
    case watch::Alarm::shallow:
      text = QStringLiteral("SHALLOW ") + boxes_[index(1, Box::upper)].box->text();
      break;
    case watch::Alarm::depth_lost:
      text = QStringLiteral("DEPTH LOST");
      break;
    case watch::Alarm::none:
      text = no_fix_on(page_) ? page_title_ + QStringLiteral(" \u2013 no fix") : page_title_;
      break;
  }
  if (title_.text() != text) title_.setText(text);
}

}  // namespace pelorix
