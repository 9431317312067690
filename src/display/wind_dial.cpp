// Drawn from the widget's own size each time, so the dial is as sharp at full screen as at 1:1.
#include "display/wind_dial.h"

#include <QPainter>
#include <QPainterPath>

#include "display/dial_geometry.h"
#include "display/instrument_face.h"
#include "display/night_mode.h"

namespace pelorix {

namespace {

// Close-hauled: the wind between these angles off either bow.
constexpr double close_hauled_from = 20;
constexpr double close_hauled_to = 60;

QFont dial_font(double pixels, bool bold) {
  QFont font(QString::fromLatin1(face_font_family));
  font.setPixelSize(std::max(6, static_cast<int>(pixels)));
  font.setBold(bold);
  return font;
}

void paint_ring(QPainter& p, const DialFrame& dial, const DialColours& c) {
  const double r = dial.radius;
  p.setPen(QPen(c.ink, std::max(1.0, r * 0.02)));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(dial.centre, r * 0.99, r * 0.99);
  for (int deg = 0; deg < 360; deg += 10) {
    const bool major = deg % 30 == 0;
    p.setPen(QPen(major ? c.ink : c.faint, std::max(1.0, r * (major ? 0.02 : 0.01))));
    p.drawLine(dial.at(deg, major ? 0.84 : 0.9), dial.at(deg, 0.98));
  }
  p.setPen(c.faint);
  p.setFont(dial_font(r * 0.1, false));
  for (int deg = 30; deg <= 330; deg += 30) {
    const int off_bow = deg <= 180 ? deg : 360 - deg;
    const QPointF at = dial.at(deg, 0.72);
    const QRectF box(at.x() - r * 0.15, at.y() - r * 0.08, r * 0.3, r * 0.16);
    p.drawText(box, Qt::AlignCenter, QString::number(off_bow));
  }
}

// An arc band on the ring from `from` to `to` degrees (clockwise from the bow).
void paint_sector(QPainter& p, const DialFrame& dial, double from, double to, const QBrush& brush) {
  const double r = dial.radius;
  const QRectF outer(dial.centre - QPointF(r * 0.98, r * 0.98), QSizeF(r * 1.96, r * 1.96));
  const QRectF inner(dial.centre - QPointF(r * 0.86, r * 0.86), QSizeF(r * 1.72, r * 1.72));
  // Qt's angles run counter-clockwise from three o'clock.
  const double start = 90 - from, sweep = -(to - from);
  QPainterPath band;
  band.arcMoveTo(outer, start);
  band.arcTo(outer, start, sweep);
  band.arcTo(inner, start + sweep, -sweep);
  band.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(brush);
  p.drawPath(band);
}

// The apparent wind: a solid arrow.
void paint_apparent_needle(QPainter& p, const DialFrame& dial, double degrees, const QColor& ink) {
  const double w = 9;  // half its width at the base, in degrees of the dial
  QPolygonF arrow;
  arrow << dial.at(degrees, needle_tip) << dial.at(degrees + w, needle_base + 0.05)
        << dial.at(degrees, needle_base) << dial.at(degrees - w, needle_base + 0.05);
  p.setPen(QPen(ink, 1));
  p.setBrush(ink);
  p.drawPolygon(arrow);
}

// The true wind: a hollow kite, its inside the dial's own face.
void paint_true_needle(QPainter& p, const DialFrame& dial, double degrees, const DialColours& c,
                       const QColor& ink) {
  const double w = 7;
  QPolygonF kite;
  kite << dial.at(degrees, needle_tip) << dial.at(degrees + w, 0.72)
       << dial.at(degrees, needle_base) << dial.at(degrees - w, 0.72);
  p.setPen(
      QPen(ink, std::max(2.0, dial.radius * 0.03), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(c.face);
  p.drawPolygon(kite);
}

void paint_speed(QPainter& p, const DialFrame& dial, double y_fraction, const QString& label,
                 const QString& value, const QColor& ink, const QColor& faint) {
  const double r = dial.radius;
  const QPointF at = dial.centre + QPointF(0, r * y_fraction);
  p.setPen(faint);
  p.setFont(dial_font(r * 0.1, true));
  p.drawText(QRectF(at.x() - r * 0.4, at.y() - r * 0.2, r * 0.8, r * 0.1), Qt::AlignCenter, label);
  p.setPen(ink);
  p.setFont(dial_font(r * 0.17, true));
  p.drawText(QRectF(at.x() - r * 0.45, at.y() - r * 0.1, r * 0.9, r * 0.2), Qt::AlignCenter, value);
}

}  // namespace

WindDial::WindDial(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void WindDial::set_wind(const Wind& wind) {
  if (wind == wind_) return;
  wind_ = wind;
  update();
}

void WindDial::set_dimmed(bool dimmed) {
  dimmed_ = dimmed;
  update();  // also after a switch between day and night
}

void WindDial::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const DialColours& c = dial_colours();
  const QColor ink = dimmed_ ? face_palette().dimmed_text : c.ink;
  p.fillRect(rect(), c.face);
  const DialFrame dial = DialFrame::fitting(QRectF(rect()));
  paint_sector(p, dial, -close_hauled_to, -close_hauled_from, QBrush(c.port));
  paint_sector(p, dial, close_hauled_from, close_hauled_to,
               QBrush(c.starboard, c.starboard_pattern));
  paint_ring(p, dial, c);
  paint_speed(p, dial, -0.1, QStringLiteral("AWS"), wind_.apparent_speed, ink, c.faint);
  if (!wind_.true_speed.isEmpty()) {
    paint_speed(p, dial, 0.3, QStringLiteral("TWS"), wind_.true_speed, ink, c.faint);
  }
  if (wind_.true_degrees) paint_true_needle(p, dial, *wind_.true_degrees, c, ink);
  if (wind_.apparent_degrees) paint_apparent_needle(p, dial, *wind_.apparent_degrees, ink);
}

}  // namespace pelorix
