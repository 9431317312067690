// The pages on show: those the settings hold, or a test's own in their place; built anew when the
// settings' pages change, edited in the pages dialog, and grown by the pages for what this boat
// sends. It turns the pages and keeps the keyboard's path through their buttons.
#pragma once

#include <QObject>

#include "layout/layout.h"

class QWidget;

namespace pelorix {

class Face;
class FaceFeed;
class FullScreen;
class Monitoring;
class Session;
class SettingsStore;
class Watchkeeper;

class ShownPages : public QObject {
  Q_OBJECT

 public:
  // What showing a page touches besides the face: the window it paints on, its full-screen
  // scaling, the watch that knows the page, the feed that fills the instruments, the monitor that
  // says what is wrong with a layout, and the widget that follows the page buttons on Tab.
  struct Parts {
    QWidget& window;
    Face& face;
    FullScreen& full_screen;
    Watchkeeper& watch;
    FaceFeed& feed;
    Monitoring& monitoring;
    QWidget& after_buttons;
  };

  // The pages of `given`, or while it is empty those of the settings.
  static Layout first_layout(const Layout& given, const SettingsStore& settings);

  // `shown` is the layout the face was built from.
  ShownPages(Parts parts, Layout given, Layout shown, SettingsStore& settings,
             const Session& session, QObject* parent);

  const Layout& shown() const { return shown_; }
  // The pages the settings hold, in place of those on show: the page on show stays if it is still
  // there, and the new instruments show what the boat state holds at once.
  void follow_settings();
  void edit();
  // Pages for the quantities that arrived in the last half minute, after the user's own.
  void add_boat_pages();
  void turn_to(int page);

 private:
  void order_tabs();

  Parts parts_;
  Layout given_;
  Layout shown_;
  SettingsStore& settings_;
  const Session& session_;
};

}  // namespace pelorix
