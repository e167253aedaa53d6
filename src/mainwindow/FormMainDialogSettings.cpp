// The settings that dialogs made at their first use edit but that the program
// needs from its start: the continuous-save names, the print settings, the
// save schedule, the torque tables, the experiment text and the oscilloscope
// panel's settings (the painting and the marks read them without the panel).
#include "acquisition/ExperimentText.h"
#include "acquisition/ScheduleDialogRules.h"
#include "auxwin/OscilTool.h"
#include "mainwindow/FormMain.h"
#include "setup/RecorderSettings.h"
#include "setup/TorqueCalibration.h"
#include "view/PrintSettings.h"

namespace quelvar {

void TFormMain::ReadDialogSettings() {
  const std::string& app = state_.startup.AppKeyName;
  platform::RegistryStore& store = services_.registry;
  state_.saving = LoadContinuousSaveSettings(store, app);
  LoadPrintSettings(store, app, state_.config, state_.print);
  LoadScheduleSettings(store, app, state_.config);
  std::string expTextRefusal;
  state_.ExpText = LoadExperimentText(store, app, &expTextRefusal);
  if (!expTextRefusal.empty()) {
    AppendRunLog("警告：" + expTextRefusal);
    PostStatusText("警告：" + expTextRefusal);
  }
  LoadOscilToolSettings(store, app, state_.oscilTool);
  // Tables that were put back on the identity curve are told at once.
  torqueLoadProblems_ = LoadTorqueTables(store, app, state_.torque);
  for (const std::string& problem : torqueLoadProblems_) AppendRunLog("\r\n" + problem);
  state_.startup.DialogSettingsRead = 1;
}

void TFormMain::SaveSettingsOfDialogsNotMade() {
  const std::string& app = state_.startup.AppKeyName;
  platform::RegistryStore& store = services_.registry;
  if (recorderSettingsDialog_ == nullptr) SaveContinuousSaveSettings(store, app, state_.saving);
  if (printPropDialog_ == nullptr) SavePrintSettings(store, app, state_.config, state_.print);
  if (scheduleSaveDialog_ == nullptr) SaveScheduleSettings(store, app, state_.config);
  if (caliTorqueDialog_ == nullptr) SaveTorqueTables(store, app, state_.torque);
  if (expTextWindow_ == nullptr) SaveExperimentText(store, app, state_.ExpText);
  if (oscilTool_ == nullptr) SaveOscilToolSettings(store, app, state_.oscilTool);
}

}  // namespace quelvar
