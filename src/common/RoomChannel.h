#pragma once

#include <algorithm>
#include <cstdint>

#include "common/LiveConfig.h"

namespace quelvar {

// The room-temperature channel an environment temperature names: a value of
// -100 or below gives no temperature but names analog channel
// trunc(-envTemp - 100) (-100 channel 0, -103.9 channel 3), when that is one
// of the analog channels in use (below analogNum, itself at most
// kMaxAnalogChannels). -1 when it names none (a temperature, NaN, or a
// channel not in use). The one spelling of the rule: every reader calls it,
// and only checks beyond it whether its own data hold that channel.
inline int32_t RoomChannelOf(double envTemp, int32_t analogNum) {
  if (!(envTemp <= -100.0)) return -1;
  const double named = -envTemp - 100.0;
  if (!(named < std::clamp(analogNum, 0, kMaxAnalogChannels))) return -1;
  return static_cast<int32_t>(named);
}

// The same for the live configuration's EnvTemp and Analog_Num.
inline int32_t RoomChannelOf(const LiveConfig& config) { return RoomChannelOf(config.EnvTemp, config.Analog_Num); }

}  // namespace quelvar
