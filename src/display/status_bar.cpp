// The status bar is plain labels, so screen readers read the port state like any other text.
#include "display/status_bar.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

#include "version.h"

namespace pelorix {

namespace {

struct PanelLayout {
  int width;  // 0: the rest of the bar
  int minimum_width;
  const char* hint;
};

constexpr PanelLayout panel_layouts[3] = {
    {67, 67, "COM Port, click to change"},
    {67, 67, "E85001 Seatalk Interface, click to change"},
    {0, 96, PELORIX_HOME},
};

}  // namespace

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("StatusBar1"));
  setAccessibleName(QStringLiteral("Status bar"));
  // Reachable by Tab after the page buttons; Space or Enter opens the port dialog.
  setFocusPolicy(Qt::TabFocus);
  for (int i = 0; i < 3; ++i) {
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("StatusBar1_Panel%1").arg(i + 1));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setMinimumWidth(panel_layouts[i].minimum_width);
    label->setToolTip(QString::fromUtf8(panel_layouts[i].hint));
    // No accessible name of its own: a screen reader reads the panel's text, the port state.
    label->setAccessibleDescription(QString::fromUtf8(panel_layouts[i].hint));
    label->setIndent(3);
    // Clicks go to the bar, which knows the panel's number.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    panels_[i] = label;
  }
  panels_[2]->setText(QStringLiteral("Pelorix %1 \u00B7 MIT License").arg(PELORIX_VERSION));
}

void StatusBar::set_scale(double scale) {
  if (scale_ == 1) design_font_ = panels_[0]->font();
  scale_ = scale;
  for (QLabel* panel : panels_) panel->setFont(scaled_font(design_font_, scale));
  lay_out_panels();
}

void StatusBar::set_panel_text(int panel, const QString& text) {
  panels_[panel - 1]->setText(text);
}

void StatusBar::set_panel_detail(int panel, const QString& detail) {
  const QString hint = QString::fromUtf8(panel_layouts[panel - 1].hint);
  panels_[panel - 1]->setToolTip(detail.isEmpty() ? hint : hint + QLatin1Char('\n') + detail);
}

void StatusBar::mousePressEvent(QMouseEvent* event) {
  for (int i = 0; i < 3; ++i) {
    if (panels_[i]->geometry().contains(event->position().toPoint())) {
      emit panel_clicked(i + 1);
      return;
    }
  }
  QWidget::mousePressEvent(event);
}

void StatusBar::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      emit panel_clicked(1);
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void StatusBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  lay_out_panels();
}

void StatusBar::lay_out_panels() {
  // Fixed widths first, the last panel takes the rest but never less than its minimum.
  const auto scaled = [this](int length) { return static_cast<int>(std::lround(length * scale_)); };
  int x = 0;
  for (int i = 0; i < 3; ++i) {
    const int width = panel_layouts[i].width > 0
                          ? scaled(panel_layouts[i].width)
                          : std::max(scaled(panel_layouts[i].minimum_width), this->width() - x);
    panels_[i]->setGeometry(x, scaled(2), width - scaled(2), height() - scaled(2));
    x += width;
  }
}

}  // namespace pelorix
