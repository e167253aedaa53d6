/*
 * Edits the analog speed settings of mark 1 or 2 in WaveViewState. AnalogSpeedEditsOf produces the
 * texts shown in the dialog. AnalogSpeedRefusal compares the typed texts with the shown ones and
 * parses only those that differ. ApplyAnalogSpeedEdits first refuses, then writes only the changed
 * fields, so an unchanged field is never re-parsed or rounded. ThresholdVoltText turns a threshold
 * code into the voltage between the zero and full-scale codes.
 */
#include "setup/AnalogSpeedSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "common/DialogNumbers.h"
#include "common/NumberFormat.h"

namespace quelvar {

namespace {

constexpr int kPrecision = 7;
constexpr double kFullScaleVolts = 5.0;

// Any mark other than 1 uses the second set of fields.
bool IsMarkOne(int mark) { return mark == 1; }

int32_t Truncated(float value) {
  // The conversion saturates: for example, 3e9 gives INT32_MAX, and NaN fails the test and gives
  // INT32_MIN.
  if (!(std::fabs(value) < 2147483647.0f)) return value > 0 ? INT32_MAX : INT32_MIN;
  return static_cast<int32_t>(value);
}

// A number a float field can hold; beyond its range every speed would be
// infinite.
std::optional<float> FloatOf(const std::string& text) {
  const std::optional<double> value = ParseDialogReal(text);
  if (!value || std::fabs(*value) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(*value);
}

// `usual` when it reads back as `value`, else the fewest significant digits
// that do.
std::string ShownFloat(float value, std::string usual) {
  if (FloatOf(usual) == value) return usual;
  // Nine significant digits are enough to read back any finite float, so the loop stops by 9.
  for (int digits = 7; digits <= 9; ++digits) {
    std::string text = FormatGeneral(value, digits);
    if (FloatOf(text) == value) return text;
  }
  return ExactRealText(value);
}

}  // namespace

AnalogSpeedEdits AnalogSpeedEditsOf(const WaveViewState& view, int mark) {
  const bool one = IsMarkOne(mark);
  return {std::to_string(one ? view.MarkAnalSpeedNumP1 : view.MarkAnalSpeedNumP2),
          std::to_string(one ? view.MarkAnalSpeedNumS1 : view.MarkAnalSpeedNumS2),
          std::to_string(view.MarkAnalSpeedThresholdV),
          ShownFloat(view.MarkAnalSpeedScale, FormatFixed(view.MarkAnalSpeedScale, kPrecision, 2)), view.MarkSpeedUnit};
}

std::optional<std::string> AnalogSpeedRefusal(const AnalogSpeedEdits& shown, const AnalogSpeedEdits& typed) {
  for (const auto& [field, label] : {std::pair{&AnalogSpeedEdits::NumS, kAnalogSpeedNumSLabel},
                                     std::pair{&AnalogSpeedEdits::NumP, kAnalogSpeedNumPLabel},
                                     std::pair{&AnalogSpeedEdits::ThresholdV, kAnalogSpeedThresholdLabel}}) {
    const std::string& text = typed.*field;
    // A field left as shown is never parsed.
    if (text != shown.*field && !ParseDialogInteger(text)) return FieldNotAnIntegerMessage(label, text);
  }
  if (typed.Scale != shown.Scale && !FloatOf(typed.Scale))
    return FieldNotANumberMessage(kAnalogSpeedScaleLabel, typed.Scale);
  return std::nullopt;
}

std::optional<std::string> ApplyAnalogSpeedEdits(const AnalogSpeedEdits& shown, const AnalogSpeedEdits& typed,
                                                 float vZero, float adMax, int mark, WaveViewState& view) {
  // The refusal comes first, so a refused dialog changes no field of the view.
  if (std::optional<std::string> refusal = AnalogSpeedRefusal(shown, typed)) return refusal;
  const bool one = IsMarkOne(mark);
  int32_t& periods = one ? view.MarkAnalSpeedNumP1 : view.MarkAnalSpeedNumP2;
  int32_t& points = one ? view.MarkAnalSpeedNumS1 : view.MarkAnalSpeedNumS2;
  // The refusal check guarantees the parse succeeds here. Counts below 1 become 1.
  if (typed.NumP != shown.NumP) periods = std::max(*ParseDialogInteger(typed.NumP), 1);
  if (typed.NumS != shown.NumS) points = std::max(*ParseDialogInteger(typed.NumS), 1);
  if (typed.ThresholdV != shown.ThresholdV) {
    int32_t threshold = *ParseDialogInteger(typed.ThresholdV);
    // The threshold is kept between the zero and full-scale codes. The comparison is done in float
    // and the result is truncated.
    if (threshold < vZero) {
      threshold = Truncated(vZero);
    } else if (threshold > adMax) {
      threshold = Truncated(adMax);
    }
    view.MarkAnalSpeedThresholdV = threshold;
  }
  if (typed.Scale != shown.Scale) view.MarkAnalSpeedScale = *FloatOf(typed.Scale);
  if (typed.Units != shown.Units) view.MarkSpeedUnit = typed.Units;
  return std::nullopt;
}

std::string ThresholdVoltText(const std::string& threshold, float vZero, float adMax) {
  // Unreadable text counts as the zero code. Negative codes become 0, and codes above adMax become
  // adMax.
  int32_t code = ParseDialogInteger(threshold).value_or(Truncated(vZero));
  code = std::max(code, 0);
  if (code > adMax) code = Truncated(adMax);
  const double span = static_cast<double>(adMax) - vZero;
  // Without a span between the zero and full-scale codes there is no voltage.
  const double volts = span == 0.0 ? 0.0 : (code - static_cast<double>(vZero)) / span * kFullScaleVolts;
  return "等价电压" + FormatFixed(volts, kPrecision, 1) + "V";
}

}  // namespace quelvar
