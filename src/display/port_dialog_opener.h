// The window's one port dialog: made the first time it is asked for and centred over the window
// then; afterwards it stays where the user puts it.
#pragma once

#include <QPointer>

#include "dialog/dialog.h"

class QWidget;

namespace pelorix {

class ComportOwner;

class PortDialogOpener {
 public:
  // Both must outlive the opener.
  PortDialogOpener(ComportOwner& owner, QWidget& window);

  // Shows the dialog in front, made if none is open.
  void open();
  // Deletes the dialog, if one is open: a closed window leaves none behind.
  void close();
  Dialog* dialog() const { return dialog_; }

 private:
  ComportOwner& owner_;
  QWidget& window_;
  QPointer<Dialog> dialog_;  // the dialog deletes itself when the user closes it
};

}  // namespace pelorix
