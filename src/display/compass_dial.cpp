// The rose is drawn turned by the heading; the lubber line and the figure stay put.
#include "display/compass_dial.h"

#include <QPainter>

#include "display/dial_geometry.h"
#include "display/instrument_face.h"
#include "display/night_mode.h"

namespace pelorix {

namespace {

// The pixel size is cut to a whole number and kept at 6 or more, so a small dial still gets
// readable text: a radius of 40 asks for 3.6 pixels of figure and gets 6.
QFont dial_font(double pixels, bool bold) {
  QFont font(QString::fromLatin1(face_font_family));
  font.setPixelSize(std::max(6, static_cast<int>(pixels)));
  font.setBold(bold);
  return font;
}

struct Cardinal {
  int bearing;
  const char* letter;
};
// The cardinal letters stand 90° apart. The loop of figures skips these bearings so the two never
// overlap.
constexpr Cardinal cardinals[] = {{0, "N"}, {90, "E"}, {180, "S"}, {270, "W"}};

// The rose with `up` degrees at the top: ticks every 5°, figures every 30°, the cardinal letters,
// and north marked by a solid triangle.
void paint_rose(QPainter& p, const DialFrame& dial, double up, const DialColours& c,
                const QColor& ink) {
  const double r = dial.radius;
  p.setPen(QPen(ink, std::max(1.0, r * 0.02)));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(dial.centre, r * 0.99, r * 0.99);
  // Every tick runs out to 0.98 of the radius. Ticks every 30° start at 0.84, every 10° at 0.88
  // and the odd fives at 0.92. Subtracting `up` turns the rose: with a heading of 90, bearing 90
  // lands at the top.
  for (int bearing = 0; bearing < 360; bearing += 5) {
    const bool major = bearing % 30 == 0;
    const bool ten = bearing % 10 == 0;
    // Ticks on multiples of 10 are drawn in ink and the odd fives in the faint colour; ticks on
    // multiples of 30 get the thicker pen.
    p.setPen(QPen(major || ten ? ink : c.faint, std::max(1.0, r * (major ? 0.02 : 0.01))));
    p.drawLine(dial.at(bearing - up, major ? 0.84
                                     : ten ? 0.88
                                           : 0.92),
               dial.at(bearing - up, 0.98));
  }
  p.setPen(c.faint);
  p.setFont(dial_font(r * 0.09, false));
  // The loop starts at 30, so 0 is skipped as well, leaving 30, 60, 120, 150 and so on for
  // figures.
  for (int bearing = 30; bearing < 360; bearing += 30) {
    if (bearing % 90 == 0) continue;
    const QPointF at = dial.at(bearing - up, 0.74);
    p.drawText(QRectF(at.x() - r * 0.15, at.y() - r * 0.07, r * 0.3, r * 0.14), Qt::AlignCenter,
               QString::number(bearing));
  }
  p.setPen(ink);
  p.setFont(dial_font(r * 0.14, true));
  for (const Cardinal& cardinal : cardinals) {
    const QPointF at = dial.at(cardinal.bearing - up, 0.72);
    p.drawText(QRectF(at.x() - r * 0.12, at.y() - r * 0.09, r * 0.24, r * 0.18), Qt::AlignCenter,
               QString::fromLatin1(cardinal.letter));
  }
  QPolygonF north;
  // The apex points inward at 0.83 of the radius, and the base spans ±5° at 0.95.
  north << dial.at(-up, 0.83) << dial.at(-up + 5, 0.95) << dial.at(-up - 5, 0.95);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawPolygon(north);
}

// The lubber line: a solid wedge above the rose, pointing at the heading.
void paint_lubber_line(QPainter& p, const DialFrame& dial, const QColor& ink) {
  QPolygonF wedge;
  // The wedge has no `up` in its angle, so it stays at the top whatever the heading.
  wedge << dial.at(0, 0.8) << dial.at(4, 0.99) << dial.at(-4, 0.99);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawPolygon(wedge);
}

// The course over ground: a hollow ring on the rose, told from north's solid triangle by shape.
void paint_cog_mark(QPainter& p, const DialFrame& dial, double degrees, const DialColours& c,
                    const QColor& ink) {
  const double r = dial.radius;
  p.setPen(QPen(ink, std::max(2.0, r * 0.03)));
  // The ring is filled with the face colour, so it reads as hollow over the ticks. The stroke runs
  // from the ring's edge at 0.67 out to 0.8.
  p.setBrush(c.face);
  p.drawEllipse(dial.at(degrees, 0.6), r * 0.07, r * 0.07);
  p.drawLine(dial.at(degrees, 0.67), dial.at(degrees, 0.8));
}

}  // namespace

CompassDial::CompassDial(QWidget* parent) : QWidget(parent) {
  // `paintEvent` fills the whole rectangle first, so Qt need not clear behind it.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CompassDial::set_course(const Course& course) {
  // An unchanged course schedules no repaint.
  if (course == course_) return;
  course_ = course;
  update();
}

void CompassDial::set_dimmed(bool dimmed) {
  dimmed_ = dimmed;
  update();
}

void CompassDial::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const DialColours& c = dial_colours();
  const QColor ink = dimmed_ ? face_palette().dimmed_text : c.ink;
  p.fillRect(rect(), c.face);
  const DialFrame dial = DialFrame::fitting(QRectF(rect()));
  // With no heading the rose rests with north at the top.
  const double up = course_.heading_degrees.value_or(0);
  paint_rose(p, dial, up, c, ink);
  paint_lubber_line(p, dial, ink);
  // Course over ground is turned with the rose: a heading of 350 and a course of 10 put the mark
  // at 20, right of the top.
  if (course_.cog_degrees) paint_cog_mark(p, dial, *course_.cog_degrees - up, c, ink);
  const double r = dial.radius;
  p.setPen(c.faint);
  p.setFont(dial_font(r * 0.11, true));
  // The caption sits above the centre, the heading figure across it, and the north letter below.
  p.drawText(QRectF(dial.centre.x() - r * 0.4, dial.centre.y() - r * 0.3, r * 0.8, r * 0.13),
             Qt::AlignCenter, course_.caption);
  p.setPen(ink);
  p.setFont(dial_font(r * 0.26, true));
  p.drawText(QRectF(dial.centre.x() - r * 0.5, dial.centre.y() - r * 0.16, r, r * 0.34),
             Qt::AlignCenter, course_.heading_text);
  p.setFont(dial_font(r * 0.12, true));
  p.drawText(QRectF(dial.centre.x() - r * 0.2, dial.centre.y() + r * 0.19, r * 0.4, r * 0.14),
             Qt::AlignCenter, course_.north);
}

}  // namespace pelorix
