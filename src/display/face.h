// The face built from a layout: the title, one frame and one button per page, the instruments on
// the frames; readings reach the instruments that declared their quantity.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "display/instrument.h"
#include "layout/layout.h"
#include "nmea/readings.h"

class QLabel;
class QPushButton;
class QWidget;

namespace pelorix {

class Face {
 public:
  // Builds the face on `window`: Title, and per page n (from 1) Frame1_n and Command1_n.
  Face(QWidget& window, Layout layout);
  ~Face();

  int page_count() const { return static_cast<int>(pages_.size()); }
  const PageLayout& page_layout(int page) const { return layout_[index(page)]; }
  QLabel& title() const { return *title_; }
  QWidget& frame(int page) const { return *pages_[index(page)].frame; }
  QPushButton& button(int page) const { return *pages_[index(page)].button; }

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

 private:
  struct Page {
    QWidget* frame = nullptr;
    QPushButton* button = nullptr;
    std::vector<std::unique_ptr<Instrument>> instruments;
  };
  static std::size_t index(int page) { return static_cast<std::size_t>(page - 1); }

  Layout layout_;
  QLabel* title_;
  std::vector<Page> pages_;
  std::array<std::vector<Instrument*>, nmea::quantity_count> by_quantity_;
  int page_ = 0;
};

}  // namespace pelorix
