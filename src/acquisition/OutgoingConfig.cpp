#include "acquisition/OutgoingConfig.h"

#include <algorithm>
#include <cstring>

#include "acquisition/AlgorithmPreparation.h"
#include "records/ConfigCommands.h"
#include "units/EngineeringUnits.h"
#include "units/StandInValues.h"

namespace quelvar {

void BuildOutgoingConfigRecord(const AppState& state, ConfigRecord& out) {
  const LiveConfig& live = state.config;
  BuildConfigRecord(live, BuildExtrasOf(state), out);
  const RefusedSettings& refused = RefusedInForce(state);
  if (!refused.Any()) return;
  // The counts are clamped to the array sizes, so a count out of range never indexes past
  // Algorithms or Channels.
  for (int32_t i = 0; i < std::clamp(live.Algorithm_Num, 0, kMaxAlgorithms); ++i) {
    if (!AlgorithmRefusedValue(live, refused, i).empty()) out.Algorithms[i].Type = 0;
  }
  for (int32_t c = 0; c < std::clamp(live.Analog_Num, 0, kMaxAnalogChannels); ++c) {
    if (!ValueFromStandIn(live, refused, c)) continue;
    ConfigChannelEntry& e = out.Channels[c];
    e.ChnIDDC = kChannelRawCode;
    // A is 0 and B is 1, so each value shown is the card's code itself.
    e.ChnCoeA = 0.0f;
    e.ChnCoeB = 1.0f;
    std::memset(e.ChnUnits, 0, sizeof e.ChnUnits);
  }
}

}  // namespace quelvar
