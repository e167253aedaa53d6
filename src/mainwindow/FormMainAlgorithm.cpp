// The main window's trigger-algorithm command: hands the algorithm editor the
// live table and settings, shows it, and keeps what it stored.
#include "mainwindow/FormMain.h"
#include "setup/AlgorithmEditor.h"
#include "setup/FormAlgorithm.h"

namespace quelvar {

void TFormMain::menuAlgorithmClick() {
  if (RefusedInThisState(StateCommand::ChangeSettings)) return;
  const LiveConfig& c = state_.config;
  // Created with the other windows at start; made here when none was given.
  if (algorithmDialog_ == nullptr)
    algorithmDialog_ = new TFormAlgorithm(state_, services_.registry, services_.ui, this);
  TFormAlgorithm& dialog = *algorithmDialog_;
  LoadWorkCopy(c, dialog.Work(), &RefusedInForce(state_));
  dialog.ShowAlgorithms();
  dialog.Show(AlgorithmOkFieldsOf(c));
  services_.ui.ShowModal(dialog);  // OK has stored its values; either way the settings are kept
  if (state_.configInForce.TempConfigActive == 0) SaveConfigToRegistry();
}

}  // namespace quelvar
