// "Pages…": the editor of the face's pages. The user adds, removes, renames and orders pages,
// gives each 1, 2, 4 or 6 places and picks an instrument for each place from the catalogue,
// grouped by subject; "Restore default" brings back today's four pages. Every control has its Alt
// letter and the tab order follows the dialog, so that it is used with the keyboard alone.
#pragma once

#include <QDialog>
#include <array>

#include "layout/layout.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QShortcut;

namespace pelorix {

class PagesDialog : public QDialog {
  Q_OBJECT

 public:
  // Starts from `pages` (none: the default pages).
  explicit PagesDialog(const LayoutWords& pages, QWidget* parent = nullptr);

  // The pages as they stand in the editor.
  const LayoutWords& pages() const { return pages_; }

 signals:
  // OK: the pages to keep; none when they are the default pages.
  void chosen(const pelorix::LayoutWords& pages);

 private:
  void add_page();
  void remove_page();
  void move_page(int step);
  void restore_default();
  void show_pages(int selected);
  void show_page();
  void set_slot_count(int index);
  void set_instrument(int slot, int index);
  void set_title(const QString& title);
  void fill_instruments(QComboBox& box, const std::string& chosen);
  PageWords* current();
  void hold_access_keys();
  std::array<QPushButton*, 4> editing_buttons() const { return {add_, remove_, up_, down_}; }
  void done_editing();

  LayoutWords pages_;
  QListWidget* list_;
  QLineEdit* title_;
  QComboBox* slot_count_;
  std::array<QComboBox*, most_slots> slots_{};
  QPushButton* add_;
  QPushButton* remove_;
  QPushButton* up_;
  QPushButton* down_;
  // Each page button's Alt letter while the button is disabled (see hold_access_keys).
  std::array<QShortcut*, 4> held_keys_{};
  bool showing_ = false;  // while the controls are filled from the pages, not edited
};

}  // namespace pelorix
