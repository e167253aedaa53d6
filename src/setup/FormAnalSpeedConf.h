#pragma once

#include <QDialog>

#include "common/AppState.h"
#include "platform/UiHost.h"
#include "setup/AnalogSpeedSettings.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quelvar::platform {
class RegistryStore;
}

namespace quelvar {

// The analog-speed dialog: the settings of the marks' analog-speed value.
// Its opener fills the edits, shows it and, when it closes with OK, reads
// back what was changed; the dialog shows the threshold as a voltage and
// keeps OK from closing over an edit that cannot be read.
class TFormAnalSpeedConf : public QDialog, public platform::ModalDialog {
  Q_OBJECT
 public:
  TFormAnalSpeedConf(AppState& state, platform::RegistryStore& registry, platform::UiHost& ui,
                     QWidget* parent = nullptr);
  ~TFormAnalSpeedConf() override;

  QLineEdit* EditNumS = nullptr;
  QLineEdit* EditNumP = nullptr;
  QLineEdit* EditUnits = nullptr;
  QLineEdit* EditScale = nullptr;
  QLineEdit* EditThresholdV = nullptr;
  QLabel* LabelVolt = nullptr;
  QPushButton* ButtonOK = nullptr;

  void EditThresholdVChange();
  void ButtonOKClick();
  void FormDestroy();

  // The edits' texts, written and read by the opener. The texts set are kept
  // to tell the edits the user changed.
  void SetEdits(const AnalogSpeedEdits& edits);
  AnalogSpeedEdits Edits() const;
  const AnalogSpeedEdits& ShownEdits() const { return shown_; }

  int RunModal() override;
  std::string DialogName() const override { return "FormAnalSpeedConf"; }

 private:
  AppState& state_;
  platform::RegistryStore& registry_;
  platform::UiHost& ui_;
  AnalogSpeedEdits shown_;
  bool destroyed_ = false;
};

}  // namespace quelvar
