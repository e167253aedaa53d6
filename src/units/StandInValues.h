#pragma once

#include <cstdint>
#include <string>

#include "common/LiveConfig.h"
#include "common/RefusedSettings.h"
#include "units/ChannelValues.h"

namespace quelvar {

// Whether analog channel `channel`'s engineering values are computed from a
// stand-in of a value refused at load (common/RefusedSettings): its own A or
// B; for a thermocouple the program compensates, the cold-junction
// temperature or the A or B of the room-temperature channel named; for a
// torque-power channel, either of these of a factor. Such a value is no
// measurement: it is shown as kStandInValueText, never as a number, and it
// leaves the program as the channel's raw codes. The display gain scales
// the picture only and computes no value. False for a channel not in use.
bool ValueFromStandIn(const LiveConfig& live, const RefusedSettings& refused, int32_t channel);

// The same for a reader of the display data, by the refusals it was given.
bool ValueFromStandIn(const ChannelValueSource& source, int32_t channel);

// The refused field a thermocouple's cold junction rests on, by the name its
// dialog gives it: "环境温度" when that is refused, the named room channel's
// "通道3系数A" or "系数B" when its conversion is; empty when the cold
// junction is the user's own value or measured with the user's coefficients.
std::string ColdJunctionStandInField(const LiveConfig& live, const RefusedSettings& refused);

// Whether any channel in use has such values.
bool AnyValueFromStandIn(const LiveConfig& live, const RefusedSettings& refused);

// The A and B that make the linear conversion an engine or signal library is
// given, A + B x (code - VZero) / (ADMax - VZero) x 5, yield the code itself:
// a channel whose values rest on a stand-in goes to them as raw codes.
struct LinearCoefficients {
  float a = 0.0f;
  float b = 1.0f;
};
LinearCoefficients RawCodeCoefficients(const LiveConfig& live);

// Shown in place of a value computed from a stand-in, with no unit: the
// value is not known ("not read in", as the refusal's own text says).
inline constexpr const char* kStandInValueText = "未读入";

}  // namespace quelvar
