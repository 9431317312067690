// The list of sources beside the port: plain widgets, the order is the list's order.
#include "dialog/more_sources.h"

#include <QListWidget>
#include <QPushButton>

namespace pelorix {

namespace {

// A port number shows as the dialog's list names ports.
QString shown(const QString& entry) {
  bool number = false;
  entry.toInt(&number);
  return number ? QStringLiteral("COM%1").arg(entry) : entry;
}

// Makes a push button child of `parent` with its object name and a fixed place, for the
// constructor's initialiser list.
QPushButton* button(const QString& text, const char* name, const QRect& place, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QLatin1String(name));
  b->setGeometry(place);
  return b;
}

}  // namespace

MoreSources::MoreSources(const QStringList& sources, QWidget* parent)
    : QWidget(parent),
      SourceList(new QListWidget(this)),
      AddButton(button(QStringLiteral("&Add"), "AddButton", {144, 0, 81, 25}, this)),
      RemoveButton(button(QStringLiteral("&Remove"), "RemoveButton", {144, 28, 81, 25}, this)),
      UpButton(button(QStringLiteral("&Up"), "UpButton", {144, 56, 39, 25}, this)),
      DownButton(button(QStringLiteral("&Down"), "DownButton", {186, 56, 39, 25}, this)) {
  setObjectName(QStringLiteral("MoreSources"));
  SourceList->setObjectName(QStringLiteral("SourceList"));
  SourceList->setGeometry(16, 0, 105, 100);
  SourceList->setAccessibleName(QStringLiteral("Sources beside the port"));
  SourceList->setToolTip(
      QStringLiteral("Sources read beside the port, the most wanted first: each value comes from "
                     "the first one that delivers it. Add takes the entry above."));
  // Runs after all the buttons exist, because set_sources ends in follow_selection, which enables
  // and disables them.
  set_sources(sources);
  connect(AddButton, &QPushButton::clicked, this, &MoreSources::add_asked);
  connect(RemoveButton, &QPushButton::clicked, this, [this] { delete SourceList->currentItem(); });
  connect(UpButton, &QPushButton::clicked, this, [this] { move_by(-1); });
  connect(DownButton, &QPushButton::clicked, this, [this] { move_by(1); });
  connect(SourceList, &QListWidget::currentRowChanged, this, &MoreSources::follow_selection);
}

void MoreSources::add(const QString& entry) {
  // Compares the stored entries, not the shown texts, so "3" and an address are each kept at most
  // once.
  if (sources().contains(entry)) return;
  auto* item = new QListWidgetItem(shown(entry), SourceList);
  // The raw entry goes in the user role, so sources() hands back "3" rather than the shown "COM3".
  item->setData(Qt::UserRole, entry);
  SourceList->setCurrentItem(item);
}

void MoreSources::set_sources(const QStringList& sources) {
  SourceList->clear();
  for (const QString& entry : sources) add(entry);
  // Called directly so the buttons match the list even when no row change was signalled, for
  // example after clearing into an empty list.
  follow_selection();
}

QStringList MoreSources::sources() const {
  QStringList entries;
  for (int row = 0; row < SourceList->count(); ++row) {
    // Reads the user-role entries top to bottom, so the returned list keeps the user's order.
    entries << SourceList->item(row)->data(Qt::UserRole).toString();
  }
  return entries;
}

void MoreSources::move_by(int step) {
  const int row = SourceList->currentRow();
  const int to = row + step;
  // With three rows and row 2 current, a step of 1 gives 3, which is not below the count, so
  // nothing moves; with no current row (-1) nothing moves either.
  if (row < 0 || to < 0 || to >= SourceList->count()) return;
  // takeItem removes the row first, so `to` is a valid insert position in the shortened list: row
  // 1 up gives take 1, insert at 0.
  SourceList->insertItem(to, SourceList->takeItem(row));
  // Keeps the moved item current, so repeated Up or Down presses keep moving the same source.
  SourceList->setCurrentRow(to);
}

void MoreSources::follow_selection() {
  const int row = SourceList->currentRow();
  RemoveButton->setEnabled(row >= 0);
  UpButton->setEnabled(row > 0);
  // With three rows: row 0 enables Remove and Down only, row 2 enables Remove and Up only, and no
  // current row disables all three.
  DownButton->setEnabled(row >= 0 && row + 1 < SourceList->count());
}

}  // namespace pelorix
