#include "units/StandInValues.h"

#include <algorithm>

#include "common/FiniteFields.h"
#include "units/ChannelValues.h"
#include "units/CodeValueMemo.h"
#include "units/EngineeringUnits.h"

namespace quelvar {

namespace {

int32_t ChannelsInUse(const LiveConfig& live) { return std::clamp(live.Analog_Num, 0, kMaxAnalogChannels); }

// The channel's own conversion and its cold junction; not the factors.
bool ConversionFromStandIn(const LiveConfig& live, const RefusedSettings& refused, int32_t channel) {
  if (refused.ConversionRefused(channel)) return true;
  if (!ReadsColdJunction(live.AnalogChannelTable[static_cast<size_t>(channel)].ChnIDDC)) return false;
  if (refused.EnvTemp) return true;
  const int32_t room = RoomChannel(live);
  return room >= 0 && refused.ConversionRefused(room);
}

}  // namespace

bool ValueFromStandIn(const LiveConfig& live, const RefusedSettings& refused, int32_t channel) {
  const int32_t channels = ChannelsInUse(live);
  if (channel < 0 || channel >= channels) return false;
  if (ConversionFromStandIn(live, refused, channel)) return true;
  const AnalogChannel& c = live.AnalogChannelTable[static_cast<size_t>(channel)];
  if (c.ChnIDDC != kChannelTorquePower) return false;
  for (const float factor : {c.ChnCoeA, c.ChnCoeB}) {
    // One level only: a factor channel's own factors are not followed.
    if (ConversionFromStandIn(live, refused, FactorChannel(factor, channels))) return true;
  }
  return false;
}

bool ValueFromStandIn(const ChannelValueSource& source, int32_t channel) {
  return source.refused != nullptr && ValueFromStandIn(source.config, *source.refused, channel);
}

std::string ColdJunctionStandInField(const LiveConfig& live, const RefusedSettings& refused) {
  // EnvTemp is named first, then the room channel's A, then its B; an empty string when none is
  // refused.
  if (refused.EnvTemp) return kEnvTempField;
  const int32_t room = RoomChannel(live);
  if (refused.CoefficientRefused(room, kRefusedCoeA)) return ChannelFieldName(room, kCoeAField);
  if (refused.CoefficientRefused(room, kRefusedCoeB)) return ChannelFieldName(room, kCoeBField);
  return {};
}

bool AnyValueFromStandIn(const LiveConfig& live, const RefusedSettings& refused) {
  if (!refused.Any()) return false;
  for (int32_t c = 0; c < ChannelsInUse(live); ++c) {
    if (ValueFromStandIn(live, refused, c)) return true;
  }
  return false;
}

LinearCoefficients RawCodeCoefficients(const LiveConfig& live) {
  // Undoes VoltsOfRaw: with VZero 2048 and ADMax 4095 the second coefficient is 409.4, and 2048 +
  // 409.4 x 2.5 = 3071.5.
  return {live.VZero, static_cast<float>((double{live.ADMax} - double{live.VZero}) / 5.0)};
}

}  // namespace quelvar
