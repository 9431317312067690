// The panels follow the session and the recording.
#include "display/status_panels.h"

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

void StatusPanels::show_source() {
  const Source& source = *session_.source();
  bar_.set_panel_text(1, source.status_text());
  const QString address = source.address();
  const bool numbered = port_number(comport_).has_value();
  bar_.set_panel_detail(1, address.isEmpty() ? QString()
                           : numbered        ? QStringLiteral("COM%1: %2").arg(comport_, address)
                                             : address);
}

void StatusPanels::show_recording() {
  bar_.set_panel_text(2, monitoring_.recording_panel_text());
  bar_.set_panel_detail(2, monitoring_.recording_detail());
}

}  // namespace pelorix
