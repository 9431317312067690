// Finding the instrument's widgets by name, as a user's assistive tool would.
#pragma once

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSerialPort>
#include <QString>
#include <QStringList>
#include <functional>

#include "display/face.h"
#include "display/form1.h"
#include "display/watchkeeper.h"
#include "pty_port.h"
#include "serial/serial_source.h"
#include "session/session.h"

namespace pelorix::test {

// What a test may read of the window's private state; the window names this probe its friend.
struct Form1Probe {
  static bool port_ok(const Form1& form) { return form.session_->is_open(); }
  static int current_page(const Form1& form) { return form.face_->page(); }
  static int lifetime(const Form1& form, nmea::Quantity quantity) {
    return form.session_->state().ticks_left(quantity);
  }
  static std::string_view pending(const Form1& form) { return form.session_->pending(); }
  static Source* source(const Form1& form) { return form.session_->source(); }
  static Watchkeeper* watchkeeper(const Form1& form) { return form.watch_; }
};

inline bool is_port_ok(const Form1& form) {
  return Form1Probe::port_ok(form);
}
inline int page_now(const Form1& form) {
  return Form1Probe::current_page(form);
}
// Ticks left before `quantity`'s read-outs blank.
inline int lifetime(const Form1& form, nmea::Quantity quantity) {
  return Form1Probe::lifetime(form, quantity);
}
// The window's watch: the alarm, the read-outs' ages, the data light's count.
inline Watchkeeper& watchkeeper_of(const Form1& form) {
  return *Form1Probe::watchkeeper(form);
}
// The characters received and not yet a line.
inline std::string_view pending_input(const Form1& form) {
  return Form1Probe::pending(form);
}
// The window's source, whatever its kind.
inline Source* source_of(const Form1& form) {
  return Form1Probe::source(form);
}
// The window's serial source, to step its watch on a failed port without waiting; nullptr when
// the window reads from the network.
inline SerialSource* serial_source(const Form1& form) {
  return qobject_cast<SerialSource*>(Form1Probe::source(form));
}

inline QString value_text(const Form1& form, const char* box, int page) {
  auto* edit =
      form.findChild<QLineEdit*>(QStringLiteral("%1_%2").arg(QLatin1String(box)).arg(page));
  return edit ? edit->text() : QStringLiteral("<no %1_%2>").arg(QLatin1String(box)).arg(page);
}

inline QString panel_text(const Form1& form, int panel) {
  auto* label = form.findChild<QLabel*>(QStringLiteral("StatusBar1_Panel%1").arg(panel));
  return label ? label->text() : QStringLiteral("<no panel %1>").arg(panel);
}

// Panel n's hover hint, with the device or address behind the source.
inline QString panel_hint(const Form1& form, int panel) {
  auto* label = form.findChild<QLabel*>(QStringLiteral("StatusBar1_Panel%1").arg(panel));
  return label ? label->toolTip() : QStringLiteral("<no panel %1>").arg(panel);
}

inline QSerialPort* serial_port(const Form1& form) {
  return form.findChild<QSerialPort*>(QStringLiteral("MSComm1"));
}

inline const QString placeholder = QStringLiteral("- - - - -");

// Sends bytes to the port in chunks, letting the window read after each, as a port delivers them.
// `after_each` runs once the window has read each chunk.
inline void feed_in_chunks(const PtyPort& pty, const QByteArray& bytes, qsizetype chunk,
                           const std::function<void()>& after_each = {}) {
  for (qsizetype at = 0; at < bytes.size(); at += chunk) {
    const QByteArray part = bytes.mid(at, chunk);
    pty.send(std::string_view(part.constData(), static_cast<std::size_t>(part.size())));
    QCoreApplication::processEvents();
    if (after_each) after_each();
  }
}

// The eight read-outs, page 1 to 4, Text1 before Text2.
inline QStringList readouts(const Form1& form) {
  QStringList texts;
  for (int page = 1; page <= 4; ++page) {
    texts << value_text(form, "Text1", page) << value_text(form, "Text2", page);
  }
  return texts;
}

// The units as a user picks them in the menu, one group after the other.
inline void choose_units(Form1& form, const nmea::UnitChoice& units) {
  form.settings().set(SettingKey::depth_unit, units.depth);
  form.settings().set(SettingKey::speed_unit, units.speed);
  form.settings().set(SettingKey::temperature_unit, units.temperature);
}

// The shallow-water alarm armed at a limit, as the limit dialog arms it.
inline void arm_alarm(Form1& form, double limit_metres) {
  form.settings().set(
      {{SettingKey::alarm_limit_metres, limit_metres}, {SettingKey::alarm_armed, true}});
}

// A started window whose COM1 is a pseudo-terminal in a temporary ports folder, with the default
// settings kept nowhere, or with `settings` of the test's own (which must outlive the rig).
struct StartedOnCom1 {
  PortsFolder folder;
  PtyPort pty{folder, 1};
  Form1 form;
  StartedOnCom1() : form(folder.mapping()) { form.start(); }
  explicit StartedOnCom1(SettingsStore& settings) : form(settings, folder.mapping()) {
    form.start();
  }
};

}  // namespace pelorix::test
