// The read-out instrument and the table of instrument kinds.
#include "display/instrument.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPalette>
#include <cmath>

#include "display/drawn_instruments.h"
#include "display/instrument_face.h"
#include "display/night_mode.h"
#include "display/readout_box.h"
#include "nmea/format.h"

namespace pelorix {

namespace {

// Layout in pixels at 96 DPI, in a slot of today's size (225 x 91): the value box and below it
// the caption. The box and its gap to the slot's top grow and shrink with the slot's height; the
// caption keeps its size, so that it stays readable in a small slot.
constexpr int todays_slot_height = 91;
constexpr int side = 8;
constexpr int box_top = 16;
constexpr int box_height = 45;
constexpr int caption_top = 64;
constexpr int caption_height = 17;

int scaled(int pixels, double factor) {
  return static_cast<int>(std::lround(pixels * factor));
}

QString name(const char* kind, int slot, int page) {
  return QStringLiteral("%1%2_%3").arg(QLatin1String(kind)).arg(slot + 1).arg(page);
}

using Maker = std::unique_ptr<Instrument> (*)(const InstrumentChoice&, QWidget&, const SlotPlace&);

struct Kind {
  InstrumentKind kind;
  Maker make;
};

constexpr Kind kinds[] = {
    {InstrumentKind::readout,
     [](const InstrumentChoice& choice, QWidget& frame,
        const SlotPlace& place) -> std::unique_ptr<Instrument> {
       return std::make_unique<ReadoutInstrument>(choice, frame, place);
     }},
    {InstrumentKind::dial,
     [](const InstrumentChoice& choice, QWidget& frame,
        const SlotPlace& place) -> std::unique_ptr<Instrument> {
       return std::make_unique<DialInstrument>(choice, frame, place);
     }},
    {InstrumentKind::graph,
     [](const InstrumentChoice& choice, QWidget& frame,
        const SlotPlace& place) -> std::unique_ptr<Instrument> {
       return std::make_unique<GraphInstrument>(choice, frame, place);
     }},
};

// A caption in a smaller size where it would not fit its place in the face's size (a long caption
// in a narrow slot), down to the smallest that still reads; a caption longer than that ends in
// "…" and is whole in the hover hint. Full screen scales it as it scales the rest.
void fit_caption(QLabel& label, const QString& caption, int width) {
  QFont font = caption_font();
  constexpr int smallest_pixels = 9;
  const auto too_wide = [&] { return QFontMetrics(font).horizontalAdvance(caption) > width - 2; };
  while (font.pixelSize() > smallest_pixels && too_wide()) font.setPixelSize(font.pixelSize() - 1);
  label.setFont(font);
  if (!too_wide()) {
    label.setText(caption);
    return;
  }
  label.setText(QFontMetrics(font).elidedText(caption, Qt::ElideRight, width - 2));
  label.setToolTip(caption);
}

}  // namespace

QString placeholder_text() {
  return QString::fromUtf8(nmea::placeholder.data(), nmea::placeholder.size());
}

ReadoutInstrument::ReadoutInstrument(const InstrumentChoice& choice, QWidget& frame,
                                     const SlotPlace& place)
    : Instrument(choice.quantity),
      box_(new ReadoutBox(placeholder_text(), &frame)),
      caption_(new QLabel(&frame)) {
  const QString caption = QString::fromStdString(caption_of(choice));
  const QRect& slot = place.rect;
  const double size = double(slot.height()) / todays_slot_height;
  const int width = slot.width() - 2 * side;
  box_->setObjectName(name("Text", place.slot, place.page));
  box_->setGeometry(slot.left() + side, slot.top() + scaled(box_top, size), width,
                    scaled(box_height, size));
  // Sized once its place is known: a fit against a box not yet placed would shrink its font.
  if (size != 1) box_->set_size(size);
  box_->setAccessibleName(caption);
  caption_->setObjectName(name("Label", place.slot, place.page));
  caption_->setGeometry(slot.left() + side, slot.top() + scaled(caption_top, size), width,
                        caption_height);
  caption_->setAlignment(Qt::AlignCenter);
  fit_caption(*caption_, caption, width);
}

void ReadoutInstrument::show(const QString& text) {
  if (box_->text() == text) return;  // an unchanged read-out costs no repaint
  box_->setText(text);
  box_->setCursorPosition(0);
}

QString ReadoutInstrument::text() const {
  return box_->text();
}

void ReadoutInstrument::set_dimmed(bool dimmed) {
  if (!dimmed) {
    box_->setPalette(QPalette());  // back to the window's own colours, whatever the mode
    return;
  }
  QPalette palette;
  palette.setColor(QPalette::Text, face_palette().dimmed_text);
  box_->setPalette(palette);
}

std::unique_ptr<Instrument> make_instrument(const InstrumentChoice& choice, QWidget& frame,
                                            const SlotPlace& place) {
  for (const Kind& kind : kinds) {
    if (kind.kind == choice.kind) return kind.make(choice, frame, place);
  }
  return nullptr;
}

}  // namespace pelorix
