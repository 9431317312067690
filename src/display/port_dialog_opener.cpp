// Opening the port dialog over the window.
#include "display/port_dialog_opener.h"

#include <QWidget>

namespace pelorix {

PortDialogOpener::PortDialogOpener(ComportOwner& owner, QWidget& window)
    : owner_(owner), window_(window) {}

void PortDialogOpener::open() {
  const bool fresh = !dialog_;
  if (fresh) dialog_ = new Dialog(owner_, &window_);
  dialog_->show();
  if (fresh) {
    // Centred once its frame is known; afterwards it stays where the user puts it.
    QRect frame = dialog_->frameGeometry();
    frame.moveCenter(window_.frameGeometry().center());
    dialog_->move(frame.topLeft());
  }
  dialog_->raise();
  dialog_->activateWindow();
}

void PortDialogOpener::close() {
  if (dialog_) delete dialog_;
}

}  // namespace pelorix
