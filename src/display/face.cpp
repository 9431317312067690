// Page frames, buttons and instruments where the face has always had them; a layout of other
// sizes fills the same field and the same column of buttons.
#include "display/face.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <algorithm>

#include "display/instrument_face.h"
#include "display/night_mode.h"
#include "display/page_button.h"

namespace pelorix {

namespace {

// Layout in pixels at 96 DPI; Qt scales it on high-DPI screens.
constexpr QRect title_rect(32, 29, 233, 17);
constexpr QRect frame_rect(32, 48, 225, 179);
constexpr QRect first_button_rect(288, 32, 65, 25);
constexpr int button_step = 56;  // four buttons, as the face always had them
constexpr int button_column_end = 225;
// The column holds this many buttons; with more pages its last one is More, which lists them all.
constexpr int row_capacity = 7;
// Pages reached with Alt and their number.
constexpr int numbered_pages = 9;

QString name(const char* kind, int page) {
  return QStringLiteral("%1_%2").arg(QLatin1String(kind)).arg(page);
}

// Four buttons stand 56 pixels apart; more share the column evenly.
int button_top(int place, int places) {
  if (places <= 4) return first_button_rect.top() + place * button_step;
  const int room = button_column_end - first_button_rect.height() - first_button_rect.top();
  return first_button_rect.top() + place * room / (places - 1);
}

}  // namespace

// One instrument has the whole field. Two are the two read-outs one above the other, 91 pixels
// apart as they have always been; more stand in two columns, in reading order.
QRect slot_rect(int places, int slot) {
  if (places == 1) return QRect(QPoint(0, 0), frame_rect.size());
  if (places == 2) return QRect(0, slot * 91, frame_rect.width(), 91);
  const int rows = (places + 1) / 2;
  const int width = frame_rect.width() / 2, height = frame_rect.height() / rows;
  return QRect((slot % 2) * width, (slot / 2) * height, width, height);
}

Face::Face(QWidget& window, Layout layout)
    : window_(window), layout_(std::move(layout)), title_(new QLabel(&window)) {
  title_->setObjectName(QStringLiteral("Title"));
  title_->setGeometry(title_rect);
  title_->setAlignment(Qt::AlignCenter);
  title_->setFont(caption_font());
  build();
}

Face::~Face() = default;

void Face::rebuild(Layout layout) {
  clear();
  layout_ = std::move(layout);
  build();
  for (const Page& page : pages_) page.frame->hide();
  for (QPushButton* button : row_) button->show();
}

// Each page's frame, its instruments and then its button, in the order the face has always made
// them (the order assistive tools list them in).
void Face::build() {
  const int pages = static_cast<int>(layout_.size());
  const bool more = pages > row_capacity;
  const int places = more ? row_capacity : pages;
  const int own_buttons = more ? places - 1 : pages;
  for (int page = 1; page <= pages; ++page) {
    make_page(page);
    if (page <= own_buttons) make_page_button(page, places);
  }
  if (more) make_more_button(places);
  make_page_keys();
  apply_palette();
}

void Face::clear() {
  for (QAction* key : keys_) delete key;
  keys_.clear();
  for (QPushButton* button : row_) delete button;
  row_.clear();
  delete more_;
  more_ = nullptr;
  for (auto& instruments : by_quantity_) instruments.clear();
  for (Page& page : pages_) {
    page.instruments.clear();
    delete page.frame;
  }
  pages_.clear();
  page_ = 0;
}

void Face::make_page(int page) {
  const PageLayout& this_page = layout_[index(page)];
  Page& made = pages_.emplace_back();
  made.frame = new QWidget(&window_);
  made.frame->setObjectName(name("Frame1", page));
  made.frame->setGeometry(frame_rect);
  made.frame->setAutoFillBackground(true);
  const int places = static_cast<int>(this_page.instruments.size());
  for (int slot = 0; slot < places; ++slot) {
    if (!this_page.instruments[slot]) continue;
    auto instrument = make_instrument(*this_page.instruments[slot], *made.frame,
                                      {page, slot, slot_rect(places, slot)});
    if (!instrument) continue;
    by_quantity_[static_cast<std::size_t>(instrument->quantity())].push_back(instrument.get());
    made.instruments.push_back(std::move(instrument));
  }
}

QPushButton* Face::make_button(const QString& caption, const QString& hint, int place, int places) {
  auto* button = new PageButton(caption, hint, &window_);
  button->setGeometry(
      first_button_rect.translated(0, button_top(place, places) - first_button_rect.top()));
  button->setFont(caption_font());
  button->setFocusPolicy(Qt::StrongFocus);
  row_.push_back(button);
  return button;
}

void Face::make_page_button(int page, int places) {
  const PageLayout& this_page = layout_[index(page)];
  QPushButton* button = make_button(QString::fromStdString(this_page.button),
                                    QString::fromStdString(this_page.hint), page - 1, places);
  button->setObjectName(name("Command1", page));
  connect(button, &QPushButton::clicked, this, [this, page] { emit page_chosen(page); });
  pages_[index(page)].button = button;
}

// The last place in a full column: More, with a menu of every page.
void Face::make_more_button(int places) {
  QPushButton* button =
      make_button(QStringLiteral("More\u2026"), QStringLiteral("All %1 pages").arg(page_count()),
                  places - 1, places);
  button->setObjectName(QStringLiteral("MorePages"));
  more_ = new QMenu(&window_);
  more_->setObjectName(QStringLiteral("MorePagesMenu"));
  for (int page = 1; page <= page_count(); ++page) {
    QAction* entry = more_->addAction(QString::fromStdString(layout_[index(page)].button));
    entry->setObjectName(name("MorePage", page));
    connect(entry, &QAction::triggered, this, [this, page] { emit page_chosen(page); });
  }
  button->setMenu(more_);
}

// Alt and a page's number, 1 to 9, wherever the focus is in the window, full screen too.
void Face::make_page_keys() {
  for (int page = 1; page <= std::min(page_count(), numbered_pages); ++page) {
    auto* key = new QAction(&window_);
    key->setObjectName(name("PageKey", page));
    key->setShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(Qt::Key_0 + page)));
    key->setShortcutContext(Qt::WindowShortcut);
    connect(key, &QAction::triggered, this, [this, page] { emit page_chosen(page); });
    window_.addAction(key);
    keys_.push_back(key);
  }
}

void Face::name_last_page() {
  title_->setText(QString::fromStdString(page_layout(page_count()).title));
}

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
  }
  for (QPushButton* button : row_) button->update();
}

}  // namespace pelorix
