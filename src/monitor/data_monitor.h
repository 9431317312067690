// The data monitor: what the source sends, line by line and counted per sentence type, so that a
// sailor sees why a read-out stays empty (nothing arrives, other sentences, a wrong baud rate,
// damaged sentences).
#pragma once

#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace pelorix {

class Monitoring;

class DataMonitor : public QWidget {
  Q_OBJECT

 public:
  // Repaints at most this often, however fast lines arrive.
  static constexpr int refresh_ms = 250;
  // Columns of the table: name, count, per second, last seen, wrong checksums.
  static constexpr int column_count = 5;

  DataMonitor(const Monitoring& monitoring, QWidget* parent);

  // One repaint from the model; the timer calls it while the window is shown, tests directly.
  void refresh();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void refresh_lines();
  void refresh_table();
  void refresh_status();
  QString sources_text() const;
  void fit_columns(const std::array<bool, column_count>& grown);

  const Monitoring& monitoring_;
  QLabel* source_;
  QLabel* recording_;
  QLabel* settings_;
  QLabel* history_;
  QLabel* share_;
  QLabel* derived_;
  QLabel* senders_;
  QPlainTextEdit* lines_;
  QPushButton* pause_;
  QLineEdit* filter_;
  QTableWidget* table_;
  QTimer* timer_;
  unsigned long long shown_added_ = ~0ULL;  // the model's count when the lines were last shown
  QString shown_filter_;
  std::array<qsizetype, column_count> widest_{};  // the longest text so far in each column
  bool fitted_ = false;                           // the columns fit the header labels
};

}  // namespace pelorix
