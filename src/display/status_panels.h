// What the status bar's panels say: panel 1 the source (its state, and the device or address
// behind it in the hover hint; with several sources the first one's state, and the hint lists
// every source with its state), panel 2 a recording. Each follows its own news.
#pragma once

#include <QObject>
#include <QString>

namespace pelorix {

class Monitoring;
class Session;
class StatusBar;

class StatusPanels : public QObject {
 public:
  // `comport` is the port as the window names it ("1", or a network address); all four must
  // outlive the panels.
  StatusPanels(StatusBar& bar, const Session& session, const Monitoring& monitoring,
               const QString& comport);

  void show_source();
  // A running recording and its size, or why it stopped; blank as ever without one.
  void show_recording();

 private:
  StatusBar& bar_;
  const Session& session_;
  const Monitoring& monitoring_;
  const QString& comport_;
};

}  // namespace pelorix
