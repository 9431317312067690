// What the data path takes from the settings: the checksum policy, the newer sentences, the serial
// port's line ends, the derived values, the sources beside the port and their hold-off. Each
// applies now and again at every change.
#pragma once

namespace pelorix {

class Session;
class SettingsStore;

void follow_session_settings(SettingsStore& settings, Session& session);

}  // namespace pelorix
