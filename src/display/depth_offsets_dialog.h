// Where the depth transducer sits, asked in metres: how far below the waterline, and how far
// above the keel. From these Pelorix works out the depth below the surface and below the keel for
// a sounder that sends only the depth below itself.
#pragma once

#include <QDialog>

class QDoubleSpinBox;

namespace pelorix {

class SettingsStore;

class DepthOffsetsDialog : public QDialog {
  Q_OBJECT

 public:
  // Starts from the offsets `settings` hold; OK keeps both as one choice. `settings` must outlive
  // the dialog.
  DepthOffsetsDialog(SettingsStore& settings, QWidget* parent);

  void accept() override;

 private:
  SettingsStore& settings_;
  QDoubleSpinBox* below_waterline_;
  QDoubleSpinBox* keel_below_;
};

// Opens the dialog over `parent` without blocking the window: the read-outs go on meanwhile.
void ask_depth_offsets(SettingsStore& settings, QWidget* parent);

}  // namespace pelorix
