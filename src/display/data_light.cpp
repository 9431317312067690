// One single-shot timer per blink, started only when the lamp lights: a stream of sentences
// keeps it lit and flickering, silence leaves no timer running.
#include "display/data_light.h"

#include <QPainter>
#include <cmath>

#include "display/night_mode.h"

namespace pelorix {

DataLight::DataLight(QWidget* parent) : QWidget(parent), dark_again_(new QTimer(this)) {
  setObjectName(QStringLiteral("DataLight"));
  // It paints its own patch of bezel, so that a blink repaints nothing behind it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  dark_again_->setSingleShot(true);
  dark_again_->setInterval(blink_ms);
  connect(dark_again_, &QTimer::timeout, this, [this] {
    if (state_ == State::on) show_state(State::off);
  });
  set_rate(0);
}

void DataLight::blink() {
  if (state_ == State::error) return;
  show_state(State::on);
  if (!dark_again_->isActive()) dark_again_->start();
}

void DataLight::set_error(bool error) {
  if (error) {
    dark_again_->stop();
    show_state(State::error);
  } else if (state_ == State::error) {
    show_state(State::off);
  }
}

void DataLight::set_rate(double sentences_per_second) {
  const long rate = std::lround(sentences_per_second);
  if (rate == shown_rate_) return;
  shown_rate_ = rate;
  setToolTip(QStringLiteral("Data: %1 sentences/s").arg(rate));
}

void DataLight::show_state(State state) {
  if (state == state_) return;
  state_ = state;
  update();
}

void DataLight::paintEvent(QPaintEvent*) {
  const FacePalette& face = face_palette();
  const QColor colours[] = {face.light_off, face.light_on, face.light_error};
  QPainter painter(this);
  painter.fillRect(rect(), face.body);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(face.bevel_dark, 1));
  painter.setBrush(colours[static_cast<int>(state_)]);
  const QRectF lamp = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.drawEllipse(lamp);
  // In error the lamp is a ring, so that it differs from a lit lamp by its shape as well: at
  // night both are red.
  if (state_ == State::error) {
    painter.setBrush(face.light_off);
    const double inset = lamp.width() / 3;
    painter.drawEllipse(lamp.adjusted(inset, inset, -inset, -inset));
  }
}

}  // namespace pelorix
