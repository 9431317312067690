// The background picture and the icon are computed, so their source is this file.
#include "instrument_face.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pelorix {

namespace {

constexpr QRgb body_grey = qRgb(64, 64, 64);
constexpr QRgb band_yellow = qRgb(224, 225, 165);
constexpr QRgb field_white = qRgb(255, 255, 255);
constexpr QRect field(24, 24, 243, 209);  // pixels 24..266 across, 24..232 down
constexpr int band_bottom = 47;
constexpr int bevel = 8;
constexpr int field_shade = 9;

QRgb mix(QRgb a, QRgb b, double t) {
  auto channel = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
  return qRgb(channel(qRed(a), qRed(b)), channel(qGreen(a), qGreen(b)),
              channel(qBlue(a), qBlue(b)));
}

// Light from the top left: the outer bevel grades from light grey to the body on the top and
// left edges, from near black to the body on the bottom and right edges.
QRgb bevel_colour(int x, int y, int width, int height) {
  const int from_left = x, from_top = y;
  const int from_right = width - 1 - x, from_bottom = height - 1 - y;
  const int lit = std::min(from_left, from_top);
  const int shaded = std::min(from_right, from_bottom);
  if (std::min(lit, shaded) >= bevel) return body_grey;
  if (shaded < lit) return mix(qRgb(8, 8, 8), body_grey, shaded / double(bevel));
  return mix(qRgb(208, 208, 208), body_grey, lit / double(bevel));
}

QRgb field_colour(int y) {
  return y <= band_bottom ? band_yellow : field_white;
}

// Outside the field, its colour fades into the body over a few pixels, like a lit screen.
QRgb pixel(int x, int y, int width, int height) {
  const int dx = std::max({field.left() - x, x - field.right(), 0});
  const int dy = std::max({field.top() - y, y - field.bottom(), 0});
  if (dx == 0 && dy == 0) return field_colour(y);
  const QRgb body = bevel_colour(x, y, width, height);
  const double distance = std::hypot(dx, dy);
  if (distance >= field_shade) return body;
  const int nearest_y = std::clamp(y, field.top(), field.bottom());
  return mix(field_colour(nearest_y), body, distance / field_shade * 0.5 + 0.5);
}

}  // namespace

QImage background_picture() {
  QImage image(376, 256, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) line[x] = pixel(x, y, image.width(), image.height());
  }
  return image;
}

QImage icon_image(int size) {
  // A small instrument: the grey bezel, the white field with its yellow band and a read-out bar.
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  const double s = size / 32.0;
  p.fillRect(QRectF(0, 0, 32 * s, 32 * s), QColor(64, 64, 64));
  p.fillRect(QRectF(0, 0, 32 * s, 2 * s), QColor(208, 208, 208));
  p.fillRect(QRectF(0, 0, 2 * s, 32 * s), QColor(208, 208, 208));
  p.fillRect(QRectF(4 * s, 4 * s, 24 * s, 24 * s), Qt::white);
  p.fillRect(QRectF(4 * s, 4 * s, 24 * s, 6 * s), QColor(224, 225, 165));
  p.fillRect(QRectF(8 * s, 14 * s, 16 * s, 4 * s), Qt::black);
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
