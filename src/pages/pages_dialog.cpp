// The editor works on the pages' words, as the settings file keeps them: a name this Pelorix does
// not know stays as it is unless the user picks another instrument for its place.
#include "pages/pages_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "layout/catalogue.h"

namespace pelorix {

namespace {

// Passes the view's size to Qt, so the text needs no terminating null and may hold any UTF-8
// bytes.
QString text_of(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Not an auto-default button, so giving it focus with Tab does not make it the button that Enter
// presses.
QPushButton* button(const QString& caption, const char* name, QWidget* parent) {
  auto* made = new QPushButton(caption, parent);
  made->setObjectName(QLatin1String(name));
  made->setAutoDefault(false);
  return made;
}

// A subject's heading in an instrument list: shown, but neither chosen nor stepped onto.
void add_heading(QComboBox& box, const QString& heading) {
  box.addItem(heading);
  // This relies on the combo box keeping its own QStandardItemModel. The item at count() - 1 is
  // the heading just added; with no flags it can be neither selected nor enabled.
  auto* model = qobject_cast<QStandardItemModel*>(box.model());
  QStandardItem* item = model->item(box.count() - 1);
  item->setFlags(Qt::NoItemFlags);
  QFont font = item->font();
  font.setBold(true);
  item->setFont(font);
}

}  // namespace

// An empty `pages` starts the editor from the default layout's words. It does not start with no
// pages, so the editor always has at least one page.
PagesDialog::PagesDialog(const LayoutWords& pages, QWidget* parent)
    : QDialog(parent),
      pages_(pages.empty() ? words_of(default_layout()) : pages),
      list_(new QListWidget(this)),
      title_(new QLineEdit(this)),
      slot_count_(new QComboBox(this)),
      add_(button(QStringLiteral("&Add page"), "AddPage", this)),
      remove_(button(QStringLiteral("Re&move page"), "RemovePage", this)),
      up_(button(QStringLiteral("Move &up"), "MovePageUp", this)),
      down_(button(QStringLiteral("Move do&wn"), "MovePageDown", this)) {
  setObjectName(QStringLiteral("PagesDialog"));
  setWindowTitle(QStringLiteral("Pages \u2013 Pelorix"));
  list_->setObjectName(QStringLiteral("PageList"));
  title_->setObjectName(QStringLiteral("PageTitle"));
  slot_count_->setObjectName(QStringLiteral("PlaceCount"));
  // Each entry's data is its place count; show_page finds the entry by this data, not by its
  // position.
  for (int count : slot_counts) slot_count_->addItem(QString::number(count), count);

  auto* form = new QFormLayout;
  auto* title_label = new QLabel(QStringLiteral("&Title:"), this);
  title_label->setBuddy(title_);
  form->addRow(title_label, title_);
  auto* count_label = new QLabel(QStringLiteral("&Instruments:"), this);
  count_label->setBuddy(slot_count_);
  form->addRow(count_label, slot_count_);
  auto* grid = new QGridLayout;
  // The places form two columns, label then box. Example: slot 3 sits in row 3 / 2 = 1, with its
  // label in column (3 % 2) * 2 = 2 and its box in column 3.
  for (int slot = 0; slot < most_slots; ++slot) {
    auto* box = new QComboBox(this);
    box->setObjectName(QStringLiteral("Place%1").arg(slot + 1));
    box->setAccessibleName(QStringLiteral("Place %1").arg(slot + 1));
    auto* label = new QLabel(QStringLiteral("&%1").arg(slot + 1), this);
    label->setBuddy(box);
    grid->addWidget(label, slot / 2, (slot % 2) * 2);
    grid->addWidget(box, slot / 2, (slot % 2) * 2 + 1);
    slots_[static_cast<std::size_t>(slot)] = box;
    // activated fires only on a user's choice, not on setCurrentIndex. Filling the boxes therefore
    // never writes back into the pages.
    connect(box, &QComboBox::activated, this,
            [this, slot](int index) { set_instrument(slot, index); });
  }
  form->addRow(grid);

  auto* page_buttons = new QVBoxLayout;
  for (QPushButton* b : {add_, remove_, up_, down_}) page_buttons->addWidget(b);
  // Each shortcut takes its button's Alt letter ("&Add page" gives Alt+A), in editing_buttons'
  // order. hold_access_keys relies on this order.
  for (std::size_t i = 0; i < held_keys_.size(); ++i) {
    held_keys_[i] = new QShortcut(QKeySequence::mnemonic(editing_buttons()[i]->text()), this);
    held_keys_[i]->setEnabled(false);
  }
  page_buttons->addStretch();
  auto* restore = button(QStringLiteral("&Restore default"), "RestoreDefault", this);
  page_buttons->addWidget(restore);
  auto* pages_label = new QLabel(QStringLiteral("&Pages:"), this);
  pages_label->setBuddy(list_);
  auto* list_column = new QVBoxLayout;
  list_column->addWidget(pages_label);
  list_column->addWidget(list_);
  auto* columns = new QHBoxLayout;
  columns->addLayout(list_column);
  columns->addLayout(page_buttons);
  columns->addLayout(form, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setObjectName(QStringLiteral("PagesButtons"));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns);
  layout->addWidget(buttons);

  // Connected after every control is built and filled. Nothing reacts until show_pages(0) fills
  // the dialog.
  connect(list_, &QListWidget::currentRowChanged, this, [this] { show_page(); });
  connect(title_, &QLineEdit::textEdited, this, &PagesDialog::set_title);
  connect(slot_count_, &QComboBox::activated, this, &PagesDialog::set_slot_count);
  connect(add_, &QPushButton::clicked, this, &PagesDialog::add_page);
  connect(remove_, &QPushButton::clicked, this, &PagesDialog::remove_page);
  connect(up_, &QPushButton::clicked, this, [this] { move_page(-1); });
  connect(down_, &QPushButton::clicked, this, [this] { move_page(1); });
  connect(restore, &QPushButton::clicked, this, &PagesDialog::restore_default);
  connect(buttons, &QDialogButtonBox::accepted, this, &PagesDialog::done_editing);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  show_pages(0);
}

// Null while the list has no current row, for example during its clear. Every editing slot checks
// for this.
PageWords* PagesDialog::current() {
  const int row = list_->currentRow();
  if (row < 0 || row >= static_cast<int>(pages_.size())) return nullptr;
  return &pages_[static_cast<std::size_t>(row)];
}

// The list's signals during clear and addItem reach show_page with no row. show_page is called
// again at the end because setCurrentRow emits nothing when the row is already current.
void PagesDialog::show_pages(int selected) {
  showing_ = true;
  list_->clear();
  for (const PageWords& page : pages_) list_->addItem(QString::fromStdString(page.title));
  showing_ = false;
  list_->setCurrentRow(selected);
  show_page();
}

void PagesDialog::show_page() {
  const PageWords* page = current();
  showing_ = true;
  // With one page, Remove is disabled; at most_pages, Add is disabled. The held keys follow these
  // states at once.
  const int pages = static_cast<int>(pages_.size());
  remove_->setEnabled(pages > 1);
  add_->setEnabled(pages < most_pages);
  up_->setEnabled(list_->currentRow() > 0);
  down_->setEnabled(list_->currentRow() < pages - 1);
  hold_access_keys();
  const int places = page ? slots_for(static_cast<int>(page->instruments.size())) : 0;
  title_->setText(page ? QString::fromStdString(page->title) : QString());
  // When `places` is not among the count entries' data, findData gives -1 and the box shows no
  // count.
  slot_count_->setCurrentIndex(slot_count_->findData(places));
  for (int slot = 0; slot < most_slots; ++slot) {
    QComboBox& box = *slots_[static_cast<std::size_t>(slot)];
    const bool used = slot < places;
    box.setEnabled(used);
    const std::size_t at = static_cast<std::size_t>(slot);
    // The `used` test comes first, so a null page is never read: with no page, `places` is 0 and
    // every slot is unused. Unused slots show the empty entry and stay disabled.
    fill_instruments(box, used && at < page->instruments.size() ? page->instruments[at] : "");
  }
  showing_ = false;
}

// Qt drops a disabled button's Alt letter, and the key then reaches the focused control: Alt+A at
// the last page the dialog can hold would type "a" into the title. A shortcut of its own keeps the
// letter doing nothing while the button cannot be pressed; never both at once, or the letter would
// be ambiguous.
void PagesDialog::hold_access_keys() {
  // A shortcut is on exactly while its button is off, so one letter never has two owners.
  for (std::size_t i = 0; i < held_keys_.size(); ++i) {
    held_keys_[i]->setEnabled(!editing_buttons()[i]->isEnabled());
  }
}

// The catalogue under its subjects' headings, the empty place first; an unknown name of the file
// keeps its own entry, so that showing the page does not drop it.
void PagesDialog::fill_instruments(QComboBox& box, const std::string& chosen) {
  box.clear();
  // The empty place has an empty name as its data, so an empty `chosen` finds this entry first.
  box.addItem(QStringLiteral("(empty)"), QString());
  std::optional<Subject> heading;
  for (const CatalogueEntry& entry : catalogue()) {
    // `heading` starts empty, so the first entry always gets a heading. A subject that comes back
    // after another gets a second heading.
    if (entry.subject != heading) {
      heading = entry.subject;
      add_heading(box, text_of(subject_titles[static_cast<std::size_t>(entry.subject)]));
    }
    box.addItem(QString::fromStdString(entry.title), QString::fromStdString(entry.name));
  }
  const QString name = QString::fromStdString(chosen);
  int index = box.findData(name);
  if (index < 0) {
    // The unknown name keeps itself as data, so an unchanged box leaves the name in the page as it
    // was.
    box.addItem(QStringLiteral("Unknown: %1").arg(name), name);
    index = box.count() - 1;
  }
  box.setCurrentIndex(index);
}

void PagesDialog::set_title(const QString& title) {
  PageWords* page = current();
  if (!page || showing_) return;
  page->title = title.toStdString();
  // Renames the list item in place rather than through show_pages, which would reset the title and
  // its cursor.
  list_->currentItem()->setText(title);
}

void PagesDialog::set_slot_count(int index) {
  PageWords* page = current();
  if (!page || showing_) return;
  // Shrinking drops the last places' instruments: from 4 to 2, places 3 and 4 are lost. Growing
  // adds empty places. show_page then enables the new number of boxes.
  page->instruments.resize(static_cast<std::size_t>(slot_count_->itemData(index).toInt()));
  show_page();
}

void PagesDialog::set_instrument(int slot, int index) {
  PageWords* page = current();
  if (!page || showing_) return;
  const std::size_t at = static_cast<std::size_t>(slot);
  // A page whose stored list is shorter than its shown places grows to hold the chosen slot.
  if (at >= page->instruments.size()) page->instruments.resize(at + 1);
  page->instruments[at] = slots_[at]->itemData(index).toString().toStdString();
}

void PagesDialog::add_page() {
  if (static_cast<int>(pages_.size()) >= most_pages) return;
  // Inserts after the current row; with no row (-1) the new page becomes the first.
  const int at = list_->currentRow() + 1;
  pages_.insert(pages_.begin() + at,
                PageWords{"Page " + std::to_string(pages_.size() + 1), {"", ""}});
  show_pages(at);
  title_->setFocus();
  title_->selectAll();
}

void PagesDialog::remove_page() {
  const int row = list_->currentRow();
  if (pages_.size() <= 1 || row < 0) return;
  pages_.erase(pages_.begin() + row);
  // Keeps the same row selected, or the new last one: removing row 2 of 3 selects row 1.
  show_pages(std::min(row, static_cast<int>(pages_.size()) - 1));
}

void PagesDialog::move_page(int step) {
  const int row = list_->currentRow();
  const int to = row + step;
  if (row < 0 || to < 0 || to >= static_cast<int>(pages_.size())) return;
  std::swap(pages_[static_cast<std::size_t>(row)], pages_[static_cast<std::size_t>(to)]);
  show_pages(to);
}

void PagesDialog::restore_default() {
  pages_ = words_of(default_layout());
  show_pages(0);
}

void PagesDialog::done_editing() {
  // Pages equal to the default are sent as none, so the settings keep no pages and the default
  // applies.
  emit chosen(pages_ == words_of(default_layout()) ? LayoutWords{} : pages_);
  accept();
}

}  // namespace pelorix
