/*
 * Y zoom helpers: they step a gain along kYZoomPresets, size and rescale the Y offset range for a
 * gain, read a typed graduation count, and give the hint text when a zoom step is refused.
 */
#include "view/YScaling.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace quelvar {

int YZoomPresetIndex(int32_t gain) {
  const auto* at = std::find(kYZoomPresets.begin(), kYZoomPresets.end(), gain);
  return at == kYZoomPresets.end() ? -1 : static_cast<int>(at - kYZoomPresets.begin());
}

// Picks the largest preset below gain; a gain at or below the smallest preset is returned
// unchanged.
int32_t NextSmallerYZoom(int32_t gain) {
  int32_t smaller = kYZoomPresets.front();
  for (int32_t preset : kYZoomPresets) {
    if (preset < gain) smaller = preset;
  }
  return gain <= kYZoomPresets.front() ? gain : smaller;
}

int32_t NextLargerYZoom(int32_t gain) {
  for (int32_t preset : kYZoomPresets) {
    if (preset > gain) return preset;
  }
  return gain;
}

// Gain 3 gives (15 - 4) / 2 = 5.
int32_t YOffsetHalfRange(int32_t gain) {
  if (gain <= 1) return 1;
  // gain x 2.5 - 2 truncated toward zero, in whole numbers: (5 x gain - 4) / 2.
  return static_cast<int32_t>((int64_t{gain} * 5 - 4) / 2);
}

// Keeps the offset at the same share of its range: position 10 going from gain 2 to gain 4 becomes
// 20.
int32_t RescaledYOffsetPosition(int32_t position, int32_t newGain, int32_t oldGain) {
  if (oldGain <= 0) return position;
  return static_cast<int32_t>(int64_t{position} * newGain / oldGain);
}

int32_t GraduationCountAnswer(const std::string& text) {
  // A whole number, blanks around it allowed.
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  if (begin < end && text[begin] == '+') ++begin;
  int64_t value = 0;
  const auto [stop, error] = std::from_chars(text.data() + begin, text.data() + end, value);
  // Empty text, text that is not a number, or text with anything after the number gives the
  // default count. A number too large for 64 bits gives the maximum when positive and the default
  // when negative.
  if (begin == end || error == std::errc::invalid_argument || stop != text.data() + end) return kDefaultGraduations;
  if (error == std::errc::result_out_of_range) return text[begin] == '-' ? kDefaultGraduations : kMaxGraduations;
  if (value < kMinGraduations) return kDefaultGraduations;
  return static_cast<int32_t>(std::min<int64_t>(value, kMaxGraduations));
}

// Mode 2 refuses both directions. Otherwise only enlarging at the largest preset, or compressing
// at the smallest, is refused; nullopt lets the step go ahead.
std::optional<std::string> YZoomStepRefusal(int32_t dataSourceMode, int32_t gain, bool larger) {
  constexpr int32_t kOscilloscopeSource = 2;
  if (dataSourceMode == kOscilloscopeSource) return "提示：双踪示波器的幅度在示波器操作面板中调整";
  if (larger && gain >= kYZoomPresets.back())
    return "提示：Y方向已放大到最大(" + std::to_string(kYZoomPresets.back()) + "倍)";
  if (!larger && gain <= kYZoomPresets.front())
    return "提示：Y方向已压缩到最小(" + std::to_string(kYZoomPresets.front()) + "倍)";
  return std::nullopt;
}

}  // namespace quelvar
