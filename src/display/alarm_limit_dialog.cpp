// The limit dialog: a text field read by the alarm's own number rule, not a spin box that quietly
// drops the characters it does not expect.
#include "display/alarm_limit_dialog.h"

#include <cmath>
#include <optional>
#include <utility>

#include "nmea/units.h"
#include "quantity/units.h"
#include "watch/shallow_alarm.h"

namespace pelorix {

namespace {

constexpr double least_limit = 0.1;           // in the unit shown
constexpr double deepest_limit_metres = 999;  // the settings file keeps less than 1000 m

// The read-out's short form of the depth's unit, without its space; metres for a unit that is no
// length (a depth shown as sent before one came).
QString unit_name(nmea::Unit unit) {
  if (nmea::metres_in(unit) == 0) unit = nmea::Unit::metres;
  const std::string_view name = quantity::unit_row(unit).suffix.substr(1);
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

AlarmLimitDialog::AlarmLimitDialog(double limit_metres, nmea::Unit unit, std::string decimal_point,
                                   QWidget* parent)
    : QInputDialog(parent),
      unit_(unit),
      decimal_point_(std::move(decimal_point)),
      question_(QStringLiteral("Sound the alarm below (%1):").arg(unit_name(unit))),
      // Rounded down, so that the largest number the refusal names is itself taken.
      most_(std::floor(watch::depth_from_metres(deepest_limit_metres, unit) * 10) / 10) {
  setObjectName(QStringLiteral("AlarmLimitDialog"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Shallow alarm"));
  setInputMode(QInputDialog::TextInput);
  setLabelText(question_);
  setTextValue(number_text(watch::depth_from_metres(limit_metres, unit)));
  setOkButtonText(QStringLiteral("Arm"));
}

QString AlarmLimitDialog::number_text(double value) const {
  return QString::number(value, 'f', 1)
      .replace(QLatin1Char('.'), QString::fromStdString(decimal_point_));
}

void AlarmLimitDialog::done(int result) {
  if (result == QDialog::Accepted) {
    const std::optional<double> limit =
        watch::typed_depth(textValue().toStdString(), decimal_point_);
    if (!limit || *limit < least_limit || *limit > most_) {
      setLabelText(QStringLiteral("\u201C%1\u201D is not a plain number from %2 to %3.\n%4")
                       .arg(textValue(), number_text(least_limit), number_text(most_), question_));
      return;
    }
    if (armed) armed(watch::depth_to_metres(*limit, unit_));
  }
  QInputDialog::done(result);
}

// The limit is kept in metres, whatever unit it was asked in.
void ask_alarm_limit(SettingsStore& settings, nmea::Unit unit, std::string decimal_point,
                     QWidget* parent) {
  auto* dialog = new AlarmLimitDialog(settings.values().alarm.limit_metres, unit,
                                      std::move(decimal_point), parent);
  // One choice: the file is written once, with the limit and the alarm armed.
  dialog->armed = [&settings](double limit_metres) {
    settings.set({{SettingKey::alarm_limit_metres, limit_metres}, {SettingKey::alarm_armed, true}});
  };
  dialog->open();
}

}  // namespace pelorix
