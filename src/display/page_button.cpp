// Painting the page buttons by hand costs less memory than a style sheet, which loads a whole
// style engine for four buttons.
#include "display/page_button.h"

#include "display/instrument_face.h"
#include "display/night_mode.h"

#include <QPainter>
#include <QStyle>

namespace pelorix {

void PageButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect frame = rect().adjusted(0, 0, -1, -1);
  const FacePalette& colours = face_palette();
  painter.fillRect(rect(), isDown() ? colours.button_down : colours.button);
  painter.setPen(colours.button_frame);
  painter.drawRect(frame);
  if (hasFocus()) {
    painter.setPen(QPen(colours.text, 1, Qt::DotLine));
    painter.drawRect(frame.adjusted(2, 2, -2, -2));
  }
  painter.setPen(colours.text);
  painter.setFont(font());
  // The access letter is underlined, as the platform shows mnemonics.
  style()->drawItemText(&painter, rect(), Qt::AlignCenter | Qt::TextShowMnemonic, palette(),
                        isEnabled(), text(), QPalette::ButtonText);
}

}  // namespace pelorix
