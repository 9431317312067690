// What the port dialog may touch of the main window: the port entry, the call that opens it, what
// each port of its list maps to, and the sources read beside the port.
#pragma once

#include <QString>
#include <QStringList>

namespace pelorix {

class ComportOwner {
 public:
  // The port as text: "1" at start-up, later the one character the dialog chose, or a whole
  // network address (tcp://, udp://, ws://, wss://) typed into the dialog.
  QString comport;
  // (Re)opens the source `comport` names and reports the outcome in the status bar.
  virtual void setup_comport() = 0;
  // What COMn maps to on this machine, for the hover hint of the dialog's list item.
  virtual QString port_hint(int n) const = 0;
  // The sources read beside the port, in the user's order (kept in the settings), and the user's
  // new choice of them from the dialog's part for them.
  virtual QStringList more_sources() const = 0;
  virtual void choose_more_sources(const QStringList& sources) = 0;

 protected:
  ~ComportOwner() = default;
};

}  // namespace pelorix
