// The background picture and the icon are drawn in code, so their source is this file. The
// background is painted, not kept as an image: that saves a third of a megabyte for a picture
// that is redrawn only when the window is exposed.
#include "display/instrument_face.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pelorix {

namespace {

constexpr QRect field(24, 24, 243, 209);  // pixels 24..266 across, 24..232 down
constexpr int band_bottom = 47;
constexpr int bevel = 8;
constexpr int field_shade = 9;

QColor mix(QRgb a, QRgb b, double t) {
  auto channel = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
  return QColor(channel(qRed(a), qRed(b)), channel(qGreen(a), qGreen(b)),
                channel(qBlue(a), qBlue(b)));
}

}  // namespace

void paint_background(QPainter& painter, const FacePalette& palette) {
  const QRgb body_grey = palette.body.rgb();
  const QRgb band_yellow = palette.band.rgb();
  const QRgb field_white = palette.field.rgb();
  const QRect picture(0, 0, 376, 256);
  painter.fillRect(picture, QColor(body_grey));
  // Light from the top left: the bevel grades from light grey to the body on the top and left
  // edges, from near black to the body on the bottom and right edges.
  for (int k = 0; k < bevel; ++k) {
    const double t = k / double(bevel);
    const int right = picture.width() - 1 - k, bottom = picture.height() - 1 - k;
    painter.fillRect(QRect(QPoint(k, bottom), QPoint(right, bottom)),
                     mix(palette.bevel_dark.rgb(), body_grey, t));
    painter.fillRect(QRect(QPoint(right, k), QPoint(right, bottom)),
                     mix(palette.bevel_dark.rgb(), body_grey, t));
    painter.fillRect(QRect(QPoint(k, k), QPoint(right - 1, k)),
                     mix(palette.bevel_light.rgb(), body_grey, t));
    painter.fillRect(QRect(QPoint(k, k), QPoint(k, bottom - 1)),
                     mix(palette.bevel_light.rgb(), body_grey, t));
  }
  // Around the field its colour fades into the body over a few pixels, like a lit screen.
  for (int d = field_shade - 1; d >= 1; --d) {
    const double t = d / double(field_shade) * 0.5 + 0.5;
    const QRect glow = field.adjusted(-d, -d, d, d);
    painter.fillRect(glow.intersected(QRect(0, 0, 376, band_bottom + 1)),
                     mix(band_yellow, body_grey, t));
    painter.fillRect(glow.intersected(QRect(0, band_bottom + 1, 376, 256)),
                     mix(field_white, body_grey, t));
  }
  painter.fillRect(QRect(QPoint(field.left(), field.top()), QPoint(field.right(), band_bottom)),
                   QColor(band_yellow));
  painter.fillRect(QRect(QPoint(field.left(), band_bottom + 1), field.bottomRight()),
                   QColor(field_white));
}

QImage background_picture() {
  QImage image(376, 256, QImage::Format_RGB32);
  QPainter painter(&image);
  paint_background(painter);
  return image;
}

QImage icon_image(int size) {
  // A small instrument: the grey bezel, the white field with its yellow band and a read-out bar.
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  const double s = size / 32.0;
  const FacePalette& c = day_palette;
  p.fillRect(QRectF(0, 0, 32 * s, 32 * s), c.body);
  p.fillRect(QRectF(0, 0, 32 * s, 2 * s), c.bevel_light);
  p.fillRect(QRectF(0, 0, 2 * s, 32 * s), c.bevel_light);
  p.fillRect(QRectF(4 * s, 4 * s, 24 * s, 24 * s), c.field);
  p.fillRect(QRectF(4 * s, 4 * s, 24 * s, 6 * s), c.band);
  p.fillRect(QRectF(8 * s, 14 * s, 16 * s, 4 * s), c.text);
  p.fillRect(QRectF(8 * s, 22 * s, 16 * s, 2 * s), QColor(96, 96, 96));
  return image;
}

QIcon app_icon() {
  QIcon icon;
  icon.addPixmap(QPixmap::fromImage(icon_image(32)));
  icon.addPixmap(QPixmap::fromImage(icon_image(16)));
  return icon;
}

// The face is laid out in pixels (96 DPI), so its fonts are too: 24 pt is 32 px and 9.75 pt is
// 13 px there, and Qt scales both with the layout on high-DPI screens. Sized in points, a desktop
// set to 120 DPI would grow the text but not its boxes.
QFont readout_font() {
  QFont font(QString::fromLatin1(face_font_family));
  font.setPixelSize(32);
  font.setBold(true);
  return font;
}

QFont caption_font() {
  QFont font(QString::fromLatin1(face_font_family));
  font.setPixelSize(13);
  font.setBold(true);
  return font;
}

}  // namespace pelorix
