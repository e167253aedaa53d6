/*
 * Keeps the offline filter panel's eight values under the application's "FilterSetting" key and
 * the rules for its edit boxes. ReadFilterSetting reads each value on its own, keeps the struct's
 * default for any value it cannot read, and then passes the whole set through ClampFilterSetting.
 * WriteFilterSetting stores the values back unchecked. The *FromEdit functions turn an edit's text
 * into a new value, falling back to the previous value or to a fixed value. DesignCutoff limits
 * the cut-off that the FIR design receives.
 */
#include "analysis/FilterSettings.h"

#include <algorithm>
#include <cmath>

#include "common/DialogNumbers.h"
#include "common/NumberFormat.h"
#include "platform/RegistryKey.h"

namespace quelvar {

namespace {

// For appKeyName "App" the path is "\SOFTWARE\App\FilterSetting".
std::string KeyPath(const std::string& appKeyName) { return "\\SOFTWARE\\" + appKeyName + "\\FilterSetting"; }

// Keeps an index within 0..count-1 and replaces anything else with 0; for example Choice(5, 5) and
// Choice(-1, 3) both give 0.
int32_t Choice(int32_t value, int32_t count) { return value >= 0 && value < count ? value : 0; }

// A negative order becomes 1, but 0 passes through as 0; 2000 becomes kFilterOrderMax (1024).
int32_t ClampOrder(int32_t order) {
  if (order < 0) return 1;
  return std::min(order, kFilterOrderMax);
}

}  // namespace

FilterSetting ReadFilterSetting(platform::RegistryStore& store, const std::string& appKeyName) {
  FilterSetting s;
  const platform::RegistryKey key(store, KeyPath(appKeyName));
  s.FilterType = key.ReadInteger("FilterType").value_or(s.FilterType);
  s.FilterChnType = key.ReadInteger("FilterChnType").value_or(s.FilterChnType);
  s.FilterTimeType = key.ReadInteger("FilterTimeType").value_or(s.FilterTimeType);
  s.LowPassType = key.ReadInteger("LowPassType").value_or(s.LowPassType);
  s.LowPassOrder = key.ReadInteger("LowPassOrder").value_or(s.LowPassOrder);
  s.LowPassWindowType = key.ReadInteger("LowPassWindowType").value_or(s.LowPassWindowType);
  // A non-finite value becomes NaN rather than the default, so ClampFilterSetting turns it into
  // the 0.1 fallback.
  if (const auto v = key.ReadDouble("LowPassFrq")) {
    // A value beyond a float's range is no usable cut-off either.
    s.LowPassFrq = std::isfinite(*v) && std::abs(*v) <= 3.0e38 ? static_cast<float>(*v) : NAN;
  }
  s.IIRCoeA = key.ReadDouble("IIRCoeA").value_or(s.IIRCoeA);
  // Without this step, out-of-range or hand-edited stored values would reach the panel as they
  // are.
  ClampFilterSetting(s);
  return s;
}

void WriteFilterSetting(platform::RegistryStore& store, const std::string& appKeyName, const FilterSetting& s) {
  platform::RegistryKey key(store, KeyPath(appKeyName));
  key.WriteInteger("FilterType", s.FilterType);
  key.WriteInteger("FilterChnType", s.FilterChnType);
  key.WriteInteger("FilterTimeType", s.FilterTimeType);
  key.WriteInteger("LowPassType", s.LowPassType);
  key.WriteInteger("LowPassOrder", s.LowPassOrder);
  key.WriteInteger("LowPassWindowType", s.LowPassWindowType);
  // The float cut-off is widened to double for storage and read back with ReadDouble.
  key.WriteDouble("LowPassFrq", s.LowPassFrq);
  key.WriteDouble("IIRCoeA", s.IIRCoeA);
}

void ClampFilterSetting(FilterSetting& s) {
  s.FilterType = Choice(s.FilterType, kFilterTypeCount);
  s.FilterChnType = Choice(s.FilterChnType, 3);
  s.FilterTimeType = Choice(s.FilterTimeType, 3);
  s.LowPassType = Choice(s.LowPassType, 2);
  s.LowPassOrder = ClampOrder(s.LowPassOrder);
  s.LowPassWindowType = Choice(s.LowPassWindowType, 5);
  // The isfinite test also catches NaN, which a plain "< 0" comparison would let through; -5
  // becomes 0.1.
  if (!std::isfinite(s.LowPassFrq) || s.LowPassFrq < 0.0f) s.LowPassFrq = kFilterCutoffFallback;
  // NaN is tested first because std::clamp returns NaN unchanged: both of its comparisons are
  // false. So NaN becomes 0.95, and 1.5 becomes 1.0.
  s.IIRCoeA = std::isnan(s.IIRCoeA) ? FilterSetting{}.IIRCoeA : std::clamp(s.IIRCoeA, 0.0, 1.0);
}

// For text "1e40" the cap gives 3e38, so the float cast stays finite; text "-2" gives 0.1; text
// "abc" gives `last`.
float CutoffFromEdit(std::string_view text, float last) {
  const std::optional<double> v = ParseDialogReal(text);
  if (!v) return last;
  if (*v < 0.0) return kFilterCutoffFallback;
  // Beyond a float's range the design takes half the rate anyway.
  return static_cast<float>(std::min(*v, 3.0e38));
}

int32_t OrderFromEdit(std::string_view text, int32_t last) {
  const std::optional<int32_t> v = ParseDialogInteger(text);
  return v ? ClampOrder(*v) : last;
}

// `clamped` is reset first so that it is defined on every return, including the not-a-number path.
// "1.2" gives 1.0 with clamped true; "0.5" gives 0.5 with clamped false.
double CoefficientFromEdit(std::string_view text, double last, bool& clamped) {
  clamped = false;
  const std::optional<double> v = ParseDialogReal(text);
  if (!v) return last;
  const double a = std::clamp(*v, 0.0, 1.0);
  clamped = a != *v;
  return a;
}

// With analogNum 0 the upper bound is floored at 0, so the result is always 0. With 4 channels,
// "7" gives 3.
int32_t ChannelFromEdit(std::string_view text, int32_t analogNum) {
  const int32_t c = ParseDialogInteger(text).value_or(0);
  return std::clamp(c, 0, std::max(analogNum - 1, 0));
}

std::string CutoffText(double hz) { return FormatFixed(hz, 18, 2); }

std::string CoefficientText(double a) { return FormatGeneral(a, 7); }

std::string SampleRateText(double rate) { return "采样频率=" + FormatFixed(rate, 18, 2) + "Hz"; }

std::string ChannelHint(const std::string& channelName) { return "通道名称：" + channelName; }

// The negated test sends both NaN and negatives to 0.1. At rate 1000, a cut-off of 600 becomes
// 500; a rate of 0 or below leaves the cut-off unchanged.
double DesignCutoff(double cutoffHz, double rate) {
  if (!(cutoffHz >= 0.0)) cutoffHz = kFilterCutoffFallback;
  if (rate > 0.0 && cutoffHz > rate / 2.0) cutoffHz = rate / 2.0;
  return cutoffHz;
}

}  // namespace quelvar
