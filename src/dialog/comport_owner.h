// What the port dialog may touch of the main window: the port number and the call that opens it.
#pragma once

#include <QString>

namespace pelorix {

class ComportOwner {
 public:
  // The port number as text: "1" at start-up, later the one character the dialog chose.
  QString comport;
  // (Re)opens the port `comport` names and reports the outcome in the status bar.
  virtual void setup_comport() = 0;

 protected:
  ~ComportOwner() = default;
};

}  // namespace pelorix
