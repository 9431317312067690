// The day palette is the platform's own and is only ever put back, never built, so that a day
// face after a night is the same picture as one that never saw a night.
#include "display/night_mode.h"

#include <QApplication>
#include <QPalette>
#include <QToolTip>
#include <optional>

namespace pelorix {

namespace {

struct DayPalettes {
  QPalette application;
  QPalette tool_tip;
};

std::optional<DayPalettes> day_palettes;  // saved at the first switch to night
bool night_now = false;

}  // namespace

QPalette night_application_palette() {
  const FacePalette& c = night_palette;
  QPalette p;
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const bool disabled = group == QPalette::Disabled;
    const QColor text = disabled ? c.button_frame : c.text;
    p.setColor(group, QPalette::Window, c.body);
    p.setColor(group, QPalette::WindowText, text);
    p.setColor(group, QPalette::Base, c.field);
    p.setColor(group, QPalette::AlternateBase, c.button);
    p.setColor(group, QPalette::Text, text);
    p.setColor(group, QPalette::PlaceholderText, c.button_frame);
    p.setColor(group, QPalette::Button, c.button);
    p.setColor(group, QPalette::ButtonText, text);
    p.setColor(group, QPalette::BrightText, text);
    p.setColor(group, QPalette::Light, c.bevel_light);
    p.setColor(group, QPalette::Midlight, c.button_down);
    p.setColor(group, QPalette::Mid, c.button);
    p.setColor(group, QPalette::Dark, c.bevel_dark);
    p.setColor(group, QPalette::Shadow, c.field);
    p.setColor(group, QPalette::Highlight, c.button_frame);
    p.setColor(group, QPalette::HighlightedText, c.text);
    p.setColor(group, QPalette::ToolTipBase, c.body);
    p.setColor(group, QPalette::ToolTipText, text);
    p.setColor(group, QPalette::Link, text);
    p.setColor(group, QPalette::LinkVisited, text);
  }
  return p;
}

void set_night_mode(bool night) {
  if (night == night_now) return;
  if (!day_palettes) day_palettes = DayPalettes{QApplication::palette(), QToolTip::palette()};
  night_now = night;
  if (night) {
    const QPalette palette = night_application_palette();
    QToolTip::setPalette(palette);
    QApplication::setPalette(palette);
  } else {
    QToolTip::setPalette(day_palettes->tool_tip);
    QApplication::setPalette(day_palettes->application);
  }
  // Qt posts the change to each window. Delivered now, no paint that was already due can come
  // between and show a face half in day colours: a white field with red captions.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationPaletteChange);
}

bool night_mode() {
  return night_now;
}

const FacePalette& face_palette() {
  return night_now ? night_palette : day_palette;
}

}  // namespace pelorix
