// The bezel is painted, not a picture scaled: at any size its edges stay sharp.
#include "display/bezel.h"

#include <QPainter>
#include <QWidget>

#include "display/instrument_face.h"
#include "display/night_mode.h"

namespace pelorix {

void paint_bezel(QPainter& painter, const QWidget& window, QSize face_size, const FaceFit& fit,
                 bool band_lit) {
  const FacePalette& colours = face_palette();
  const bool scaled = !fit.is_one_to_one();
  if (scaled) {
    painter.fillRect(window.rect(), colours.body);
    painter.setClipRect(scaled_rect(QRect(QPoint(0, 0), face_size), fit));
  }
  painter.fillRect(window.rect(), window.palette().color(QPalette::Dark));
  if (scaled) {
    painter.translate(fit.origin);
    painter.scale(fit.scale, fit.scale);
  }
  paint_background(painter, colours);
  if (band_lit) painter.fillRect(title_band, colours.alarm_band);
}

}  // namespace pelorix
