// The port dialog hands its choice over through comport and setup_comport, nothing else.
#include "dialog/dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "dialog/comport_owner.h"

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
      QStringLiteral("Enter the serial port through which you are connecting to the Seatalk bus"));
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
  if (!shown_before_) {
    shown_before_ = true;
    OKButton->setFocus(Qt::OtherFocusReason);
  }
}

void Dialog::on_OKButton_clicked() {
  // Only the last character counts: "COM3" is port 3, "COM12" is port 2.
  owner_.comport = Port->currentText().right(1);
  owner_.setup_comport();
  hide();
}

void Dialog::on_CancelButton_clicked() {
  hide();
}

}  // namespace pelorix
