// The question for the shallow alarm's limit, in the unit the depth read-out shows.
#pragma once

#include <QInputDialog>
#include <functional>
#include <string>

#include "nmea/readings.h"
#include "settings/settings.h"

namespace pelorix {

// Takes the limit only as the user typed it: text that is no plain positive number, or lies
// outside the limits the settings file keeps, is refused with the reason and stays in the field as
// typed, to be mended. A field that dropped what it could not read would arm "1e9" at 19.
class AlarmLimitDialog : public QInputDialog {
 public:
  // `decimal_point`: the user's separator (UTF-8), as the read-outs write it.
  AlarmLimitDialog(double limit_metres, nmea::Unit unit, std::string decimal_point,
                   QWidget* parent);

  // Hears the limit in metres when the user arms with one that is good.
  std::function<void(double)> armed;

 protected:
  void done(int result) override;

 private:
  QString number_text(double value) const;

  nmea::Unit unit_;
  std::string decimal_point_;
  QString question_;
  double most_;  // in the unit shown
};

// Asks for the limit over `parent` in `unit`, starting from the one `settings` hold, and arms the
// alarm at the limit the user gives. The dialog does not block the window: depths and the alarm
// go on while the user types. `settings` must outlive the dialog.
void ask_alarm_limit(SettingsStore& settings, nmea::Unit unit, std::string decimal_point,
                     QWidget* parent);

}  // namespace pelorix
