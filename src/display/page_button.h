// The page buttons: flat, light, with a bold caption, drawn without a style sheet.
#pragma once

#include <QPushButton>

namespace pelorix {

class PageButton : public QPushButton {
  Q_OBJECT

 public:
  PageButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace pelorix
