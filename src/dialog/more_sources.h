// The port dialog's part for sources read beside the port: a list in the user's order, with
// buttons to add the entry of the dialog's Port box, remove one and move one up or down. Hidden
// until the user asks for it, so that the dialog looks as ever for one source.
#pragma once

#include <QStringList>
#include <QWidget>

class QListWidget;
class QPushButton;

namespace pelorix {

class MoreSources : public QWidget {
  Q_OBJECT

 public:
  // Its height below the dialog's own controls.
  static constexpr int height_added = 112;

  MoreSources(const QStringList& sources, QWidget* parent);

  // Adds `entry` (a port number or an address, as the Port box gives it) at the end; one already
  // listed is not added again.
  void add(const QString& entry);
  QStringList sources() const;
  // Lists `sources` instead of what the list holds now: what is kept, after a Cancel.
  void set_sources(const QStringList& sources);

  QListWidget* SourceList;
  QPushButton* AddButton;
  QPushButton* RemoveButton;
  QPushButton* UpButton;
  QPushButton* DownButton;

 signals:
  // The user pressed Add: the dialog checks its Port entry and calls add().
  void add_asked();

 private:
  void move_by(int step);
  void follow_selection();
};

}  // namespace pelorix
