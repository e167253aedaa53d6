#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/BinaryLayouts.h"
#include "common/LiveConfig.h"

namespace quelvar {

// The values of the machine's own configuration that the settings tree held
// as no finite number. Their fields hold a stand-in (the load's default) so
// the display and the dialogs have a number, but a stand-in is not the
// user's value: nothing arms a trigger on it, the settings written at exit
// leave the stored entry as it is (so the next start refuses it again), and
// a flag is cleared only when the user sets that field in its dialog or a
// configuration of valid values is taken as the own one.
struct RefusedSettings {
  // Per analog channel, which coefficients (kRefusedCoeA | ...).
  std::array<uint8_t, kMaxAnalogChannels> Channel{};
  // Per algorithm, one bit per set point.
  std::array<uint16_t, kMaxAlgorithms> SetPoints{};
  bool EnvTemp = false;

  bool Any() const;
  bool CoefficientRefused(int32_t channel, uint8_t which) const;
  // A or B: the conversion of the channel's codes is not the user's.
  bool ConversionRefused(int32_t channel) const;
  bool SetPointRefused(int32_t algorithm, int setPoint) const;
  bool AnySetPointRefused(int32_t algorithm) const;
  void Clear() { *this = RefusedSettings{}; }
};

inline constexpr uint8_t kRefusedCoeA = 1;
inline constexpr uint8_t kRefusedCoeB = 2;
inline constexpr uint8_t kRefusedPreAmp = 4;

// "通道2系数B", "3号启动算法定值" ...: every refused field by the name its
// dialog gives it, in the order of the tables.
std::vector<std::string> RefusedFieldNames(const RefusedSettings& refused, const LiveConfig& live);

// The one status line that names every refused field; empty when none.
std::string RefusedSettingsStatusText(const RefusedSettings& refused, const LiveConfig& live);

}  // namespace quelvar
