// Night mode for the whole program: every window Pelorix has or opens later turns dim red on
// black, through the application's palette, at once and without closing anything.
#pragma once

#include "display/instrument_face.h"

namespace pelorix {

// Switches the application's palette (and the hover hints') to night colours, or back to the
// ones the platform gave it. The widgets repaint in their next paint, all at once.
void set_night_mode(bool night);
bool night_mode();

// The face's colours in the current mode.
const FacePalette& face_palette();

// The palette every window gets at night, made from the face's night colours.
QPalette night_application_palette();

}  // namespace pelorix
