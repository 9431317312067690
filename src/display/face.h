// The face built from a layout: the title, one frame per page and a row of page buttons, the
// instruments on the frames; readings reach the instruments that declared their quantity.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <memory>
#include <vector>

#include "display/instrument.h"
#include "layout/layout.h"
#include "nmea/readings.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QWidget;

namespace pelorix {

class Face : public QObject {
  Q_OBJECT

 public:
  // Builds the face on `window`: Title, and per page n (from 1) Frame1_n and Command1_n.
  Face(QWidget& window, Layout layout);
  ~Face() override;

  // Puts `layout`'s pages in place of the ones on show; the page turned to is none until
  // turn_to().
  void rebuild(Layout layout);

  int page_count() const { return static_cast<int>(pages_.size()); }
  const PageLayout& page_layout(int page) const { return layout_[index(page)]; }
  QLabel& title() const { return *title_; }
  QWidget& frame(int page) const { return *pages_[index(page)].frame; }
  // A page's own button; with more pages than the row holds, the pages past it have none and are
  // reached through the row's last button, More.
  QPushButton* button(int page) const { return pages_[index(page)].button; }
  // The row's buttons from the top, More included.
  const std::vector<QPushButton*>& buttons() const { return row_; }

  // Before start() turns to it, the title band names the last page: the one shown first.
  void name_last_page();
  // Shows `page` before hiding the one on show, so that the field never flashes empty.
  void turn_to(int page);
  int page() const { return page_; }

  // Every instrument that declared `quantity`: `text`, or the placeholder.
  void show(nmea::Quantity quantity, const QString& text);
  void blank(nmea::Quantity quantity) { show(quantity, placeholder_text()); }
  const std::vector<Instrument*>& instruments(nmea::Quantity quantity) const {
    return by_quantity_[static_cast<std::size_t>(quantity)];
  }
  // The instruments that draw any of `changed` look at the state and the history again.
  void follow(const InstrumentFeed& feed, model::QuantitySet changed);

  // The quantities that `page`'s instruments show.
  std::vector<nmea::Quantity> quantities_on(int page) const;

  // The frames' field colour, after a switch between day and night.
  void apply_palette();

 signals:
  // The user asked for `page`: its button, Alt and its number, or the More menu.
  void page_chosen(int page);

 private:
  struct Page {
    QWidget* frame = nullptr;
    QPushButton* button = nullptr;
    std::vector<std::unique_ptr<Instrument>> instruments;
  };
  static std::size_t index(int page) { return static_cast<std::size_t>(page - 1); }
  void build();
  void clear();
  void make_page(int page);
  void make_page_button(int page, int places);
  void make_more_button(int places);
  QPushButton* make_button(const QString& caption, const QString& hint, int place, int places);
  void make_page_keys();

  QWidget& window_;
  Layout layout_;
  QLabel* title_;
  std::vector<Page> pages_;
  std::vector<QPushButton*> row_;
  QMenu* more_ = nullptr;
  std::vector<QAction*> keys_;
  std::array<std::vector<Instrument*>, nmea::quantity_count> by_quantity_;
  int page_ = 0;
};

}  // namespace pelorix
