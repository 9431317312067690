// Scaling the widgets themselves, not a picture of them, keeps every text sharp at any size and
// costs nothing at 1:1: the face is not redrawn through an offscreen image.
#include "display/face_scale.h"

#include <algorithm>
#include <cmath>

namespace pelorix {

// An empty face or room leaves the 1:1 fit, which also keeps the divisions off zero. Example: face
// 375x281 in room 1920x1080 gives scale min(5.12, 3.843) = 3.843, so the height fills, the scaled
// width is 1441 and the origin is ((1920-1441)/2, 0) = (239, 0).
FaceFit fit_face(QSize face, QSize room) {
  FaceFit fit;
  if (face.isEmpty() || room.isEmpty()) return fit;
  fit.scale = std::min(double(room.width()) / face.width(), double(room.height()) / face.height());
  const auto free = [&](int room_length, int face_length) {
    // The spare length is halved in integers, so an odd spare pixel falls to the right or bottom.
    return static_cast<int>((room_length - std::lround(face_length * fit.scale)) / 2);
  };
  fit.origin = QPoint(free(room.width(), face.width()), free(room.height(), face.height()));
  return fit;
}

QRect scaled_rect(const QRect& design, const FaceFit& fit) {
  const auto at = [&](int x) { return static_cast<int>(std::lround(x * fit.scale)); };
  const QPoint top_left(at(design.left()), at(design.top()));
  // QRect's bottom right is inclusive, so the exclusive edge is scaled and then 1 is taken off.
  // Example: left 10, width 20 at 1.5 gives 15 to 44, width 30, ending where a neighbour starting
  // at 30 begins.
  const QPoint bottom_right(at(design.left() + design.width()) - 1,
                            at(design.top() + design.height()) - 1);
  return QRect(top_left, bottom_right).translated(fit.origin);
}

FaceScale::FaceScale(QWidget& face) {
  record(face, face);
}

void FaceScale::record_new(QWidget& face) {
  // QPointer turns null when its widget is deleted; erase_if keeps the parents-first order.
  std::erase_if(items_, [](const Item& item) { return item.widget.isNull(); });
  record(face, face);
}

bool FaceScale::recorded(const QWidget* widget) const {
  return std::any_of(items_.begin(), items_.end(),
                     [widget](const Item& item) { return item.widget == widget; });
}

void FaceScale::record(QWidget& face, QWidget& parent) {
  for (QObject* child : parent.children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (!widget || widget->isWindow()) continue;
    // A recorded widget keeps its first 1:1 place, but its children are still walked so that new
    // children of old parents are found.
    if (recorded(widget)) {
      if (!dynamic_cast<Scalable*>(widget)) record(face, *widget);
      continue;
    }
    Item item;
    item.widget = widget;
    item.design = QRect(widget->mapTo(&face, QPoint(0, 0)), widget->size());
    if (&parent != &face)
      item.parent_design = QRect(parent.mapTo(&face, QPoint(0, 0)), parent.size());
    item.font = widget->font();
    item.own_font = widget->testAttribute(Qt::WA_SetFont);
    items_.push_back(item);
    // A Scalable places its own children, so they are not recorded.
    if (!dynamic_cast<Scalable*>(widget)) record(face, *widget);
  }
}

QFont scaled_font(QFont font, double scale) {
  if (font.pixelSize() > 0) {
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * scale))));
  } else {
    font.setPointSizeF(font.pointSizeF() * scale);
  }
  return font;
}

void FaceScale::apply(const FaceFit& fit) {
  for (const Item& item : items_) {
    if (!item.widget) continue;
    QRect rect = scaled_rect(item.design, fit);
    // setGeometry is relative to the parent, so the parent's scaled corner is subtracted; both are
    // rounded in face coordinates, so edges match.
    if (!item.parent_design.isNull()) {
      rect.translate(-scaled_rect(item.parent_design, fit).topLeft());
    }
    item.widget->setGeometry(rect);
    if (auto* scalable = dynamic_cast<Scalable*>(item.widget.data())) {
      scalable->set_scale(fit.scale);
    } else if (item.own_font) {
      item.widget->setFont(scaled_font(item.font, fit.scale));
    }
  }
}

}  // namespace pelorix
