/*
 * Converts printer lengths to pixels and models fixed-scale pages. Each result is bounded so that
 * a zero, negative, huge or NaN input never yields a zero divisor or an overflow.
 */
#include "view/PrintLayout.h"

#include <algorithm>
#include <cmath>

namespace quelvar {

namespace {
constexpr double kInchesPerCentimetre = 0.39370078740157;
constexpr double kLongestLength = 1 << 30;
}  // namespace

// Example: 600 dots per inch gives about 236.2 pixels per centimetre; a resolution of zero or
// below counts as 1.
double PixelsPerCentimetre(int pixelsPerInchX) { return std::max(pixelsPerInchX, 1) * kInchesPerCentimetre; }

int32_t CentimetresToPixels(double cm, double pixelsPerCentimetre) {
  const double pixels = cm * pixelsPerCentimetre;
  // Any comparison with NaN is false, so zero, negative and NaN lengths all give 0. Infinity is
  // capped at 2^30.
  if (!(pixels > 0)) return 0;  // also NaN
  return static_cast<int32_t>(std::min(pixels, kLongestLength));
}

int32_t PerSampTimePointsFor(double perSampTimeMs, double channelRate) {
  // Milliseconds times rate over 1000, rounded half up. Example: 10 ms at 1000 samples per second
  // is 10.5, truncated to 10.
  const double points = perSampTimeMs * channelRate * 0.001 + 0.5;
  if (!(points >= 1)) return 1;
  return static_cast<int32_t>(std::min(points, kLongestLength));
}

int32_t FixedScalePrintableWidth(int32_t pageWidth, int32_t leftMargin, int32_t rightMargin, int32_t scaleAllowance) {
  const int64_t width = int64_t{pageWidth} - leftMargin - rightMargin - scaleAllowance;
  return static_cast<int32_t>(std::clamp<int64_t>(width, 10, INT32_MAX));
}

int32_t FixedScalePagePoints(int32_t printableWidth, int32_t perSampTimePoints, int32_t perPointCMPixels) {
  // Widened before multiplying. Example: 2000 pixels * 10 points / 50 pixels gives 400 points.
  const int64_t points = int64_t{printableWidth} * std::max(perSampTimePoints, 1) / std::max(perPointCMPixels, 1);
  return static_cast<int32_t>(std::clamp<int64_t>(points, 1, INT32_MAX));
}

int32_t FixedScalePageCount(int64_t displayWidth, int32_t pagePoints) {
  const int64_t p = std::max(pagePoints, 1);
  const int64_t low = (displayWidth + p - 1) / p;
  if (low <= 0) return 1;
  // Upper bound on the page count, used as well when a one-point page has no step.
  const int64_t high = (displayWidth * 10 / 9 + p) / p;
  const int64_t step = p * 9 / 10;
  // The fewest pages whose overlapping steps reach W, found directly: a
  // page of one point has no step, and then only the upper bound ends it.
  int64_t needed = 1;
  // Example: W 1000 and P 100 give step 90 and needed = 1 + 989 / 90 = 11, with low 10 and high
  // 12. The pages start at 0, 90 … 900, and the last one ends at 1000.
  if (displayWidth > p) needed = step > 0 ? 1 + (displayWidth - p + step - 1) / step : high;
  const int64_t n = std::min(std::max(needed, low), high);
  return static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
}

}  // namespace quelvar
