// The read-out instrument and the table of instrument kinds.
#include "display/instrument.h"

#include <QLabel>
#include <QPalette>

#include "display/drawn_instruments.h"
#include "display/instrument_face.h"
#include "display/night_mode.h"
#include "display/readout_box.h"
#include "nmea/format.h"

namespace pelorix {

namespace {

// Layout in pixels at 96 DPI, on the page's frame; each slot stands this far below the one above.
constexpr QRect first_box_rect(8, 16, 209, 45);
constexpr QRect first_caption_rect(8, 64, 209, 17);
constexpr int slot_step = 91;

QString name(const char* kind, int slot, int page) {
  return QStringLiteral("%1%2_%3").arg(QLatin1String(kind)).arg(slot + 1).arg(page);
}

using Maker = std::unique_ptr<Instrument> (*)(const InstrumentChoice&, QWidget&, int, int);

struct Kind {
  InstrumentKind kind;
  Maker make;
};

constexpr Kind kinds[] = {
    {InstrumentKind::readout,
     [](const InstrumentChoice& choice, QWidget& frame, int page,
        int slot) -> std::unique_ptr<Instrument> {
       return std::make_unique<ReadoutInstrument>(choice, frame, page, slot);
     }},
    {InstrumentKind::dial,
     [](const InstrumentChoice& choice, QWidget& frame, int page,
        int slot) -> std::unique_ptr<Instrument> {
       return std::make_unique<DialInstrument>(choice, frame, page, slot);
     }},
    {InstrumentKind::graph,
     [](const InstrumentChoice& choice, QWidget& frame, int page,
        int slot) -> std::unique_ptr<Instrument> {
       return std::make_unique<GraphInstrument>(choice, frame, page, slot);
     }},
};

}  // namespace

QString placeholder_text() {
  return QString::fromUtf8(nmea::placeholder.data(), nmea::placeholder.size());
}

ReadoutInstrument::ReadoutInstrument(const InstrumentChoice& choice, QWidget& frame, int page,
                                     int slot)
    : Instrument(choice.quantity),
      box_(new ReadoutBox(placeholder_text(), &frame)),
      caption_(new QLabel(&frame)) {
  const QString caption = QString::fromStdString(caption_of(choice));
  box_->setObjectName(name("Text", slot, page));
  box_->setGeometry(first_box_rect.translated(0, slot * slot_step));
  box_->setAccessibleName(caption);
  caption_->setText(caption);
  caption_->setObjectName(name("Label", slot, page));
  caption_->setGeometry(first_caption_rect.translated(0, slot * slot_step));
  caption_->setAlignment(Qt::AlignCenter);
  caption_->setFont(caption_font());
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
                                            int page, int slot) {
  for (const Kind& kind : kinds) {
    if (kind.kind == choice.kind) return kind.make(choice, frame, page, slot);
  }
  return nullptr;
}

}  // namespace pelorix
