// Finding the instrument's widgets by name, as a user's assistive tool would.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QSerialPort>
#include <QString>

#include "form1.h"
#include "pty_port.h"

namespace pelorix::test {

inline QString value_text(const Form1& form, const char* box, int page) {
  auto* edit =
      form.findChild<QLineEdit*>(QStringLiteral("%1_%2").arg(QLatin1String(box)).arg(page));
  return edit ? edit->text() : QStringLiteral("<no %1_%2>").arg(QLatin1String(box)).arg(page);
}

inline QString panel_text(const Form1& form, int panel) {
  auto* label = form.findChild<QLabel*>(QStringLiteral("StatusBar1_Panel%1").arg(panel));
  return label ? label->text() : QStringLiteral("<no panel %1>").arg(panel);
}

inline QSerialPort* serial_port(const Form1& form) {
  return form.findChild<QSerialPort*>(QStringLiteral("MSComm1"));
}

inline const QString placeholder = QStringLiteral("- - - - -");

// A started window whose COM1 is a pseudo-terminal in a temporary ports folder.
struct StartedOnCom1 {
  PortsFolder folder;
  PtyPort pty{folder, 1};
  Form1 form{folder.mapping()};
  StartedOnCom1() { form.start(); }
};

}  // namespace pelorix::test
