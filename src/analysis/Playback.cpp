/*
 * Computes the steps of waveform playback without holding any state: whether a play command may
 * start, how far each tick scrolls, where a tick stops at an end of the data, and the clamped
 * speed settings with their captions. The caller keeps the position and settings and passes them
 * into each call.
 */
#include "analysis/Playback.h"

#include <algorithm>

#include "common/DialogNumbers.h"

namespace quelvar {

std::optional<std::string> PlayStartRefusal(int32_t dispValid, int32_t runState) {
  // Missing data is checked first, then a running acquisition.
  if (dispValid == 0) return std::string("警告：无波形可显示!");
  if (runState != 0) return std::string("警告：采集过程中不能持续显示波形!");
  return std::nullopt;
}

// Example: width 800 and playInc 4 give 200 points; a playInc below 1 counts as 1, and a width
// under playInc still moves 1.
int32_t PlaybackStep(int32_t displayWidth, int32_t playInc) { return std::max(displayWidth / std::max(playInc, 1), 1); }

PlaybackMove PlaybackTick(int32_t direction, int32_t position, int32_t step, int32_t dispPoints, int32_t displayWidth) {
  // 64 bits: a position near the end plus a step must not wrap.
  int64_t p = position;
  if (direction == kPlayEarlier) {
    p -= step;
    // Reaching or passing point 0 stops exactly at 0.
    if (p <= 0) return {0, true};
    return {static_cast<int32_t>(p), false};
  }
  if (direction == kPlayLater) {
    p += step;
    // Data shorter than the screen have their only screen at point 0.
    const int64_t last = std::max<int64_t>(int64_t{dispPoints} - displayWidth, 0);
    // Example: 5000 points and width 800 put the last screen at 4200; position 4100 plus a step of
    // 200 stops at 4200.
    if (p >= last) return {static_cast<int32_t>(last), true};
    return {static_cast<int32_t>(p), false};
  }
  // Any other direction, kPlayStopped among them, keeps the position and stops.
  return {position, true};
}

int32_t ClampPlayInterval(int64_t interval) {
  return static_cast<int32_t>(std::clamp<int64_t>(interval, kMinPlayInterval, kMaxPlayInterval));
}

int32_t ClampPlayInc(int64_t inc) { return static_cast<int32_t>(std::clamp<int64_t>(inc, kMinPlayInc, kMaxPlayInc)); }

// Example: 150 halves to 75 and is clamped back up to 100.
int32_t FasterPlayInterval(int32_t interval) { return ClampPlayInterval(interval / 2); }

int32_t SlowerPlayInterval(int32_t interval) { return ClampPlayInterval(int64_t{interval} * 2); }

namespace {
int32_t WholeNumberOr(const std::optional<std::string>& answer, int32_t current) {
  if (!answer) return current;
  // Text that ParseDialogInteger does not take keeps the current value.
  return ParseDialogInteger(*answer).value_or(current);
}
}  // namespace

int32_t PlayIntervalFromAnswer(const std::optional<std::string>& answer, int32_t current) {
  return ClampPlayInterval(WholeNumberOr(answer, current));
}

int32_t PlayIncFromAnswer(const std::optional<std::string>& answer, int32_t current) {
  return ClampPlayInc(WholeNumberOr(answer, current));
}

std::string PlayIntervalCaption(int32_t interval) { return "播放时间间隔(" + std::to_string(interval) + "ms)"; }

std::string PlayIncCaption(int32_t inc) { return "每次移动整屏的1/" + std::to_string(inc); }

}  // namespace quelvar
