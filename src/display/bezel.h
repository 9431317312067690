// The window's own painting behind its controls: the bezel picture with its title band, lit while
// an alarm flashes.
#pragma once

#include <QRect>

#include "display/face_scale.h"

class QPainter;
class QWidget;

namespace pelorix {

// Paints `window` in the colours of the moment. At a fit other than 1:1 (full screen) the face, a
// rectangle of `face_size` at 1:1, is one picture in the middle with the bezel's colour all round.
void paint_bezel(QPainter& painter, const QWidget& window, QSize face_size, const FaceFit& fit,
                 bool band_lit);

}  // namespace pelorix
