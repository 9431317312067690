// The status bar (StatusBar1 on the window): three panels along the bottom; a click on any of them
// asks for the port dialog.
#pragma once

#include <QFont>
#include <QWidget>
#include <array>

#include "display/face_scale.h"

class QLabel;

namespace pelorix {

class StatusBar : public QWidget, public Scalable {
  Q_OBJECT

 public:
  explicit StatusBar(QWidget* parent);

  // Panels are numbered 1 to 3.
  void set_panel_text(int panel, const QString& text);
  // A second line under the panel's hover hint, such as the device behind the port.
  void set_panel_detail(int panel, const QString& detail);

  // Panel widths and texts grow with the face.
  void set_scale(double scale) override;

 signals:
  void panel_clicked(int panel);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void lay_out_panels();

  std::array<QLabel*, 3> panels_{};
  double scale_ = 1;
  QFont design_font_;
};

}  // namespace pelorix
