// The port dialog hands its choice over through comport and setup_comport, and the sources beside
// the port through choose_more_sources; nothing else.
#include "dialog/dialog.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <optional>

#include "dialog/comport_owner.h"
#include "dialog/more_sources.h"
#include "sources/address.h"

namespace pelorix {

Dialog::Dialog(ComportOwner& owner, QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      owner_(owner) {
  setObjectName(QStringLiteral("Dialog"));
  setWindowTitle(QStringLiteral("Com Port"));
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(236, 93);

  Port = new QComboBox(this);
  Port->setObjectName(QStringLiteral("Port"));
  Port->setEditable(true);
  // Enter in the entry must not grow the list; it presses nothing either.
  Port->setInsertPolicy(QComboBox::NoInsert);
  for (int n = 1; n <= 8; ++n) Port->addItem(QStringLiteral("COM%1").arg(n));
  Port->setCurrentIndex(0);
  Port->setGeometry(16, 8, 105, 21);
  Port->setToolTip(
      QStringLiteral("Enter the serial port through which you are connecting to the Seatalk bus "
                     "(COM1 to COM8), or a network source: ") +
      address_forms());
  Port->setAccessibleName(QStringLiteral("Port"));

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setGeometry(144, 8, 81, 25);
  CancelButton = new QPushButton(QStringLiteral("Abbrechen"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  CancelButton->setGeometry(144, 48, 81, 25);
  // No default button: Enter presses the button that has the focus, and Esc does nothing.
  for (QPushButton* b : {OKButton, CancelButton}) {
    b->setDefault(false);
    b->setAutoDefault(true);
  }

  setTabOrder(OKButton, CancelButton);
  setTabOrder(CancelButton, Port);
  connect(OKButton, &QPushButton::clicked, this, &Dialog::on_OKButton_clicked);
  connect(CancelButton, &QPushButton::clicked, this, &Dialog::on_CancelButton_clicked);

  // Several sources are for the few who ask: in the context menu, so that the dialog looks as it
  // always has.
  auto* more = new QAction(QStringLiteral("More sources\u2026"), this);
  more->setObjectName(QStringLiteral("MoreSourcesAction"));
  connect(more, &QAction::triggered, this, &Dialog::show_more_sources);
  addAction(more);
  setContextMenuPolicy(Qt::ActionsContextMenu);
}

void Dialog::show_more_sources() {
  if (more_sources_) return;
  more_sources_ = new MoreSources(owner_.more_sources(), this);
  more_sources_->setGeometry(0, height(), width(), MoreSources::height_added);
  setFixedSize(width(), height() + MoreSources::height_added);
  connect(more_sources_, &MoreSources::add_asked, this, &Dialog::add_source);
  more_sources_->show();
  setTabOrder(Port, more_sources_->SourceList);
}

void Dialog::add_source() {
  const std::optional<QString> entry = chosen_entry();
  if (entry && !entry->isEmpty()) more_sources_->add(*entry);
}

void Dialog::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // What each port maps to now: a link or a ports-folder file may have changed since last time.
  for (int n = 1; n <= Port->count(); ++n) {
    Port->setItemData(n - 1, QStringLiteral("COM%1: %2").arg(n).arg(owner_.port_hint(n)),
                      Qt::ToolTipRole);
  }
  if (!shown_before_) {
    shown_before_ = true;
    OKButton->setFocus(Qt::OtherFocusReason);
  }
}

void Dialog::on_OKButton_clicked() {
  // A network address counts whole, and a mistyped one is refused: the port in use stays, and the
  // dialog with the entry, to be put right. Otherwise only the last character counts: "COM3" is
  // port 3, "COM12" is port 2.
  const std::optional<QString> entry = chosen_entry();
  if (!entry) return;
  if (more_sources_) owner_.choose_more_sources(more_sources_->sources());
  owner_.comport = *entry;
  owner_.setup_comport();
  hide();
}

std::optional<QString> Dialog::chosen_entry() {
  const QString entry = Port->currentText();
  if (const QString problem = address_problem(entry); !problem.isEmpty()) {
    refuse(entry.trimmed(), problem);
    return std::nullopt;
  }
  return parse_source_address(entry) ? entry.trimmed() : entry.right(1);
}

void Dialog::refuse(const QString& entry, const QString& problem) {
  // Open, not exec: the display goes on while the message stands.
  auto* box =
      new QMessageBox(QMessageBox::Warning, QStringLiteral("Com Port"),
                      QStringLiteral("%1 is no address Pelorix can read: %2.").arg(entry, problem),
                      QMessageBox::Ok, this);
  box->setObjectName(QStringLiteral("AddressRefused"));
  box->setInformativeText(QStringLiteral("The forms: ") + address_forms());
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

// The dialog stays, hidden, with the Port box as the user left it; the list of sources goes back
// to what is kept, so that the next opening does not show edits that were never applied.
void Dialog::on_CancelButton_clicked() {
  if (more_sources_) more_sources_->set_sources(owner_.more_sources());
  hide();
}

}  // namespace pelorix
