// The port dialog hands its choice over through comport and setup_comport, nothing else.
#include "dialog/dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "dialog/comport_owner.h"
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
  const QString entry = Port->currentText();
  if (const QString problem = address_problem(entry); !problem.isEmpty()) {
    refuse(entry.trimmed(), problem);
    return;
  }
  owner_.comport = parse_source_address(entry) ? entry.trimmed() : entry.right(1);
  owner_.setup_comport();
  hide();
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

void Dialog::on_CancelButton_clicked() {
  hide();
}

}  // namespace pelorix
