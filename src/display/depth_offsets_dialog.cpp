// Spin boxes in centimetre steps: a transducer's place is measured on the hull with a tape. 0
// reads "not set", as the settings keep it, so that no depth is derived from an offset the user
// never gave.
#include "display/depth_offsets_dialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>

#include "settings/settings.h"

namespace pelorix {

namespace {

// Below the 100 m the settings file keeps: no hull is that deep.
constexpr double deepest_offset_metres = 99.99;

QDoubleSpinBox* offset_box(double metres, const QString& name, QWidget* parent) {
  auto* box = new QDoubleSpinBox(parent);
  box->setObjectName(name);
  box->setRange(0, deepest_offset_metres);
  box->setDecimals(2);
  box->setSingleStep(0.05);
  box->setSuffix(QStringLiteral(" m"));
  box->setSpecialValueText(QStringLiteral("not set"));
  box->setValue(metres);
  return box;
}

}  // namespace

DepthOffsetsDialog::DepthOffsetsDialog(SettingsStore& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
  setObjectName(QStringLiteral("DepthOffsetsDialog"));
  setWindowTitle(QStringLiteral("Depth offsets"));
  const model::DerivationChoice& derived = settings.values().derived;
  below_waterline_ = offset_box(derived.transducer_below_waterline,
                                QStringLiteral("TransducerBelowWaterline"), this);
  keel_below_ =
      offset_box(derived.keel_below_transducer, QStringLiteral("KeelBelowTransducer"), this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* form = new QFormLayout(this);
  form->addRow(QStringLiteral("Transducer below the waterline:"), below_waterline_);
  form->addRow(QStringLiteral("Keel below the transducer:"), keel_below_);
  form->addRow(buttons);
}

// One choice: the file is written once, with both offsets.
void DepthOffsetsDialog::accept() {
  settings_.set({{SettingKey::transducer_below_waterline, below_waterline_->value()},
                 {SettingKey::keel_below_transducer, keel_below_->value()}});
  QDialog::accept();
}

void ask_depth_offsets(SettingsStore& settings, QWidget* parent) {
  auto* dialog = new DepthOffsetsDialog(settings, parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

}  // namespace pelorix
