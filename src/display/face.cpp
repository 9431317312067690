// Page frames, buttons and instruments where the face has always had them.
#include "display/face.h"

#include <QLabel>
#include <QPushButton>

#include "display/instrument_face.h"
#include "display/night_mode.h"
#include "display/page_button.h"

namespace pelorix {

namespace {

// Layout in pixels at 96 DPI; Qt scales it on high-DPI screens.
constexpr QRect title_rect(32, 29, 233, 17);
constexpr QRect frame_rect(32, 48, 225, 179);
constexpr QRect first_button_rect(288, 32, 65, 25);
constexpr int button_step = 56;

QString name(const char* kind, int page) {
  return QStringLiteral("%1_%2").arg(QLatin1String(kind)).arg(page);
}

}  // namespace

Face::Face(QWidget& window, Layout layout)
    : layout_(std::move(layout)), title_(new QLabel(&window)) {
  title_->setObjectName(QStringLiteral("Title"));
  title_->setGeometry(title_rect);
  title_->setAlignment(Qt::AlignCenter);
  title_->setFont(caption_font());
  for (int page = 1; page <= static_cast<int>(layout_.size()); ++page) {
    const PageLayout& this_page = layout_[index(page)];
    Page& made = pages_.emplace_back();
    made.frame = new QWidget(&window);
    made.frame->setObjectName(name("Frame1", page));
    made.frame->setGeometry(frame_rect);
    made.frame->setAutoFillBackground(true);
    for (int slot = 0; slot < static_cast<int>(this_page.instruments.size()); ++slot) {
      auto instrument = make_instrument(this_page.instruments[slot], *made.frame, page, slot);
      by_quantity_[static_cast<std::size_t>(instrument->quantity())].push_back(instrument.get());
      made.instruments.push_back(std::move(instrument));
    }
    made.button = new PageButton(QString::fromStdString(this_page.button), &window);
    made.button->setObjectName(name("Command1", page));
    made.button->setGeometry(first_button_rect.translated(0, (page - 1) * button_step));
    made.button->setToolTip(QString::fromStdString(this_page.hint));
    made.button->setFont(caption_font());
    made.button->setFocusPolicy(Qt::StrongFocus);
  }
  apply_palette();
}

Face::~Face() = default;

void Face::turn_to(int page) {
  if (page == page_) return;
  frame(page).show();
  for (int other = 1; other <= page_count(); ++other) {
    if (other != page) frame(other).hide();
  }
  page_ = page;
}

void Face::show(nmea::Quantity quantity, const QString& text) {
  for (Instrument* instrument : instruments(quantity)) instrument->show(text);
}

void Face::follow(const InstrumentFeed& feed, model::QuantitySet changed) {
  for (const Page& page : pages_) {
    for (const auto& instrument : page.instruments) {
      bool drawn = false;
      changed.for_each([&](nmea::Quantity q) { drawn = drawn || instrument->draws().contains(q); });
      if (drawn) instrument->follow(feed);
    }
  }
}

std::vector<nmea::Quantity> Face::quantities_on(int page) const {
  std::vector<nmea::Quantity> quantities;
  for (const auto& instrument : pages_[index(page)].instruments) {
    quantities.push_back(instrument->quantity());
  }
  return quantities;
}

void Face::apply_palette() {
  const FacePalette& face = face_palette();
  for (const Page& page : pages_) {
    QPalette palette = page.frame->palette();
    palette.setColor(QPalette::Window, face.field);
    page.frame->setPalette(palette);
    page.button->update();
  }
}

}  // namespace pelorix
