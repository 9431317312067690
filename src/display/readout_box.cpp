// Fitting a read-out's font to its box, and keeping the mouse from selecting read-outs.
#include "display/readout_box.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cmath>

#include "display/instrument_face.h"

namespace pelorix {

namespace {

// A line edit keeps this many pixels free on either side of its text.
constexpr int side_margin = 2;

}  // namespace

ReadoutBox::ReadoutBox(const QString& text, QWidget* parent)
    : QLineEdit(text, parent), face_font_(readout_font()) {
  setReadOnly(true);
  setFrame(false);
  setAlignment(Qt::AlignCenter);
  setFont(face_font_);
  setFocusPolicy(Qt::NoFocus);
  setContextMenuPolicy(Qt::NoContextMenu);
  connect(this, &QLineEdit::textChanged, this, &ReadoutBox::fit_font);
}

QRect ReadoutBox::text_rect() const {
  QStyleOptionFrame option;
  initStyleOption(&option);
  const QRect contents = style()
                             ->subElementRect(QStyle::SE_LineEditContents, &option, this)
                             .marginsRemoved(textMargins());
  return contents.adjusted(side_margin, 0, -side_margin, 0);
}

bool ReadoutBox::fits(const QFont& font) const {
  const QFontMetricsF metrics(font);
  const QRect room = text_rect();
  // The line edit centres a text only while the text and one pixel more fit; a wider text it
  // draws from the left edge and cuts at the right. One more pixel covers its rounding.
  return std::ceil(metrics.horizontalAdvance(text())) + 2 <= room.width() &&
         std::ceil(metrics.height()) <= room.height();
}

void ReadoutBox::fit_font() {
  QFont font = face_font_;
  if (!fits(font)) {
    // Widths grow nearly in proportion to the size, so the search starts just above the
    // proportional guess and steps down; hinting can make a size a pixel wider than its share.
    const int face_size = face_font_.pixelSize();
    const double needed = QFontMetricsF(face_font_).horizontalAdvance(text()) + 2;
    const int guess = static_cast<int>(face_size * text_rect().width() / needed);
    int size = std::clamp(guess + 1, 1, face_size - 1);
    font.setPixelSize(size);
    while (size > 1 && !fits(font)) font.setPixelSize(--size);
  }
  if (font != this->font()) setFont(font);
}

void ReadoutBox::set_scale(double scale) {
  face_font_ = scaled_font(readout_font(), scale * size_);
  fit_font();
}

void ReadoutBox::set_size(double size) {
  size_ = size;
  set_scale(1);
}

void ReadoutBox::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  fit_font();
}

// A read-out is an instrument, not text to copy: the mouse selects nothing in it, so no part of
// a value ever stays highlighted. The events go on to the page underneath.
void ReadoutBox::mousePressEvent(QMouseEvent* event) {
  event->ignore();
}

void ReadoutBox::mouseMoveEvent(QMouseEvent* event) {
  event->ignore();
}

void ReadoutBox::mouseReleaseEvent(QMouseEvent* event) {
  event->ignore();
}

void ReadoutBox::mouseDoubleClickEvent(QMouseEvent* event) {
  event->ignore();
}

}  // namespace pelorix
