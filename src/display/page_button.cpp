// Painting the page buttons by hand costs less memory than a style sheet, which loads a whole
// style engine for four buttons.
#include "page_button.h"

#include <QPainter>
#include <QStyle>

namespace pelorix {

void PageButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect frame = rect().adjusted(0, 0, -1, -1);
  painter.fillRect(rect(), isDown() ? QColor(216, 216, 216) : QColor(Qt::white));
  painter.setPen(QColor(160, 160, 160));
  painter.drawRect(frame);
  if (hasFocus()) {
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(frame.adjusted(2, 2, -2, -2));
  }
  painter.setPen(Qt::black);
  painter.setFont(font());
  // The access letter is underlined, as the platform shows mnemonics.
  style()->drawItemText(&painter, rect(), Qt::AlignCenter | Qt::TextShowMnemonic, palette(),
                        isEnabled(), text(), QPalette::ButtonText);
}

}  // namespace pelorix
