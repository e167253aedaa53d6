#include "view/PhaseLock.h"

#include <algorithm>
#include <array>

#include "common/ConfigBounds.h"
#include "view/ChannelSamples.h"

namespace quelvar {

namespace {

// Mode `mode` at x2 = x(q), with x0 = x(q - 2), x1 = x(q - 1), x3 = x(q + 1)
// and x4 = x(q + 2); the level modes leave x3 and x4 unread. The vertex modes
// are handed runs of equal samples instead (see RunsAround).
bool Matches(PhaseLockMode mode, const std::array<int32_t, 5>& x, int32_t v) {
  const int x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3], x4 = x[4];
  switch (mode) {
    case PhaseLockMode::UpperVertex:
      return (x0 < x1 && x1 < x2 && x2 >= x3 && x2 >= x4) || (x0 <= x2 && x1 <= x2 && x2 > x3 && x3 > x4);
    case PhaseLockMode::LowerVertex:
      return (x0 > x1 && x1 > x2 && x2 <= x3 && x2 <= x4) || (x0 >= x2 && x1 >= x2 && x2 < x3 && x3 < x4);
    case PhaseLockMode::Rising:
      return x0 < x1 && x1 < x2 && x1 <= v && v <= x2;
    case PhaseLockMode::Falling:
      return x0 > x1 && x1 > x2 && x1 >= v && v >= x2;
    case PhaseLockMode::None:
      break;
  }
  return false;
}

// The vertex modes see a run of equal samples as one sample: the flat top of a
// quantised sine (2149, 2150 x 7, 2149) is one vertex, found at its first
// point, where comparing single samples finds none or a shoulder of the
// slope. `x` gets the values of the two runs before the run starting at
// point q, of that run and of the two after it; false when q is not the first
// point of its run or the data end first. Without equal neighbours the runs
// are the single samples q - 2 .. q + 2.
bool RunsAround(const ChannelSamples& samples, int64_t q, std::array<int32_t, 5>& x) {
  uint16_t word = 0;
  // The next value that differs from `from`, walking from point `i` by `step`.
  const auto nextRun = [&](int64_t i, int64_t step, int32_t from, int32_t& value) {
    for (; samples.Read(i, word); i += step) {
      if (word != from) {
        value = word;
        return true;
      }
    }
    return false;
  };
  if (!samples.Read(q, word)) return false;
  x[2] = word;
  if (!samples.Read(q - 1, word) || word == x[2]) return false;
  x[1] = word;
  if (!nextRun(q - 2, -1, x[1], x[0])) return false;
  int64_t end = q + 1;  // the first point past the run
  while (samples.Read(end, word) && word == x[2]) ++end;
  if (!samples.Read(end, word)) return false;
  x[3] = word;
  return nextRun(end + 1, 1, x[3], x[4]);
}

bool ReadSingles(const ChannelSamples& samples, int64_t q, std::array<int32_t, 5>& x) {
  uint16_t word = 0;
  for (int64_t i = 0; i <= 2; ++i) {
    if (!samples.Read(q - 2 + i, word)) return false;
    x[static_cast<size_t>(i)] = word;
  }
  return true;
}

}  // namespace

int32_t PhaseLockPoint(const PhaseLockData& data, int32_t channel, PhaseLockMode mode, uint16_t level,
                       int32_t displayWidth) {
  if (data.Display == nullptr || data.Layout == nullptr || mode == PhaseLockMode::None) return 0;
  if (channel < 0 || channel >= data.AnalogNum) return 0;
  const DisplayDescriptor& display = *data.Display;
  const int64_t maxMulti = std::clamp(data.Layout->MaxMultiFreq, 1, kMaxMultiFreq);
  const int32_t rate = OscilloscopeRateOf(*data.Layout, channel, data.AnalogNum);
  const ChannelSamples samples = ChannelSamplesOf(display, *data.Layout, data.NumSamp, channel, rate);
  const int64_t count = samples.Count();
  // The view starting at the match must still fit before the end of the
  // data: its first display point below DispPoints - DisplayWidth (with
  // single-rate data, rows below DispRows - DisplayWidth).
  const int64_t pointLimit =
      std::min<int64_t>(display.DispPoints, static_cast<int64_t>(display.DispRows) * maxMulti) - displayWidth;
  // The vertex modes look at least two samples ahead, the level modes only back.
  const bool vertex = mode == PhaseLockMode::UpperVertex || mode == PhaseLockMode::LowerVertex;
  const int64_t ahead = vertex ? 2 : 0;
  std::array<int32_t, 5> x{};
  for (int64_t q = 2; q + ahead < count; ++q) {
    const int64_t point = q * maxMulti / rate;
    if (point >= pointLimit) break;
    const bool read = vertex ? RunsAround(samples, q, x) : ReadSingles(samples, q, x);
    if (read && Matches(mode, x, level)) return static_cast<int32_t>(point);
  }
  return 0;
}

void FindPhaseLockPoint(const PhaseLockData& data, int32_t channel, PhaseLockMode mode, uint16_t level,
                        WaveViewState& view) {
  if (channel >= data.AnalogNum) return;
  view.XPosition = PhaseLockPoint(data, channel, mode, level, view.DisplayWidth);
}

}  // namespace quelvar
