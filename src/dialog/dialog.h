// The "Com Port" dialog: picks COM1..COM8 while the display keeps running.
#pragma once

#include <QWidget>
#include <optional>

class QComboBox;
class QPushButton;

namespace pelorix {

class ComportOwner;
class MoreSources;

class Dialog : public QWidget {
  Q_OBJECT

 public:
  // A tool window of `parent`, destroyed with it and when the user closes it.
  Dialog(ComportOwner& owner, QWidget* parent);

  QComboBox* Port;
  QPushButton* OKButton;
  QPushButton* CancelButton;

  // Opens the part for sources beside the port below the dialog's own controls (its context
  // menu's "More sources..."); null until then.
  void show_more_sources();
  MoreSources* more_sources() const { return more_sources_; }

 private:
  // The entry of the Port box as a source: a network address whole, else the port's digit; none
  // after refusing a mistyped address.
  std::optional<QString> chosen_entry();
  void add_source();
  void on_OKButton_clicked();
  void on_CancelButton_clicked();
  // Says why `entry` is no address; nothing else changes.
  void refuse(const QString& entry, const QString& problem);
  void showEvent(QShowEvent* event) override;

  ComportOwner& owner_;
  bool shown_before_ = false;
  MoreSources* more_sources_ = nullptr;
};

}  // namespace pelorix
