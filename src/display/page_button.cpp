// Painting the page buttons by hand costs less memory than a style sheet, which loads a whole
// style engine for four buttons.
#include "display/page_button.h"

#include "display/instrument_face.h"
#include "display/night_mode.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace pelorix {

namespace {

// Between the button's edge and its caption: the frame, the focus frame 2 pixels inside it, and
// a pixel of air.
constexpr int caption_margin = 4;

}  // namespace

PageButton::PageButton(const QString& caption, const QString& hint, QWidget* parent)
    : QPushButton(caption, parent), hint_(hint) {
  setToolTip(hint_);
}

int PageButton::room_for_caption() const {
  return width() - 2 * caption_margin;
}

QString PageButton::shown_caption() const {
  return QFontMetrics(font()).elidedText(text(), Qt::ElideRight, room_for_caption(),
                                         Qt::TextShowMnemonic);
}

// A cut caption is read whole where the button has room for text of any length: the tooltip (a
// page of the user's own has its title as its hint) and the description assistive tools read.
void PageButton::describe_cut_caption() {
  const bool cut = shown_caption() != text();
  QString whole = text();
  whole.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'));
  whole.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  setAccessibleDescription(cut ? whole : QString());
  setToolTip(cut && !hint_.contains(whole) ? whole : hint_);
}

void PageButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  describe_cut_caption();
}

void PageButton::changeEvent(QEvent* event) {
  QPushButton::changeEvent(event);
  if (event->type() == QEvent::FontChange) describe_cut_caption();
}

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
                        isEnabled(), shown_caption(), QPalette::ButtonText);
}

}  // namespace pelorix
