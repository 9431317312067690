// The page buttons: flat, light, with a bold caption, drawn without a style sheet. A caption too
// long for its button is cut short with an ellipsis; the whole title is then its tooltip and its
// accessible description.
#pragma once

#include <QPushButton>

namespace pelorix {

class PageButton : public QPushButton {
  Q_OBJECT

 public:
  // `hint` is the tooltip, as the face has always had one.
  PageButton(const QString& caption, const QString& hint, QWidget* parent);

  // The caption as drawn: whole when it fits inside the focus frame, else cut with "…".
  QString shown_caption() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  int room_for_caption() const;
  void describe_cut_caption();

  QString hint_;
};

}  // namespace pelorix
