// Full screen: the face drawn larger as one picture, every control and every text in proportion.
#pragma once

#include <QFont>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

namespace pelorix {

// Where the face stands in a window: its scale and the offset of its top left corner.
struct FaceFit {
  double scale = 1;
  QPoint origin;

  bool operator==(const FaceFit&) const = default;
  bool is_one_to_one() const { return scale == 1 && origin.isNull(); }
};

// The largest scale at which a face of `face` size fits `room`, keeping its proportions, centred.
FaceFit fit_face(QSize face, QSize room);

// A rectangle of the face, laid out at 1:1, where it stands at `fit`. Neighbouring rectangles
// stay neighbours: each edge is rounded on its own.
QRect scaled_rect(const QRect& design, const FaceFit& fit);

// `font` in proportion: pixel sizes stay whole pixels.
QFont scaled_font(QFont font, double scale);

// A widget that lays out or sizes its own contents takes the scale itself; its children are its
// business.
class Scalable {
 public:
  virtual void set_scale(double scale) = 0;

 protected:
  ~Scalable() = default;
};

// Records the face's layout as it stands when made (its 1:1 design) and puts every control of it
// where `fit` says, with its font in proportion. Windows that the face owns (dialogs, menus) keep
// their own size.
class FaceScale {
 public:
  explicit FaceScale(QWidget& face);

  void apply(const FaceFit& fit);
  // Records the controls made since, at the 1:1 place they were made at; forgets those deleted.
  void record_new(QWidget& face);

 private:
  struct Item {
    QPointer<QWidget> widget;
    QRect design;         // in the face's coordinates
    QRect parent_design;  // the parent's, in the face's coordinates; empty for the face itself
    QFont font;
    bool own_font = false;  // set on the widget itself, not inherited
  };
  void record(QWidget& face, QWidget& parent);
  bool recorded(const QWidget* widget) const;

  std::vector<Item> items_;  // parents before their children
};

}  // namespace pelorix
