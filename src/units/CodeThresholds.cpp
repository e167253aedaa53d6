#include "units/CodeThresholds.h"

#include <cmath>

#include "units/EngineeringUnits.h"

namespace quelvar {

namespace {

constexpr int32_t kLastCode = 65535;

}  // namespace

CodeCrossing CodesWhereValueCrosses(const LiveConfig& config, const TorqueTables& torque, const AnalogChannel& channel,
                                    double value) {
  const auto at = [&](int32_t code) { return RawToEngineering(config, torque, channel, static_cast<float>(code)); };
  const double first = at(0), last = at(kLastCode);
  if (std::isnan(value) || !std::isfinite(first) || !std::isfinite(last)) return {kLastCode, 0, true};
  // A falling conversion is searched as its mirror image.
  const bool rising = last >= first;
  const double sign = rising ? 1.0 : -1.0;
  const double target = sign * value;
  const auto signedAt = [&](int32_t code) { return sign * at(code); };
  // The first code whose value is above the target, and the first at or
  // above it: binary searches over a monotonic sequence.
  const auto firstCode = [&](auto beyond) {
    int32_t lo = 0, hi = kLastCode + 1;
    while (lo < hi) {
      const int32_t mid = lo + (hi - lo) / 2;
      if (beyond(signedAt(mid)))
        hi = mid;
      else
        lo = mid + 1;
    }
    return lo;
  };
  CodeCrossing crossing;
  crossing.UpTo = firstCode([&](double v) { return v > target; }) - 1;
  crossing.From = firstCode([&](double v) { return v >= target; });
  crossing.Rising = rising;
  return crossing;
}

CodeTest CodesBeyondValue(const CodeCrossing& crossing, bool valueAbove) {
  // Rising, codes above UpTo read more and codes below From less; falling,
  // the same two tests read less and more.
  if (valueAbove == crossing.Rising) return {crossing.UpTo, true};
  return {crossing.From, false};
}

}  // namespace quelvar
