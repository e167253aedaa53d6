/*
 * Reads, clamps and writes the FFT panel's settings under the application's "RawFFT" key, and
 * holds the rules of the panel's controls. LoadFftPanelSettings and SaveFftPanelSettings use the
 * same eighteen value names, so a saved panel reloads as it was, apart from the clamps Load
 * applies. The zoom commands change XZoom, XPoints and XPointMode in the settings, and
 * CopyZoomToView hands them to the plot view. The table functions turn a SpectrumResult into cell
 * texts, showing dB only for curves of the first group.
 */
#include "analysis/FftPanelSettings.h"

#include <algorithm>
#include <cmath>

#include "common/DialogNumbers.h"
#include "common/NumberFormat.h"
#include "platform/RegistryStore.h"
#include "units/StandInValues.h"

namespace quelvar {

const char* const kWindowKindNames[kWindowKinds] = {"矩形窗",     "Hamming窗", "Hann窗",
                                                    "Blackman窗", "Harris窗",  "三角窗"};
// Indexed by the kinds that AnalysisKindFromList accepts, 0 .. kAnalysisKinds - 1.
const char* const kAnalysisKindNames[kAnalysisKinds] = {"功率谱",     "功率谱+相位", "互功率谱",    "相干函数",
                                                        "传递函数",   "FFT自相关",   "FFT互相关",   "直接自相关",
                                                        "直接互相关", "1/N倍频带",   "幅度概率密度"};

// Doubles from 128 while the doubled value stays within `length`. For example, 1000 gives 128,
// 256, 512 and stops because 1024 is over 1000, so the result is 512. Zero or a negative length
// gives 128.
int32_t ClampFftLength(int64_t length) {
  int32_t n = kMinFftLength;
  while (n < kMaxFftLength && static_cast<int64_t>(n) * 2 <= length) n *= 2;
  return n;
}

// `previous` is clamped too, so a bad entry still yields a valid length.
int32_t FftLengthFromText(std::string_view text, int32_t previous) {
  const std::optional<int32_t> typed = ParseDialogInteger(text);
  return ClampFftLength(typed ? *typed : previous);
}

int32_t StepFftLength(int32_t length, bool up) {
  // The doubling is done in 64 bits so it cannot overflow. Halving 128 gives 64, which the clamp
  // raises back to 128, so stepping down at the minimum stays put.
  return ClampFftLength(up ? static_cast<int64_t>(length) * 2 : length / 2);
}

int32_t BandNFromText(std::string_view text) {
  return std::clamp(ParseDialogInteger(text).value_or(kDefaultBandN), 1, 10);
}

// A stored FFTResultType outside 0 .. 10 loads as -1 (see below).
int32_t AnalysisKindFromList(int32_t index) { return index >= 0 && index < kAnalysisKinds ? index : -1; }

std::string FftPanelKey(const std::string& appKeyName) { return "\\SOFTWARE\\" + appKeyName + "\\RawFFT"; }

FftPanelSettings LoadFftPanelSettings(platform::RegistryStore& registry, const std::string& appKeyName) {
  const std::string key = FftPanelKey(appKeyName);
  FftPanelSettings s;
  // ReadInt32 returning no value (a value that is missing or unreadable) takes `byDefault`.
  const auto readInt = [&](const char* name, int32_t byDefault) {
    return registry.ReadInt32(key, name).value_or(byDefault);
  };
  // Any nonzero stored value reads as true.
  const auto readBool = [&](const char* name, bool byDefault) { return readInt(name, byDefault ? 1 : 0) != 0; };
  s.Topmost = readBool("idTopmost", false);
  s.Engine.FFTLength = ClampFftLength(readInt("FFTLength", 1024));
  s.Engine.FFTWindowType = readInt("FFTWindowType", 0);
  s.Engine.FFTResultType = AnalysisKindFromList(readInt("FFTResultType", 0));
  s.MultiAxial = readBool("MultiAxial", false);
  s.Engine.DataOverlap = readBool("DataOverlap", false);
  s.LogAxial = readBool("LogAxial", false);
  s.Engine.RealtimeSpectrum = readBool("RealtimeSpectrum", false);
  s.XGridOn = readBool("XGridOn", true);
  s.YGridOn = readBool("YGridOn", true);
  s.InstValueOn = readBool("InstValueOn", true);
  s.InstTransparentOn = readBool("InstTransparentOn", true);
  s.WhiteBG = readBool("WhiteBG", true);
  s.XZoom = std::clamp(readInt("XZoomRawFFT", 1), 1, kMaxXZoom);
  s.YZoom = std::clamp(readInt("YZoomRawFFT", 1), 1, kMaxYZoom);
  // Only a lower bound here: the point count of a result is unknown until one exists.
  s.XPoints = std::max(readInt("XPointRawFFT", 100), kMinXPoints);
  s.XPointMode = readInt("idXPointRawFFT", 0);
  s.Engine.BandN = std::clamp(readInt("BandN", kDefaultBandN), 1, 10);
  return s;
}

void SaveFftPanelSettings(platform::RegistryStore& registry, const std::string& appKeyName, const FftPanelSettings& s) {
  const std::string key = FftPanelKey(appKeyName);
  const auto put = [&](const char* name, int32_t value) { registry.WriteInt32(key, name, value); };
  put("idTopmost", s.Topmost ? 1 : 0);
  put("FFTLength", s.Engine.FFTLength);
  put("FFTWindowType", s.Engine.FFTWindowType);
  put("FFTResultType", s.Engine.FFTResultType);
  put("XZoomRawFFT", s.XZoom);
  put("YZoomRawFFT", s.YZoom);
  put("XPointRawFFT", s.XPoints);
  put("idXPointRawFFT", s.XPointMode);
  put("MultiAxial", s.MultiAxial ? 1 : 0);
  put("DataOverlap", s.Engine.DataOverlap ? 1 : 0);
  put("LogAxial", s.LogAxial ? 1 : 0);
  put("RealtimeSpectrum", s.Engine.RealtimeSpectrum ? 1 : 0);
  put("XGridOn", s.XGridOn ? 1 : 0);
  put("YGridOn", s.YGridOn ? 1 : 0);
  put("InstValueOn", s.InstValueOn ? 1 : 0);
  put("InstTransparentOn", s.InstTransparentOn ? 1 : 0);
  put("WhiteBG", s.WhiteBG ? 1 : 0);
  put("BandN", s.Engine.BandN);
}

void CopyZoomToView(const FftPanelSettings& s, FrequencyPlotView& view) {
  view.XZoom = s.XZoom;
  view.XPointMode = s.XPointMode;
  view.XPoints = s.XPoints;
  view.YZoom = s.YZoom;
  view.MultiAxial = s.MultiAxial;
  view.XGrid = s.XGridOn;
  view.YGrid = s.YGridOn;
  view.InstValue = s.InstValueOn;
  view.TransparentInst = s.InstTransparentOn;
}

namespace {

// Within 10 .. numPoints (a result of fewer points shows them all).
int32_t PointsWithin(int32_t points, int32_t numPoints) {
  // The upper bound is never below 10. For example, points 5 with numPoints 3 gives min(10, 10) =
  // 10; points 600 with numPoints 500 gives 500.
  return std::min(std::max(points, kMinXPoints), std::max(numPoints, kMinXPoints));
}

}  // namespace

// The point count follows the factor: factor 4 on 1024 points shows 256. Factor 1000 on 512 points
// gives 0, which is raised to 10.
void ApplyXZoom(FftPanelSettings& s, int32_t factor, int32_t numPoints) {
  s.XZoom = std::clamp(factor, 1, kMaxXZoom);
  s.XPointMode = 0;
  s.XPoints = PointsWithin(numPoints / s.XZoom, numPoints);
}

void XZoomEnlarge(FftPanelSettings& s, int32_t numPoints) {
  // In factor mode the factor doubles, capped at 1000. In point mode the shown count halves, down
  // to at least 10.
  if (s.XPointMode == 0) {
    ApplyXZoom(s, std::min(s.XZoom * 2, kMaxXZoom), numPoints);
  } else {
    s.XPoints = std::max(s.XPoints / 2, kMinXPoints);
  }
}

void XZoomCompress(FftPanelSettings& s, int32_t numPoints) {
  if (s.XPointMode == 0) {
    ApplyXZoom(s, std::max(s.XZoom / 2, 1), numPoints);
  } else {
    // The doubling is capped at INT32_MAX so a huge XPoints cannot overflow before PointsWithin
    // bounds it.
    s.XPoints = PointsWithin(static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(s.XPoints) * 2, INT32_MAX)),
                             numPoints);
  }
}

