// The "\Algorithm" and "\PID" keys, their plain values over one table each.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

#include "common/AlgorithmTypeTable.h"
#include "common/FiniteFields.h"
#include "platform/GbkText.h"
#include "shell/StoredSettingsKeys.h"
#include "shell/StoredValues.h"

namespace quelvar {

namespace {

using Value = StoredValue<LiveConfig>;

// In the order they are written; the algorithms follow.
constexpr Value kTriggers[] = {
    {"ConfirmTriggerNum", &LiveConfig::ConfirmTriggerNum, Or(4), {1, 10}},
    {"IDStartBin", &LiveConfig::IDStartBin, Or(0)},
    {"IDStartAnalog", &LiveConfig::IDStartAnalog, Or(1)},
    {"IDPreventSameAlgorithm", &LiveConfig::IDPreventSameAlgorithm, Or(1)},
    {"TriggerTimeRange", &LiveConfig::TriggerTimeRange, Or(0)},
    {"TriggerUpNum", &LiveConfig::TriggerUpNum, Or(0)},
    {"Algorithm_Num", &LiveConfig::Algorithm_Num, Or(0), {0, kMaxAlgorithms}},
};

// Non-finite floats in this table are not kept after loading: LoadPidKey puts them back to 1.0.
constexpr Value kPid[] = {
    {"PIDMode", &LiveConfig::PIDMode, Or(1)},
    {"IOBaseDA", &LiveConfig::IOBaseDA, Or(0x110)},
    {"DABit", &LiveConfig::DABit, Or(8)},
    {"IOBaseIO", &LiveConfig::IOBaseIO, Or(0x110)},
    {"DANumChn", &LiveConfig::DANumChn, Or(1), AtLeast(1)},
    {"ADiChn", &LiveConfig::ADiChn, Or(0)},
    {"DAiChn", &LiveConfig::DAiChn, Or(0)},
    {"DAEnable", &LiveConfig::DAEnable, Or(0)},
    {"SV", &LiveConfig::SV, Or(1.0f)},
    {"M", &LiveConfig::M, Or(1.0f)},
    {"Kp", &LiveConfig::Kp, Or(1.0f)},
    {"Ti", &LiveConfig::Ti, Or(1.0f)},
    {"Td", &LiveConfig::Td, Or(1.0f)},
};

// All four entries are always written, whatever the counts: {3,7,0,0} gives "3,7,0,0".
std::string ChannelList(const int32_t (&values)[kAlgorithmAssociated]) {
  return std::to_string(values[0]) + "," + std::to_string(values[1]) + "," + std::to_string(values[2]) + "," +
         std::to_string(values[3]);
}

// "3,7" sets entries 0 and 1; entries without a number keep their values.
// Numbers are read as "%d,%d,%d,%d" reads them, but out-of-range numbers are
// clamped instead of being undefined.
void ParseChannelList(const std::string& text, int32_t (&out)[kAlgorithmAssociated]) {
  // The text is walked left to right and stops at the first missing comma or number. "3,x" sets
  // only entry 0, and an empty text changes nothing.
  const char* p = text.c_str();
  for (int k = 0; k < kAlgorithmAssociated; ++k) {
    if (k > 0) {
      // Numbers must be separated by a comma; anything else ends the list.
      if (*p != ',') return;
      ++p;
    }
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(p, &end, 10);
    // With no digits at this point, the rest of the entries keep their values.
    if (end == p) return;
    out[k] = static_cast<int32_t>(
        std::clamp<long long>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    p = end;
  }
}

// The type and the counts come first: they index the tables below and are
// made safe before any use.
void LoadAlgorithm(const RegistryReader& r, int i, AlgorithmConfig& a, uint16_t& refusedSetPoints) {
  a.Type = r.Int(Item("Type", i), 0);
  a.UsedChn = r.Int(Item("UsedChn", i), 0);
  a.SetPointNum = r.Int(Item("SetPointNum", i), 0);
  a.AssAnalogChnNum = r.Int(Item("AssAnalogChnNum", i), 0);
  a.AssSWChnNum = r.Int(Item("AssSWChnNum", i), 0);
  // This must run before the next line, which indexes AlgorithmTypeTable by Type; the loops below
  // are bounded by the counts.
  SanitizeAlgorithm(a);
  const AlgorithmTypeInfo& type = AlgorithmTypeTable[a.Type];
  // For i = 3 the fallback name is "启动算法3". A stored name that GBK cannot hold is refused, and the
  // fallback is written into the field.
  const std::string fallbackName = "启动算法" + std::to_string(i);
  platform::WriteGbkField(r.GbkTextOr(Item("Name", i), fallbackName, "算法" + std::to_string(i) + "名称"), a.Name,
                          sizeof a.Name);
  // Channel entries past UsedChn keep what they held.
  for (int j = 0; j < a.UsedChn; ++j) a.Channel[j] = r.Int(SubItem("Channel", i, j), 0);
  for (int j = 0; j < a.SetPointNum; ++j) a.SetPoint[j] = r.Float(SubItem("SetPoint", i, j), 0.0f);
  // A set point that is no number is refused by name; the field holds a
  // stand-in, flagged, that arms nothing.
  refusedSetPoints = 0;
  // Only the set points the type uses are checked. Bit j marks a refusal, so refusals at 0 and 2
  // give 0b101 = 5.
  for (int j = 0; j < a.SetPointNum && j < type.SetPointNum; ++j) {
    std::string refusal = NonFiniteRefusal(AlgorithmSetPointName(i, a.Type, j), a.SetPoint[j]);
    if (refusal.empty()) continue;
    r.Refuse(refusal, "；设置中的值未读入，此启动算法不投入，直到在对话框中重新设置");
    a.SetPoint[j] = 0.0f;
    refusedSetPoints = static_cast<uint16_t>(refusedSetPoints | (1u << j));
  }
  // A missing record time takes the default of its algorithm type.
  a.PreRecordTime = r.Int(Item("PreRecordTime", i), type.PreRecordTime);
  a.RecordTime = r.Int(Item("RecordTime", i), type.RecordTime);
  a.CompressRecordTime = r.Int(Item("CompressRecordTime", i), type.CompressRecordTime);
  // A missing text reads as "", which leaves the associated channels as they were.
  ParseChannelList(r.Text(Item("AssAnalogChn", i), ""), a.AssAnalogChn);
  ParseChannelList(r.Text(Item("AssSWChn", i), ""), a.AssSWChn);
}

void SaveAlgorithm(platform::RegistryKey& k, int i, const AlgorithmConfig& a, const RefusedSettings& refused) {
  k.WriteInteger(Item("Type", i), a.Type);
  k.WriteString(Item("Name", i), platform::ReadGbkField(a.Name, sizeof a.Name));
  k.WriteInteger(Item("UsedChn", i), a.UsedChn);
  // The channel writes are also capped by the array size, in case UsedChn exceeds it.
  for (int j = 0; j < a.UsedChn && j < kAlgorithmChannels; ++j) k.WriteInteger(SubItem("Channel", i, j), a.Channel[j]);
  k.WriteInteger(Item("SetPointNum", i), a.SetPointNum);
  // A refused set point's stored entry stays as it was (its stand-in is not
  // the user's value); the next start refuses it again.
  for (int j = 0; j < a.SetPointNum && j < kAlgorithmSetPoints; ++j) {
    // SetPointRefused(i, j) reports the bit that the load set for this algorithm and set point.
    if (!refused.SetPointRefused(i, j)) k.WriteDouble(SubItem("SetPoint", i, j), a.SetPoint[j]);
  }
  k.WriteInteger(Item("PreRecordTime", i), a.PreRecordTime);
  k.WriteInteger(Item("RecordTime", i), a.RecordTime);
  k.WriteInteger(Item("CompressRecordTime", i), a.CompressRecordTime);
  k.WriteInteger(Item("AssAnalogChnNum", i), a.AssAnalogChnNum);
  k.WriteString(Item("AssAnalogChn", i), ChannelList(a.AssAnalogChn));
  k.WriteInteger(Item("AssSWChnNum", i), a.AssSWChnNum);
  k.WriteString(Item("AssSWChn", i), ChannelList(a.AssSWChn));
}

}  // namespace

void LoadAlgorithmKey(const RegistryReader& r, LiveConfig& live, RefusedSettings& refused) {
  LoadValues(r, kTriggers, live);
  // Flags are cleared first, so slots beyond the count carry no stale refusals.
  refused.SetPoints.fill(0);
  // The triggers are loaded first because Algorithm_Num, bounded to 0..kMaxAlgorithms, limits this
  // loop.
  for (int i = 0; i < live.Algorithm_Num; ++i) LoadAlgorithm(r, i, live.AlgorithmTable[i], refused.SetPoints[i]);
  // Slots beyond the count are reset to defaults rather than keeping earlier values.
  for (int i = live.Algorithm_Num; i < kMaxAlgorithms; ++i) SetDefaultAlgorithm(live.AlgorithmTable[i], i);
}

void SaveAlgorithmKey(platform::RegistryKey& k, const LiveConfig& live, const RefusedSettings& refused) {
  SaveValues(k, kTriggers, live);
  // Only algorithms within the count are written; stored entries of higher-numbered algorithms are
  // neither written nor removed here.
  for (int i = 0; i < live.Algorithm_Num && i < kMaxAlgorithms; ++i) {
    SaveAlgorithm(k, i, live.AlgorithmTable[i], refused);
  }
}

void LoadPidKey(const RegistryReader& r, LiveConfig& live) {
  LoadValues(r, kPid, live);
  for (const auto& [field, name] : {std::pair{&LiveConfig::SV, kPidSVField}, std::pair{&LiveConfig::M, kPidMField},
                                    std::pair{&LiveConfig::Kp, kPidKpField}, std::pair{&LiveConfig::Ti, kPidTiField},
                                    std::pair{&LiveConfig::Td, kPidTdField}}) {
    // Each PID float is checked once the table is loaded. A non-finite value is refused with the
    // default wording and set to 1.0, the table's default. It is not flagged, so the next save
    // stores 1.0.
    std::string refusal = NonFiniteRefusal(name, live.*field);
    if (refusal.empty()) continue;
    r.Refuse(std::move(refusal));
    live.*field = 1.0f;
  }
}

// The PID table is written as held, in its table order.
void SavePidKey(platform::RegistryKey& k, const LiveConfig& live) { SaveValues(k, kPid, live); }

}  // namespace quelvar
