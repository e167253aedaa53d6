#include "units/CodeThresholds.h"

#include <cmath>

#include "units/EngineeringUnits.h"

namespace quelvar {

namespace {

constexpr int32_t kLastCode = 65535;

}  // namespace

CodeCrossing CodesWhereValueCrosses(const LiveConfig& config, const TorqueTables& torque, const AnalogChannel& channel,
                                    double value) {
  if (std::isnan(value)) return {kLastCode, 0};
  const auto at = [&](int32_t code) { return RawToEngineering(config, torque, channel, static_cast<float>(code)); };
  // A falling conversion is searched as its mirror image.
  const double sign = at(kLastCode) >= at(0) ? 1.0 : -1.0;
  const double target = sign * value;
  const auto signedAt = [&](int32_t code) { return sign * at(code); };
  // The first code whose value is above the target, and the first at or
  // above it: binary searches over a monotonic sequence.
  const auto first = [&](auto beyond) {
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
  crossing.UpTo = first([&](double v) { return v > target; }) - 1;
  crossing.From = first([&](double v) { return v >= target; });
  return crossing;
}

}  // namespace quelvar
