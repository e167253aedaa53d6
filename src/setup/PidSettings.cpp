#include "setup/PidSettings.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>

#include "common/DialogNumbers.h"
#include "common/NumberFormat.h"

namespace quelvar {

namespace {

std::string Fixed4(double value) { return FormatFixed(value, 15, 4); }

int32_t IntegerOr(const std::string& text, int32_t fallback) { return ParseDialogInteger(text).value_or(fallback); }

// A float as the dialog reads it back: through the double its text gives;
// nothing for a number beyond a float's range.
std::optional<float> FloatOf(std::string_view text) {
  const std::optional<double> value = ParseDialogReal(text);
  if (!value || std::fabs(*value) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(*value);
}

// The text of a stored float: `fixedText` when it reads back as `value`, else
// the shortest general form that does (9 significant digits always do).
std::string ShownFloat(float value, const std::string& fixedText) {
  if (!std::isfinite(value)) return fixedText;
  if (FloatOf(fixedText) == value) return fixedText;
  for (int digits = 2; digits <= 9; ++digits) {
    std::string text = FormatGeneral(value, digits);
    if (FloatOf(text) == value) return text;
  }
  return ShownReal(value, fixedText);
}

// A real field: the stored value while its text is the one shown, the
// default for a text that is no number, nothing for a number no float holds.
std::optional<float> RealField(const std::string& text, const std::string& shown, float stored, float fallback) {
  if (text == shown) return stored;
  if (!ParseDialogReal(text)) return fallback;
  return FloatOf(text);
}

}  // namespace

float PidPeriodMsOf(const LiveConfig& config, AdChannelFrqFn channelFrq) {
  float rate = static_cast<float>(config.FrqSamp);
  if (channelFrq != nullptr) {
    rate = channelFrq(config.Analog_Num - config.DANumChn, config.FrqSamp);
    if (config.OnlineResamp != 0 && config.ResampNum != 0) rate /= static_cast<float>(config.ResampNum);
  }
  if (!(rate > 0.0f) || std::isinf(rate)) rate = 1.0f;
  return 1000.0f / rate;
}

PidEdits PidEditsOf(const LiveConfig& config, float periodMs) {
  PidEdits e;
  e.PIDMode = std::to_string(config.PIDMode);
  char hex[16];
  std::snprintf(hex, sizeof hex, "%03X", static_cast<unsigned>(config.IOBaseDA));
  e.IOBaseDA = hex;
  e.DABit = std::to_string(config.DABit);
  e.DANumChn = std::to_string(config.DANumChn);
  e.ADiChn = std::to_string(config.ADiChn);
  e.DAiChn = std::to_string(config.DAiChn);
  e.SV = ShownFloat(config.SV, Fixed4(config.SV));
  e.M = ShownFloat(config.M, Fixed4(config.M));
  e.Kp = ShownFloat(config.Kp, Fixed4(config.Kp));
  e.Ti = ShownFloat(config.Ti, Fixed4(config.Ti));
  e.Td = ShownFloat(config.Td, Fixed4(config.Td));
  e.T = Fixed4(periodMs);
  e.DAEnable = config.DAEnable != 0;
  e.PIDEnable = config.PIDEnable != 0;
  return e;
}

std::string ApplyPidEdits(const PidEdits& e, const PidEdits& shown, LiveConfig& c) {
  // Every field is read before any is stored.
  struct Real {
    const std::string PidEdits::*text;
    float LiveConfig::*setting;
    float fallback;
    const char* caption;
  };
  const Real reals[] = {{&PidEdits::SV, &LiveConfig::SV, 1.0f, kSVCaption},
                        {&PidEdits::M, &LiveConfig::M, 0.0f, kMCaption},
                        {&PidEdits::Kp, &LiveConfig::Kp, 1.0f, kKpCaption},
                        {&PidEdits::Ti, &LiveConfig::Ti, 1.0f, kTiCaption},
                        {&PidEdits::Td, &LiveConfig::Td, 1.0f, kTdCaption}};
  float values[std::size(reals)];
  for (size_t i = 0; i < std::size(reals); ++i) {
    const Real& r = reals[i];
    const std::optional<float> value = RealField(e.*r.text, shown.*r.text, c.*r.setting, r.fallback);
    if (!value) return FieldNotANumberMessage(r.caption, e.*r.text);
    values[i] = *value;
  }

  c.PIDMode = IntegerOr(e.PIDMode, 1);
  c.IOBaseDA = static_cast<uint16_t>(ParseDialogHex(e.IOBaseDA).value_or(0x110) & 0xFFFFu);
  c.DABit = static_cast<uint16_t>(static_cast<uint32_t>(IntegerOr(e.DABit, 8)) & 0xFFFFu);
  c.DANumChn = IntegerOr(e.DANumChn, 1);
  if (c.DANumChn < 1) c.DANumChn = 1;
  c.ADiChn = IntegerOr(e.ADiChn, 0);
  c.DAiChn = IntegerOr(e.DAiChn, 0);
  if (c.DAiChn < 0) c.DAiChn = 0;
  if (c.DAiChn >= c.DANumChn) c.DAiChn = c.DANumChn - 1;
  for (size_t i = 0; i < std::size(reals); ++i) c.*reals[i].setting = values[i];
  c.DAEnable = e.DAEnable ? 1 : 0;
  c.PIDEnable = e.PIDEnable ? 1 : 0;
  return {};
}

}  // namespace quelvar
