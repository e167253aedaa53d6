/*
 * Decides when mark values are worked out again. LiveDataOnShow tells live data from stored data.
 * MarkValuePace keeps the end and length of the last working-out: the caller asks Due, and after
 * working the values out it reports through WorkedOut.
 */
#include "view/MarkValuePace.h"

#include <algorithm>

#include "common/AppState.h"

namespace quelvar {

namespace {

constexpr int32_t kRecorderRingSource = 1;
constexpr int32_t kOscilloscopeSource = 2;

}  // namespace

bool LiveDataOnShow(const DisplayDescriptor& display, int32_t runState, int32_t oscilloscopePaused) {
  if (display.DataSourceMode == kRecorderRingSource) return runState == kRunRecording;
  if (display.DataSourceMode == kOscilloscopeSource) return runState == kRunOscilloscope && oscilloscopePaused == 0;
  return false;
}

bool MarkValuePace::Due(Clock::time_point now, bool live) const {
  // If the last working-out took 10 ms and ended at t, live values are due again from t + 30 ms.
  return !live || !workedOut_ || !live_ || now - end_ >= length_ * kRestFactor;
}

void MarkValuePace::WorkedOut(Clock::time_point start, Clock::time_point end, bool live) {
  workedOut_ = true;
  live_ = live;
  end_ = end;
  // A negative span counts as zero, which makes the next refresh due at once.
  length_ = std::max(end - start, Clock::duration::zero());
}

}  // namespace quelvar
