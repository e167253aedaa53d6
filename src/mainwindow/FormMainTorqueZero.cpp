// The main window's torque-zero command.
#include <algorithm>
#include <span>

#include "mainwindow/FormMain.h"
#include "units/EngineeringUnits.h"
#include "view/TorqueZero.h"

namespace quelvar {

// Zeroes the torque channels from the block at the current offset. When that succeeds and no
// temporary configuration is active, it clears the kRefusedCoeA bit of each torque channel. A
// status message follows in every case.
void TFormMain::ToolButtonTorqueZeroClick() {
  AcquisitionState& acq = state_.acq;
  std::span<const uint16_t> block;
  // An offset at or past the buffer's end leaves the block empty rather than taking an
  // out-of-range subspan.
  if (acq.CurrentBlockOffset < acq.BlockWithPrefix.size())
    block = std::span<const uint16_t>(acq.BlockWithPrefix).subspan(acq.CurrentBlockOffset);
  const TorqueZeroResult result = ZeroTorqueChannels(state_.config, state_.torque, state_.layout,
                                                     RefusedInForce(state_), state_.display.DataSourceMode, block);
  // The zero just taken is the user's coefficient A of each torque channel.
  if (result.outcome == TorqueZeroOutcome::Zeroed && state_.configInForce.TempConfigActive == 0) {
    // The clamp keeps a negative or oversized Analog_Num inside the channel table.
    for (int32_t c = 0; c < std::clamp(state_.config.Analog_Num, 0, kMaxAnalogChannels); ++c) {
      if (!IsTorqueChannelType(state_.config.AnalogChannelTable[static_cast<size_t>(c)].ChnIDDC)) continue;
      uint8_t& flags = state_.refused.Channel[static_cast<size_t>(c)];
      flags = static_cast<uint8_t>(flags & ~kRefusedCoeA);
    }
  }
  PostStatusText(TorqueZeroMessage(result));
}

}  // namespace quelvar
