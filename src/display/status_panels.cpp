// The panels follow the session and the recording.
#include "display/status_panels.h"

#include <QStringList>

#include "display/status_bar.h"
#include "monitor/monitoring.h"
#include "serial/port_mapping.h"
#include "session/session.h"
#include "source/source.h"

namespace pelorix {

StatusPanels::StatusPanels(StatusBar& bar, const Session& session, const Monitoring& monitoring,
                           const QString& comport)
    : QObject(&bar), bar_(bar), session_(session), monitoring_(monitoring), comport_(comport) {
  connect(&session, &Session::source_state_changed, this, &StatusPanels::show_source);
  connect(&monitoring, &Monitoring::recording_changed, this, &StatusPanels::show_recording);
}

namespace {

// The device or address behind a source: "COM1: /dev/ttyUSB0", or the network address.
QString detail_of(const Source& source, const QString& comport) {
  const QString address = source.address();
  const bool numbered = port_number(comport).has_value();
  return address.isEmpty() ? QString()
         : numbered        ? QStringLiteral("COM%1: %2").arg(comport, address)
                           : address;
}

// With several sources, one line each in the user's order: its state as panel 1 would show it,
// and what lies behind it.
QString every_source(const Session& session) {
  QStringList lines;
  for (std::size_t i = 0; i < session.source_count(); ++i) {
    const Source* source = session.source_at(i);
    if (!source) continue;
    const QString& entry = session.entry_at(i);
    QString behind = detail_of(*source, entry);
    if (behind.isEmpty()) behind = port_number(entry) ? QStringLiteral("COM%1").arg(entry) : entry;
    lines << QStringLiteral("Source %1: %2 (%3)").arg(i + 1).arg(source->status_text(), behind);
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

void StatusPanels::show_source() {
  const Source& source = *session_.source();
  bar_.set_panel_text(1, source.status_text());
  bar_.set_panel_detail(
      1, session_.source_count() > 1 ? every_source(session_) : detail_of(source, comport_));
}

void StatusPanels::show_recording() {
  bar_.set_panel_text(2, monitoring_.recording_panel_text());
  bar_.set_panel_detail(2, monitoring_.recording_detail());
}

}  // namespace pelorix
