#pragma once

#include "common/LiveConfig.h"

namespace quelvar::test {

// A small virtual-card recording: 2 analog channels, 2 switch inputs, 20
// rows a block, a 12-block ring and 3-block fault records, 20 kept.
inline void SetSmallRecording(LiveConfig& c) {
  c.Analog_Num = 2;
  c.Total_Line = 2;
  for (auto& line : c.LineTable) line.APhaseNum = 1;
  c.SW_Num = 2;
  c.NumSamp = 20;
  c.MaxBlock = 12;
  c.ChannelRate = 1000.0f;
  c.FrqSamp = 1000;
  c.SimulateAD = 1;
  c.FaultBlockNum = 3;
  c.CompressFaultBlockNum = 0;
  c.FileNum = 20;
}

}  // namespace quelvar::test
