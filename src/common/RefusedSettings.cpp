#include "common/RefusedSettings.h"

#include <algorithm>
#include <utility>

#include "common/FiniteFields.h"

namespace quelvar {

namespace {

bool ChannelInRange(int32_t channel) { return channel >= 0 && channel < kMaxAnalogChannels; }
bool AlgorithmInRange(int32_t algorithm) { return algorithm >= 0 && algorithm < kMaxAlgorithms; }

}  // namespace

bool RefusedSettings::Any() const {
  const auto set = [](auto v) { return v != 0; };
  return EnvTemp || std::any_of(Channel.begin(), Channel.end(), set) ||
         std::any_of(SetPoints.begin(), SetPoints.end(), set);
}

bool RefusedSettings::CoefficientRefused(int32_t channel, uint8_t which) const {
  return ChannelInRange(channel) && (Channel[static_cast<size_t>(channel)] & which) != 0;
}

bool RefusedSettings::ConversionRefused(int32_t channel) const {
  return CoefficientRefused(channel, kRefusedCoeA | kRefusedCoeB);
}

bool RefusedSettings::SetPointRefused(int32_t algorithm, int setPoint) const {
  return AlgorithmInRange(algorithm) && setPoint >= 0 && setPoint < kAlgorithmSetPoints &&
         (SetPoints[static_cast<size_t>(algorithm)] & (1u << setPoint)) != 0;
}

bool RefusedSettings::AnySetPointRefused(int32_t algorithm) const {
  return AlgorithmInRange(algorithm) && SetPoints[static_cast<size_t>(algorithm)] != 0;
}

std::vector<std::string> RefusedFieldNames(const RefusedSettings& refused, const LiveConfig& live) {
  std::vector<std::string> names;
  if (refused.EnvTemp) names.emplace_back(kEnvTempField);
  for (int32_t i = 0; i < kMaxAnalogChannels; ++i) {
    for (const auto& [bit, field] : {std::pair{kRefusedCoeA, kCoeAField}, std::pair{kRefusedCoeB, kCoeBField},
                                     std::pair{kRefusedPreAmp, kPreAmpField}}) {
      if (refused.CoefficientRefused(i, bit)) names.push_back(ChannelFieldName(i, field));
    }
  }
  for (int32_t i = 0; i < kMaxAlgorithms; ++i) {
    for (int j = 0; j < kAlgorithmSetPoints; ++j) {
      if (refused.SetPointRefused(i, j)) {
        names.push_back(AlgorithmSetPointName(i, live.AlgorithmTable[static_cast<size_t>(i)].Type, j));
      }
    }
  }
  return names;
}

std::string RefusedSettingsStatusText(const RefusedSettings& refused, const LiveConfig& live) {
  const std::vector<std::string> names = RefusedFieldNames(refused, live);
  if (names.empty()) return {};
  std::string text = "警告：设置中";
  for (size_t k = 0; k < names.size(); ++k) text += (k == 0 ? "" : "、") + names[k];
  return text + "不是有效的数值，未读入，用到它的启动算法不投入，请在对话框中重新设置";
}

}  // namespace quelvar
