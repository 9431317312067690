// The instrument's look, drawn in code: the bezel picture, the icon and the fonts.
#pragma once

#include <QFont>
#include <QIcon>
#include <QImage>
#include <QRect>

class QPainter;

namespace pelorix {

// The colours of the face, named once.
struct FacePalette {
  QColor body;          // the bezel's dark grey
  QColor bevel_light;   // the bevel's lit edge, top and left
  QColor bevel_dark;    // its shaded edge, bottom and right
  QColor band;          // the title band
  QColor field;         // the display field behind the read-outs
  QColor text;          // read-outs, captions, title and button captions
  QColor button;        // a page button
  QColor button_down;   // a page button while pressed
  QColor button_frame;  // the thin frame of a page button
  QColor dimmed_text;   // a read-out that is stale or from a receiver without a fix
  QColor alarm_band;    // the title band while an alarm flashes
  QColor alarm_text;    // the title on the alarm band
  QColor light_off;     // the data light with nothing arriving
  QColor light_on;      // the data light as a sentence arrives
  QColor light_error;   // the data light while the source is in error
};

inline const FacePalette day_palette{
    QColor(64, 64, 64),    QColor(208, 208, 208), QColor(8, 8, 8),       QColor(224, 225, 165),
    QColor(255, 255, 255), QColor(0, 0, 0),       QColor(255, 255, 255), QColor(216, 216, 216),
    QColor(160, 160, 160), QColor(168, 168, 168), QColor(208, 0, 0),     QColor(255, 255, 255),
    QColor(24, 24, 24),    QColor(0, 200, 64),    QColor(224, 0, 0),
};

// Night: dim red on black, so that the screen does not take a helmsman's night vision. No colour
// has green or blue, and the text is bright enough to read on the black field. An alarm is bright
// red with black text, never white: it must be seen without taking the eyes' adaptation.
inline const FacePalette night_palette{
    QColor(40, 0, 0),  QColor(72, 0, 0), QColor(4, 0, 0),  QColor(56, 0, 0),  QColor(0, 0, 0),
    QColor(176, 0, 0), QColor(32, 0, 0), QColor(64, 0, 0), QColor(96, 0, 0),  QColor(80, 0, 0),
    QColor(255, 0, 0), QColor(0, 0, 0),  QColor(16, 0, 0), QColor(176, 0, 0), QColor(255, 0, 0),
};

// The title band at the top of the display field, as the background picture paints it.
inline constexpr QRect title_band(24, 24, 243, 24);

// 376 x 256 from the top left: dark grey body in a bevel, with the white display field and its
// yellow title band.
void paint_background(QPainter& painter, const FacePalette& palette = day_palette);
QImage background_picture();  // the same, as a picture

// The application icon, 32 x 32 and 16 x 16.
QImage icon_image(int size);
QIcon app_icon();

// The fonts of the face. The family is installed with the project's dependencies so that every
// machine renders the same widths.
inline constexpr const char* face_font_family = "Liberation Sans";
QFont readout_font();
QFont caption_font();

}  // namespace pelorix
