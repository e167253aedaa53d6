// The main window's recorder-settings command: hands the settings in force to
// the recorder-settings dialog, shows it, and after OK keeps and applies them.
#include "common/ConfigBounds.h"
#include "mainwindow/FormMain.h"
#include "platform/UiHost.h"
#include "setup/FormFBuff.h"
#include "setup/RecorderSettings.h"

namespace quelvar {

void TFormMain::menuQuelvarConfigClick() {
  if (RefusedInThisState(StateCommand::ChangeSettings)) return;
  LiveConfig& c = state_.config;
  // Created with the other windows at start; made here when none was given.
  if (recorderSettingsDialog_ == nullptr) {
    recorderSettingsDialog_ = new TFormFBuff(state_, services_.registry, services_.ui, this);
  }
  TFormFBuff& dialog = *recorderSettingsDialog_;

  c.SamplesPerCycle = SamplesPerCycleOf(c.ChannelRate, c.ACFrq);
  // A ratio of 1 stands for one AC cycle.
  if (c.CompressRatio == 1) c.CompressRatio = c.SamplesPerCycle;
  dialog.Show(RecorderFieldsOf(c, state_.saving));

  const int32_t maxBlockBefore = c.MaxBlock;
  if (services_.ui.ShowModal(dialog) != platform::kModalOk) return;
  if (state_.configInForce.TempConfigActive == 0) SaveConfigToRegistry();
  // Data of another ring no longer fit what is shown.
  if (c.MaxBlock != maxBlockBefore) DropShownData();
}

}  // namespace quelvar
