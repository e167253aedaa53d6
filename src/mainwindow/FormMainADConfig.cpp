// The main window's AD card command: hands the AD card dialog the settings
// in force, shows it, and after OK puts the new card settings into force.
#include "acquisition/RecorderController.h"
#include "mainwindow/FormMain.h"
#include "platform/UiHost.h"
#include "records/ConfigCommands.h"
#include "records/RecordFileCheck.h"
#include "setup/ConfADSettings.h"
#include "setup/FormConfAD.h"

namespace quelvar {

void TFormMain::menuADConfigClick() {
  LiveConfig& c = state_.config;
  if (confADDialog_ == nullptr) {
    confADDialog_ = new TFormConfAD(state_, services_.registry, services_.ui, this);
    confADDialog_->ShowSimulateSource(c.SimulateType);
  }
  TFormConfAD& dialog = *confADDialog_;

  if (c.SimulateInterval < 0) c.SimulateInterval = 0;
  // A lent configuration keeps the rate it came with.
  if (state_.configInForce.TempConfigActive == 0) {
    c.ChannelRate = ComputeChannelRate(c, MakeRegistryContext(), c.Analog_Num);
  }
  // Without a driver only the virtual card is left.
  const bool noDriver = state_.driver.DriverUsable == 0;
  if (noDriver) c.SimulateAD = 1;
  dialog.Show(ConfADFieldsOf(c), state_.RunState == kRunIdle);
  dialog.SetStatusText(noDriver ? kOpenerNoDriverNotice : OpenerChannelRateLine(c.ChannelRate));

  const int32_t rememberedFrqSamp = c.FrqSamp;
  const float rememberedRate = c.ChannelRate;
  // A dialog that did not close with OK stored no card setting.
  if (services_.ui.ShowModal(dialog) != platform::kModalOk) return;

  // A replayed file lends its configuration, as a recorder start does; the
  // settings menu keeps the name of a configuration already lent.
  Recorder().LendReplayConfig(true);

  // The driver's rate for the own configuration; a lent one (or a card
  // without the rate entry) scales the rate it had to the new nominal one.
  const bool temporary = state_.configInForce.TempConfigActive == 1;
  if (!temporary && state_.driver.Entries.ChannelFrq != nullptr) {
    c.ChannelRate = ComputeChannelRate(c, MakeRegistryContext(), c.Analog_Num);
  } else {
    c.ChannelRate = ScaledChannelRate(c.FrqSamp, rememberedFrqSamp, rememberedRate);
  }

  DropShownData();
  if (!temporary) SaveConfigToRegistry();
}

}  // namespace quelvar
