// The compass: a rose that turns so that the heading stands under the lubber line at the top,
// a mark on the rose where the course over ground lies, the heading as a figure and under it the
// north the card counts from.
#pragma once

#include <QString>
#include <QWidget>
#include <optional>

namespace pelorix {

class CompassDial : public QWidget {
  Q_OBJECT

 public:
  explicit CompassDial(QWidget* parent = nullptr);

  struct Course {
    std::optional<double> heading_degrees;  // the rose turns with it; none: the rose rests at north
    std::optional<double> cog_degrees;      // from the card's north; none: no mark
    QString heading_text;                   // the figure in the middle, as its read-out shows it
    QString caption;                        // what the figure is ("HDG", "COG")
    QString north;                          // "T" true, "M" magnetic, "C" the compass's own
    bool operator==(const Course&) const = default;
  };
  void set_course(const Course& course);
  const Course& course() const { return course_; }
  void set_dimmed(bool dimmed);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Course course_;
  bool dimmed_ = false;
};

}  // namespace pelorix
