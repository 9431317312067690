// Entering and leaving full screen, with the window manager or without one.
#include "display/full_screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace pelorix {

namespace {

// How long a window manager may take to make the window full screen before it does so itself.
constexpr int window_manager_grace_ms = 500;

}  // namespace

FullScreen::FullScreen(QWidget& window, QSize face_size)
    : QObject(&window), window_(window), face_size_(face_size) {}

FullScreen::~FullScreen() = default;

void FullScreen::show(bool full) {
  wanted_ = full;
  if (full) {
    enter();
  } else {
    window_.show();
  }
}

void FullScreen::follow(bool full) {
  wanted_ = full;
  // Before show() the window is not shown: show() shows it as chosen.
  if (!window_.isVisible()) return;
  if (full) {
    enter();
  } else {
    leave();
  }
}

void FullScreen::enter() {
  if (window_.isVisible()) normal_position_ = window_.pos();
  window_.setMinimumSize(0, 0);
  window_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  window_.showFullScreen();
  // An X server without a window manager (a kiosk started by xinit) has nobody to honour the
  // request. Then the window covers its screen itself, once a window manager would have had
  // ample time; racing one with a geometry of our own can leave it half full screen.
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    QTimer::singleShot(window_manager_grace_ms, this, &FullScreen::cover_screen_if_nobody_did);
  }
}

void FullScreen::cover_screen_if_nobody_did() {
  const QRect screen = window_.screen()->geometry();
  if (!wanted_ || window_.geometry() == screen) return;
  covered_screen_ = true;
  window_.setGeometry(screen);
}

void FullScreen::leave() {
  // A window manager puts the window back where it stood; without one, the window does.
  window_.showNormal();
  window_.setFixedSize(face_size_);
  if (std::exchange(covered_screen_, false) && normal_position_) window_.move(*normal_position_);
}

bool FullScreen::fit_to(QSize size) {
  const FaceFit fit = fit_face(face_size_, size);
  if (fit == fit_) return false;
  if (!face_scale_) face_scale_ = std::make_unique<FaceScale>(window_);
  fit_ = fit;
  face_scale_->apply(fit_);
  return true;
}

QRect FullScreen::place(const QRect& design) const {
  return fit_.is_one_to_one() ? design : scaled_rect(design, fit_);
}

void FullScreen::face_rebuilt() {
  if (!face_scale_) return;
  face_scale_->record_new(window_);
  face_scale_->apply(fit_);
}

}  // namespace pelorix