void XZoomShowPoints(FftPanelSettings& s, int32_t points, int32_t numPoints) {
  s.XPoints = PointsWithin(points, numPoints);
  s.XPointMode = 1;
}

// The marks are taken relative to firstVisible. For example, with firstVisible 100, marks 20 and
// 50 and 1000 points: XPoints 31, limit 969, first 120, shift 20, and the marks become 0 and 30.
void XZoomBetweenMarks(FftPanelSettings& s, FrequencyPlotState& plot, int32_t numPoints, int32_t& firstVisible) {
  const int32_t lower = std::min(plot.Mark1, plot.Mark2);
  s.XPoints = std::max(std::abs(plot.Mark1 - plot.Mark2) + 1, kMinXPoints);
  s.XPointMode = 1;
  const int32_t limit = std::max(numPoints - s.XPoints, 0);
  // The upper bound is at least firstVisible, so a window already past `limit` is never pulled
  // back, and the bound is never below 0.
  const int32_t first = std::clamp(firstVisible + lower, 0, std::max(limit, firstVisible));
  const int32_t shift = first - firstVisible;
  firstVisible = first;
  plot.Mark1 -= shift;
  plot.Mark2 -= shift;
}

void ApplyYZoom(FftPanelSettings& s, int32_t factor) { s.YZoom = std::clamp(factor, 1, kMaxYZoom); }

