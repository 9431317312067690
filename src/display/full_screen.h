// Full screen for the window: asked of the window manager, and done by the window itself where
// none answers; the face then drawn as large as the window holds.
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <memory>
#include <optional>

#include "display/face_scale.h"

class QWidget;

namespace pelorix {

class FullScreen : public QObject {
 public:
  // `window` is laid out at 1:1 in `face_size`, which it keeps while not full screen.
  FullScreen(QWidget& window, QSize face_size);
  ~FullScreen() override;

  // Shows the window for the first time, full screen or at its own size.
  void show(bool full);
  // Goes into or out of full screen; a window not shown yet waits for show().
  void follow(bool full);

  // The window took `size`: the face is fitted to it. True when the fit changed.
  bool fit_to(QSize size);
  const FaceFit& fit() const { return fit_; }
  // The face was built anew (other pages): its new widgets take the present scale.
  void face_rebuilt();
  // Where a rectangle of the face's 1:1 design stands in the window now.
  QRect place(const QRect& design) const;

 private:
  void enter();
  void leave();
  void cover_screen_if_nobody_did();

  QWidget& window_;
  QSize face_size_;
  bool wanted_ = false;
  FaceFit fit_;
  std::unique_ptr<FaceScale> face_scale_;  // made when the face first leaves 1:1
  std::optional<QPoint> normal_position_;  // where the window stood before full screen
  bool covered_screen_ = false;            // full screen without a window manager
};

}  // namespace pelorix
