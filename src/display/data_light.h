// The data light: a small lamp on the bezel that blinks with each decoded sentence, stays dark
// when nothing arrives and shows the error colour while the source is in error.
#pragma once

#include <QTimer>
#include <QWidget>

namespace pelorix {

class DataLight : public QWidget {
  Q_OBJECT

 public:
  enum class State { off, on, error };
  static constexpr int blink_ms = 80;

  explicit DataLight(QWidget* parent);

  // A sentence was decoded: the lamp lights for a moment (not while the source is in error).
  void blink();
  void set_error(bool error);
  // The hover hint's figure.
  void set_rate(double sentences_per_second);
  State state() const { return state_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void show_state(State state);

  State state_ = State::off;
  QTimer* dark_again_;  // single shot: no timer runs while nothing arrives
  long shown_rate_ = -1;
};

}  // namespace pelorix
