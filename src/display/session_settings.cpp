/*
 * Connects the settings store to the session's data path. Each follow call names the keys it
 * watches, the session as owner, and a lambda that reads the store's current values and hands them
 * to one session method. Several keys can share one lambda.
 */
#include "display/session_settings.h"

#include <chrono>
#include <cmath>

#include "session/session.h"
#include "settings/settings.h"

namespace pelorix {

void follow_session_settings(SettingsStore& settings, Session& session) {
  const SettingsStore& s = settings;
  Session* to = &session;
  settings.follow({SettingKey::accept_wrong_checksums}, to,
                  [to, &s] { to->accept_wrong_checksums(s.values().accept_wrong_checksums); });
  settings.follow({SettingKey::every_sentence}, to,
                  [to, &s] { to->read_every_sentence(s.values().every_sentence); });
  settings.follow({SettingKey::serial_lf_line_ends}, to,
                  [to, &s] { to->accept_lone_lf(s.values().serial_lf_line_ends); });
  // One follow covers four keys, so a change to any of them passes the whole derived group to the
  // session.
  settings.follow({SettingKey::compute_true_wind, SettingKey::transducer_below_waterline,
                   SettingKey::keel_below_transducer, SettingKey::damping},
                  to, [to, &s] { to->choose_derived(s.values().derived); });
  // The sources beside the port open once the port has (the window's start), and change with the
  // settings.
  settings.follow({SettingKey::more_sources}, to, [to, &s] {
    if (to->source()) to->set_more_sources(s.values().more_sources);
  });
  settings.follow({SettingKey::source_hold_off}, to, [to, &s] {
    // Seconds become whole milliseconds, rounded to the nearest: 2.5 s gives 2500 ms, and 0.0004 s
    // gives 0 ms.
    to->set_hold_off(
        std::chrono::milliseconds(std::llround(s.values().source_hold_off_seconds * 1000)));
  });
}

}  // namespace pelorix
