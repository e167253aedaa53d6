// The layout key ("\Group" or "\Line"), both directions over one table per
// owner; the tables' items carry their number in the value names.
#include <algorithm>
#include <cstring>
#include <vector>

#include "common/ConfigBounds.h"
#include "common/FiniteFields.h"
#include "shell/StoredSettingsKeys.h"
#include "shell/StoredValues.h"

namespace quelvar {

namespace {

// In the order they are written, after the line counts of the line layout.
constexpr StoredValue<LiveConfig> kCounts[] = {
    // Counts beyond the tables, negative ones included, would index past them.
    {"Total_Line", &LiveConfig::Total_Line, kKeep, {0, kMaxLines}},
    {"Analog_Num", &LiveConfig::Analog_Num, kKeep, {0, kMaxAnalogChannels}},
    {"SW_Num", &LiveConfig::SW_Num, kKeep, {0, kMaxSwitchInputs}},
    {"TotalPages", &LiveConfig::TotalPages, Or(1)},
    {"ACFrq", &LiveConfig::ACFrq},
    {"EnvTemp", &LiveConfig::EnvTemp},
    {"CompressRatio", &LiveConfig::CompressRatio, Or(1), AtLeast(1)},
    {"CompressType", &LiveConfig::CompressType, Or(0)},
};

constexpr StoredValue<AnalConfig> kLine[] = {
    {"AName", &AnalConfig::AName, kKeep, {}, 0, nullptr, "组#名称"},
    {"Units", &AnalConfig::Units, Or("V"), {}, 0, nullptr, "组#单位"},
    {"APhaseNum", &AnalConfig::APhaseNum, Or(4)},
    {"AStartID", &AnalConfig::AStartID, Or(1)},
};

// The names and units hold at most 39 bytes once stored, in GBK. The group number is
// kept as the channel's default: the load makes every channel a line of its own.
constexpr StoredValue<AnalogChannel> kAnalogChannel[] = {
    {"ChnName", &AnalogChannel::ChnName, kKeep, {}, kChannelTextBytes, nullptr, "通道#通道名称"},
    {"ChnUnits", &AnalogChannel::ChnUnits, Or("V"), {}, kChannelTextBytes, nullptr, "通道#单位"},
    {"ChnGroupNo", &AnalogChannel::ChnGroupNo},
    {"ChnCoeA", &AnalogChannel::ChnCoeA, Or(0.0f)},
    {"ChnCoeB", &AnalogChannel::ChnCoeB, Or(1.0f)},
    {"ChnIDDC", &AnalogChannel::ChnIDDC, Or(1)},
    {"ChnPageNo", &AnalogChannel::ChnPageNo, Or(0)},
    {"ChnPreAmp", &AnalogChannel::ChnPreAmp, Or(1.0f)},
    {"ChnACompressType", &AnalogChannel::ChnACompressType, Or(0)},
    {"ChnDigiPoint", &AnalogChannel::ChnDigiPoint, Or(4)},
    {"ChnAxialZero", &AnalogChannel::ChnAxialZero},  // the default follows the card's zero
    {"ChnYWeight", &AnalogChannel::ChnYWeight, Or(100), AtLeast(5)},
    {"MultiFreq", &AnalogChannel::MultiFreq, Or(1), {1, kMaxMultiFreq}},
};

constexpr StoredValue<SwitchChannel> kSwitch[] = {
    {"SWName", &SwitchChannel::SWName, kKeep, {}, kChannelTextBytes, nullptr, "开关量通道#名称"},
    {"SWStartID", &SwitchChannel::SWStartID, Or(0)},
    {"SWPreRecordTime", &SwitchChannel::SWPreRecordTime, Or(120)},
    {"SWRecordTime", &SwitchChannel::SWRecordTime, Or(520)},
    {"SWCompressRecordTime", &SwitchChannel::SWCompressRecordTime, Or(0)},
    {"SWPageNo", &SwitchChannel::SWPageNo, Or(0)},
    {"SWBCompressType", &SwitchChannel::SWBCompressType, Or(0)},
    {"SWYWeight", &SwitchChannel::SWYWeight, Or(50), AtLeast(5)},
};

// What the refusal of a value conversions or triggers read leads to.
constexpr const char* kArmsNothing = "；设置中的值未读入，用到它的启动算法不投入，直到在对话框中重新设置";
// The display gain feeds only the picture.
constexpr const char* kShownWithDefault = "；设置中的值未读入，暂按缺省值显示，直到在对话框中重新设置";

// A coefficient or temperature that is no number is said by the channel and
// field, as the channel grid would; the field holds a stand-in (its default)
// and the caller flags it refused. True when refused.
bool RefuseNonFinite(const RegistryReader& r, float& field, float standIn, const std::string& name,
                     const char* consequence) {
  std::string refusal = NonFiniteRefusal(name, field);
  if (refusal.empty()) return false;
  r.Refuse(refusal, consequence);
  field = standIn;
  return true;
}

void NormaliseCounts(const RegistryReader& r, bool lineKey, LiveConfig& live, RefusedSettings& refused) {
  if (!lineKey) {
    live.Bus_Num = 0;
    live.Line_Num = live.Total_Line;
  }
  if (!(live.ACFrq > kMinACFrq)) live.ACFrq = 50.0f;
  // Infinity included: samples per cycle and the dialog's reading need a bound.
  live.ACFrq = std::min(live.ACFrq, kMaxACFrq);
  refused.EnvTemp = RefuseNonFinite(r, live.EnvTemp, 20.0f, kEnvTempField, kArmsNothing);
  live.ColdJunctionTemp = live.EnvTemp;
  if (live.CompressType < 0 || live.CompressType > 4) live.CompressType = 1;
}

void LoadTables(const RegistryReader& r, LiveConfig& live, RefusedSettings& refused) {
  for (int i = 0; i < kMaxLines; ++i) {
    AnalConfig& line = live.LineTable[i];
    SetDefaultLine(line, i);
    if (i < live.Total_Line) LoadValues(r, kLine, line, i);
    line.Work.fill(0.0f);
  }
  for (int i = 0; i < kMaxAnalogChannels; ++i) {
    AnalogChannel& c = live.AnalogChannelTable[i];
    SetDefaultAnalogChannel(c, i, live.VZero);
    if (i < live.Analog_Num) {
      LoadValues(r, kAnalogChannel, c, i);
      uint8_t& flags = refused.Channel[static_cast<size_t>(i)];
      flags = 0;
      if (RefuseNonFinite(r, c.ChnCoeA, 0.0f, ChannelFieldName(i, kCoeAField), kArmsNothing)) flags |= kRefusedCoeA;
      if (RefuseNonFinite(r, c.ChnCoeB, 1.0f, ChannelFieldName(i, kCoeBField), kArmsNothing)) flags |= kRefusedCoeB;
      if (RefuseNonFinite(r, c.ChnPreAmp, 1.0f, ChannelFieldName(i, kPreAmpField), kShownWithDefault)) {
        flags |= kRefusedPreAmp;
      }
    } else {
      refused.Channel[static_cast<size_t>(i)] = 0;
    }
  }
  for (int i = 0; i < kMaxSwitchInputs; ++i) {
    SwitchChannel& s = live.SwitchChannelTable[i];
    SetDefaultSwitchChannel(s, i);
    if (i < live.SW_Num) LoadValues(r, kSwitch, s, i);
  }
  // Every channel becomes a line of its own.
  live.Total_Line = live.Analog_Num;
  for (AnalConfig& line : live.LineTable) line.APhaseNum = 1;
  for (int i = 0; i < kMaxAnalogChannels; ++i) live.AnalogChannelTable[i].ChnGroupNo = i;
}

}  // namespace

void LoadLayoutKey(RegistryReader& r, const RegistryContext& ctx, LiveConfig& live, RefusedSettings& refused) {
  const bool lineKey = ctx.PresentationMode == 0;
  if (lineKey) {
    live.Bus_Num = r.Int("Bus_Num", live.Bus_Num);
    live.Line_Num = r.Int("Line_Num", live.Line_Num);
  }
  LoadValues(r, kCounts, live);
  NormaliseCounts(r, lineKey, live, refused);
  LoadTables(r, live, refused);
  for (int k = 0; k < kMaxDisplayPositions; ++k) live.GridOrder[k] = static_cast<int16_t>(k);
  if (auto order = r.Key().ReadBinary("GridOrder", sizeof live.GridOrder)) {
    std::memcpy(live.GridOrder.data(), order->data(), sizeof live.GridOrder);
  }
}

void SaveLayoutKey(platform::RegistryKey& k, const RegistryContext& ctx, const LiveConfig& live,
                   const RefusedSettings& refused) {
  if (ctx.PresentationMode != 1) {
    k.WriteInteger("Bus_Num", live.Bus_Num);
    k.WriteInteger("Line_Num", live.Line_Num);
  }
  // A refused value's stored entry stays as it was: its stand-in is not the
  // user's value, and the next start refuses it again.
  SaveValuesExcept(k, kCounts, live, -1, [&](const StoredValue<LiveConfig>::Field& field) {
    return refused.EnvTemp && field == StoredValue<LiveConfig>::Field(&LiveConfig::EnvTemp);
  });
  for (int i = 0; i < live.Total_Line && i < kMaxLines; ++i) SaveValues(k, kLine, live.LineTable[i], i);
  for (int i = 0; i < live.Analog_Num && i < kMaxAnalogChannels; ++i) {
    SaveValuesExcept(k, kAnalogChannel, live.AnalogChannelTable[i], i,
                     [&](const StoredValue<AnalogChannel>::Field& field) {
                       using F = StoredValue<AnalogChannel>::Field;
                       return (refused.CoefficientRefused(i, kRefusedCoeA) && field == F(&AnalogChannel::ChnCoeA)) ||
                              (refused.CoefficientRefused(i, kRefusedCoeB) && field == F(&AnalogChannel::ChnCoeB)) ||
                              (refused.CoefficientRefused(i, kRefusedPreAmp) && field == F(&AnalogChannel::ChnPreAmp));
                     });
  }
  for (int i = 0; i < live.SW_Num && i < kMaxSwitchInputs; ++i) SaveValues(k, kSwitch, live.SwitchChannelTable[i], i);
  std::vector<uint8_t> order(sizeof live.GridOrder);
  std::memcpy(order.data(), live.GridOrder.data(), order.size());
  k.WriteBinary("GridOrder", order);
}

}  // namespace quelvar
