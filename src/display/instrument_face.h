// The instrument's look, drawn in code: the bezel picture, the icon and the fonts.
#pragma once

#include <QFont>
#include <QIcon>
#include <QImage>

class QPainter;

namespace pelorix {

// 376 x 256 from the top left: dark grey body in a bevel, with the white display field and its
// yellow title band.
void paint_background(QPainter& painter);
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
