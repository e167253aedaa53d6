#pragma once

#include <optional>
#include <string>

#include "common/WaveViewState.h"

namespace quelvar {

// The analog-speed dialog's edits as texts, filled from and read back into
// the view state of mark `mark` (1, else 2). The threshold, scale and unit
// are shared by both marks.
struct AnalogSpeedEdits {
  std::string NumP;        // pulse periods of an analog channel's reading
  std::string NumS;        // sample points of a counter channel's reading
  std::string ThresholdV;  // the pulse's mid level, an AD code
  std::string Scale;       // factor from frequency to speed
  std::string Units;       // the speed's unit
};

// The edits' labels, which name them in a refusal.
inline constexpr const char* kAnalogSpeedNumSLabel = "计数通道测转速需要的采样点数";
inline constexpr const char* kAnalogSpeedNumPLabel = "模拟量通道测转速所需周期数";
inline constexpr const char* kAnalogSpeedUnitsLabel = "转速的量纲名称";
inline constexpr const char* kAnalogSpeedScaleLabel = "测得频率到实际转速的变换系数";
inline constexpr const char* kAnalogSpeedThresholdLabel = "脉冲模拟量的中间电平(AD值)";

// The texts the dialog opens with. The scale shows two decimals, or as many
// digits as reading it back needs to give the stored factor again.
AnalogSpeedEdits AnalogSpeedEditsOf(const WaveViewState& view, int mark);

// The message refusing the first edit that differs from what was shown and
// cannot be read: a count or the threshold that is no whole number, a scale
// that is no number a float holds. Nothing when all can be read.
std::optional<std::string> AnalogSpeedRefusal(const AnalogSpeedEdits& shown, const AnalogSpeedEdits& typed);

// Reads back the edits that differ from what was shown; the others keep
// their values exactly. A typed count is at least 1; a typed threshold is
// brought into VZero..ADMax (each truncated); the unit is taken as typed.
// On a refusal (as above) nothing is stored and its message is returned.
std::optional<std::string> ApplyAnalogSpeedEdits(const AnalogSpeedEdits& shown, const AnalogSpeedEdits& typed,
                                                 float vZero, float adMax, int mark, WaveViewState& view);

// The dialog's read-out of a typed threshold: "等价电压" + volts with one
// decimal + "V". A text that is no integer reads as the zero code; the code
// is brought into 0..ADMax.
std::string ThresholdVoltText(const std::string& threshold, float vZero, float adMax);

}  // namespace quelvar
