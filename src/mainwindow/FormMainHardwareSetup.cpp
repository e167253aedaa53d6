// The main window's hardware set-up commands: the PID parameters, the torque
// sensors' tables and the properties of the channels the waveform shows.
#include <QAction>
#include <QMenu>
#include <algorithm>
#include <vector>

#include "mainwindow/FormMain.h"
#include "platform/UiHost.h"
#include "setup/FormCaliTorque.h"
#include "setup/FormCurChnProp.h"
#include "setup/FormPID.h"
#include "setup/PidSettings.h"
#include "view/ChannelScopes.h"

namespace quelvar {

void TFormMain::BuildHardwareSetupCommands() {
  connect(menuPIDConfig, &QAction::triggered, this, [this] { menuPIDConfigClick(); });
  connect(menuCaliTorque, &QAction::triggered, this, [this] { menuCaliTorqueClick(); });
  // First in the waveform's own pop-up menu.
  menuCurChnProp = new QAction(QStringLiteral("修改当前通道属性"), this);
  menuCurChnProp->setObjectName("menuCurChnProp");
  const QList<QAction*> items = PopupMenuBackGroud->actions();
  QAction* first = items.isEmpty() ? nullptr : items.front();
  PopupMenuBackGroud->insertAction(first, menuCurChnProp);
  connect(menuCurChnProp, &QAction::triggered, this, [this] { menuCurChnPropClick(); });
}

void TFormMain::menuPIDConfigClick() {
  if (RefusedInThisState(StateCommand::ChangeSettings)) return;
  // Created with the other windows at start; made here when none was given.
  if (pidDialog_ == nullptr) pidDialog_ = new TFormPID(state_, services_.registry, services_.ui, this);
  const AdChannelFrqFn channelFrq = state_.driver.Entries.ChannelFrq;
  state_.acq.PidPeriodMs = PidPeriodMsOf(state_.config, channelFrq);
  pidDialog_->SetEdits(PidEditsOf(state_.config, state_.acq.PidPeriodMs));
  // The dialog stores its values itself on OK.
  services_.ui.ShowModal(*pidDialog_);
}

void TFormMain::SetCaliTorqueDialog(TFormCaliTorque* dialog) {
  caliTorqueDialog_ = dialog;
  if (dialog == nullptr) return;
  // Stored tables that were put back on the identity curve: an editor that
  // read the tables itself tells them now; else the start-up that read them
  // has told them, and the editor shows the first when it opens.
  for (const std::string& problem : dialog->LoadProblems()) AppendRunLog("\r\n" + problem);
  if (dialog->LoadProblems().empty()) dialog->ShowLoadProblems(torqueLoadProblems_);
}

void TFormMain::menuCaliTorqueClick() {
  // Made at first use; the tables were read by the start-up.
  if (caliTorqueDialog_ == nullptr)
    SetCaliTorqueDialog(new TFormCaliTorque(state_, services_.registry, services_.ui, this));
  // Showing it again would refill it from the tables over the user's unsaved
  // edits: an open panel only comes to the front.
  if (caliTorqueDialog_->isVisible()) {
    caliTorqueDialog_->raise();
    caliTorqueDialog_->activateWindow();
    return;
  }
  services_.ui.ShowModal(*caliTorqueDialog_);
}

void TFormMain::menuCurChnPropClick() {
  if (const std::optional<std::string> refusal = NoWaveformRefusal(state_.display)) {
    PostStatusText(*refusal);
    return;
  }
  if (curChnPropDialog_ == nullptr)
    curChnPropDialog_ = new TFormCurChnProp(state_, services_.registry, services_.ui, this);
  const WaveViewState& v = state_.wave;
  const int32_t drawn =
      std::clamp(v.DrawnAnalogCount + v.DrawnSwitchCount, 0, static_cast<int32_t>(v.DrawnChannels.size()));
  curChnPropDialog_->LoadChannels(v.DrawnAnalogCount, v.DrawnSwitchCount,
                                  std::vector<int32_t>(v.DrawnChannels.begin(), v.DrawnChannels.begin() + drawn));
  if (services_.ui.ShowModal(*curChnPropDialog_) == platform::kModalOk) state_.wave.RepaintRequested = 1;
  // In any case; a hidden second window paints at its first tick when shown.
  RequestSecondDispRepaint();
}

}  // namespace quelvar