std::string XZoomAnyCaption(int32_t factor) { return "X向放大?倍(" + std::to_string(factor) + ")"; }
std::string XZoomAnyPointCaption(int32_t points) { return "X向显示?点(" + std::to_string(points) + ")"; }
std::string YZoomAnyCaption(int32_t factor) { return "Y向放大?倍(" + std::to_string(factor) + ")"; }

int32_t TableColumns(int32_t tableWidth, int32_t defaultColumnWidth) {
  // The width is guarded against zero, and one column width is taken off. For example, width 800
  // with columns 100 wide gives 7 columns.
  return std::max(tableWidth / std::max(defaultColumnWidth, 1) - 1, 4);
}

int32_t TableFirstPoint(int32_t scroll, int32_t numPoints, int32_t columns) {
  // A scroll past the end stops at numPoints - columns. Fewer points than columns gives 0.
  return std::max(std::min(scroll, numPoints - columns), 0);
}

std::string TableHeader(const SpectrumResult& r, int32_t curve, bool log) {
  std::string name = r.CurveNames[static_cast<size_t>(curve)];
  // With NumCurves 6 and GroupCount 2, only curves 0 .. 2 get "(dB)". A GroupCount of 0 counts as
  // 1.
  if (log && curve < r.NumCurves / std::max(r.GroupCount, 1)) name += "(dB)";
  return name;
}

std::string TableCell(const SpectrumResult& r, int32_t row, int32_t point, bool log) {
  if (point < 0 || point >= r.NumPoints) return {};
  // Row 0 holds the X value, XOrigin + point × DeltaX.
  if (row == 0) return FormatGeneral(r.XOrigin + point * r.DeltaX, 6, 2);
  const int32_t curve = row - 1;
  if (curve >= 0 && curve < kMaxSpectrumCurves && r.CurveStandIn[static_cast<size_t>(curve)]) return kStandInValueText;
  // Values are stored curve by curve, NumPoints to a curve. An index past the stored values shows
  // 0.
  const size_t i = static_cast<size_t>(curve) * static_cast<size_t>(r.NumPoints) + static_cast<size_t>(point);
  const double v = i < r.Values.size() ? r.Values[i] : 0.0;
  const bool inGroup1 = curve < r.NumCurves / std::max(r.GroupCount, 1);
  // Log mode shows 10·log10(v), so 100 shows as 20 and 1 as 0.
  return FormatGeneral(log && inGroup1 ? 10.0 * std::log10(v) : v, 5, 3);
}

}  // namespace quelvar
