// The wind dial: the boat's bow up, apparent and true wind angle as two needles of different
// shape (a solid arrow and a hollow kite, told apart without colour at night), the close-hauled
// sectors on either bow, and the apparent and true wind speeds as figures in the middle.
#pragma once

#include <QString>
#include <QWidget>
#include <optional>

namespace pelorix {

class WindDial : public QWidget {
  Q_OBJECT

 public:
  explicit WindDial(QWidget* parent = nullptr);

  struct Wind {
    std::optional<double> apparent_degrees;  // signed: negative to port
    std::optional<double> true_degrees;
    QString apparent_speed;  // as the read-outs show it, unit and all
    QString true_speed;      // empty: no true wind, and no line for it
    bool operator==(const Wind&) const = default;
  };
  // Repaints only when something drawn changed.
  void set_wind(const Wind& wind);
  const Wind& wind() const { return wind_; }
  void set_dimmed(bool dimmed);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Wind wind_;
  bool dimmed_ = false;
};

}  // namespace pelorix
