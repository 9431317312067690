// The "Com Port" dialog: picks COM1..COM8 while the display keeps running.
#pragma once

#include <QWidget>

class QComboBox;
class QPushButton;

namespace pelorix {

class ComportOwner;

class Dialog : public QWidget {
  Q_OBJECT

 public:
  // A tool window of `parent`, destroyed with it and when the user closes it.
  Dialog(ComportOwner& owner, QWidget* parent);

  QComboBox* Port;
  QPushButton* OKButton;
  QPushButton* CancelButton;

 private:
  void on_OKButton_clicked();
  void on_CancelButton_clicked();
  // Says why `entry` is no address; nothing else changes.
  void refuse(const QString& entry, const QString& problem);
  void showEvent(QShowEvent* event) override;

  ComportOwner& owner_;
  bool shown_before_ = false;
};

}  // namespace pelorix
