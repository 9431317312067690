// A value box: one large read-out that always shows its whole text and takes no selection.
#pragma once

#include <QLineEdit>

#include "display/face_scale.h"

namespace pelorix {

// Drawn in the face's read-out font. Where that font is missing, the one the system puts in its
// place may be wider: then the box draws a text that would not fit in a smaller size of the same
// font, just small enough to fit, and returns to the face's size as soon as a text fits again.
// The user cannot select, focus or edit the text; the box stays a line edit so that assistive
// tools read it as a text value.
class ReadoutBox : public QLineEdit, public Scalable {
  Q_OBJECT

 public:
  ReadoutBox(const QString& text, QWidget* parent);

  // The face's read-out font grows with the face; a text still too wide shrinks as before.
  void set_scale(double scale) override;
  // A box taller or lower than today's by `size` (1: today's) has its font in proportion.
  void set_size(double size);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void fit_font();
  bool fits(const QFont& font) const;
  QRect text_rect() const;

  QFont face_font_;
  double size_ = 1;
};

}  // namespace pelorix
