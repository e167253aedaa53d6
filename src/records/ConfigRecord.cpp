#include "records/ConfigRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "common/AlgorithmTypeTable.h"
#include "common/ConfigBounds.h"
#include "common/FiniteFields.h"
#include "platform/GbkText.h"

namespace quelvar {
namespace {

// The palette travels as raw palette memory: both rows back to back.
static_assert(sizeof(LiveConfig::ColorPalette) == sizeof(ConfigRecord::ColorPalette));
static_assert(sizeof(LiveConfig::AlgorithmTable) == sizeof(ConfigRecord::Algorithms));
static_assert(sizeof(LiveConfig::ScheduleTable) == sizeof(ConfigRecord::ScheduleSetting));
static_assert(sizeof(LiveConfig::LineFirstChannel) == sizeof(ConfigRecord::LineFirstChannel));
static_assert(sizeof(LiveConfig::AnalogDisplayOrder) == sizeof(ConfigRecord::AnalogDisplayOrder));

constexpr int32_t kMinColorNum = 5;

template <size_t N>
void PutText(const std::string& utf8, char (&field)[N]) {
  platform::WriteGbkField(utf8, field, N);
}

template <size_t N>
std::string GetText(const char (&field)[N]) {
  return platform::ReadGbkField(field, N);
}

// Eight bytes per colour; a bad count never reaches past the palette.
size_t PaletteBytes(int32_t colorNum) {
  const int64_t bytes = int64_t{colorNum} * 8;
  return static_cast<size_t>(std::clamp<int64_t>(bytes, 0, sizeof(ConfigRecord::ColorPalette)));
}

bool Outside(int32_t value, int32_t low, int32_t high) { return value < low || value > high; }

bool AlgorithmCountsValid(const AlgorithmConfig& a) {
  return !Outside(a.UsedChn, 0, kAlgorithmChannels) && !Outside(a.SetPointNum, 0, kAlgorithmSetPoints) &&
         !Outside(a.AssAnalogChnNum, 0, kAlgorithmAssociated) && !Outside(a.AssSWChnNum, 0, kAlgorithmAssociated);
}

// The card name becomes a registry key and a file name: nothing that climbs
// or crosses directories.
bool UsableCardName(std::string_view name) {
  return name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
         name.find("..") == std::string_view::npos;
}

// A field the record and the configuration both hold, described once so that
// building a record and applying one can never disagree about it.
template <auto Live, auto Record>
struct Same {
  static void Build(const auto& in, auto& out) { out.*Record = in.*Live; }
  static void Apply(const auto& in, auto& out) { out.*Live = in.*Record; }
};
// A text: GBK in the record, UTF-8 in memory.
template <auto Live, auto Record>
struct Text {
  static void Build(const auto& in, auto& out) { PutText(in.*Live, out.*Record); }
  static void Apply(const auto& in, auto& out) { out.*Live = GetText(in.*Record); }
};
// A fixed array kept as the record's bytes.
template <auto Live, auto Record>
struct Bytes {
  static void Build(const auto& in, auto& out) { std::memcpy(out.*Record, (in.*Live).data(), sizeof(out.*Record)); }
  static void Apply(const auto& in, auto& out) { std::memcpy((out.*Live).data(), in.*Record, sizeof(in.*Record)); }
};

template <class... Fields>
struct Mirror {
  static void Build(const auto& in, auto& out) { (Fields::Build(in, out), ...); }
  static void Apply(const auto& in, auto& out) { (Fields::Apply(in, out), ...); }
};

using LineFields = Mirror<Text<&AnalConfig::AName, &ConfigLineEntry::AName>,      //
                          Text<&AnalConfig::Units, &ConfigLineEntry::Units>,      //
                          Same<&AnalConfig::GroupNo, &ConfigLineEntry::GroupNo>,  //
                          Same<&AnalConfig::APhaseNum, &ConfigLineEntry::APhaseNum>,
                          Same<&AnalConfig::AStartID, &ConfigLineEntry::AStartID>,
                          Bytes<&AnalConfig::GroupTag, &ConfigLineEntry::GroupTag>>;

using SwitchFields = Mirror<Text<&SwitchChannel::SWName, &ConfigSwitchEntry::SWName>,
                            Same<&SwitchChannel::Reserved1, &ConfigSwitchEntry::Reserved1>,
                            Same<&SwitchChannel::SWStartID, &ConfigSwitchEntry::SWStartID>,
                            Same<&SwitchChannel::Reserved2, &ConfigSwitchEntry::Reserved2>,
                            Same<&SwitchChannel::SWPageNo, &ConfigSwitchEntry::SWPageNo>,
                            Same<&SwitchChannel::SWPreRecordTime, &ConfigSwitchEntry::SWPreRecordTime>,
                            Same<&SwitchChannel::SWRecordTime, &ConfigSwitchEntry::SWRecordTime>,
                            Same<&SwitchChannel::SWCompressRecordTime, &ConfigSwitchEntry::SWCompressRecordTime>,
                            Same<&SwitchChannel::SWBCompressType, &ConfigSwitchEntry::SWBCompressType>,
                            Same<&SwitchChannel::SWYWeight, &ConfigSwitchEntry::SWYWeight>>;

using ChannelFields = Mirror<Text<&AnalogChannel::ChnName, &ConfigChannelEntry::ChnName>,
                             Text<&AnalogChannel::ChnUnits, &ConfigChannelEntry::ChnUnits>,
                             Same<&AnalogChannel::ChnGroupNo, &ConfigChannelEntry::ChnGroupNo>,
                             Same<&AnalogChannel::ChnCoeA, &ConfigChannelEntry::ChnCoeA>,
                             Same<&AnalogChannel::ChnCoeB, &ConfigChannelEntry::ChnCoeB>,
                             Same<&AnalogChannel::ChnPageNo, &ConfigChannelEntry::ChnPageNo>,
                             Same<&AnalogChannel::ChnIDDC, &ConfigChannelEntry::ChnIDDC>,
                             Same<&AnalogChannel::ChnPreAmp, &ConfigChannelEntry::ChnPreAmp>,
                             Same<&AnalogChannel::ChnACompressType, &ConfigChannelEntry::ChnACompressType>,
                             Same<&AnalogChannel::ChnDigiPoint, &ConfigChannelEntry::ChnDigiPoint>,
                             Same<&AnalogChannel::ChnYWeight, &ConfigChannelEntry::ChnYWeight>,
                             Same<&AnalogChannel::ChnAxialZero, &ConfigChannelEntry::ChnAxialZero>,
                             Same<&AnalogChannel::MultiFreq, &ConfigChannelEntry::MultiFreq>>;

// The record's fields that go both ways unchanged. Not among them: the card
// name, the palette, the colour count and the kept-file count, which applying
// a record checks or widens (see ApplyConfigRecordUnchecked); SimulateAD and
// the view's extras, only written.
#define QUELVAR_BOTH(name) Same<&LiveConfig::name, &ConfigRecord::name>
using RecordFields = Mirror<
    QUELVAR_BOTH(IOBase), QUELVAR_BOTH(IRQNum), QUELVAR_BOTH(NumBuf), QUELVAR_BOTH(AmpGain), QUELVAR_BOTH(BegChn),
    QUELVAR_BOTH(NumChn), QUELVAR_BOTH(PhysAddr), QUELVAR_BOTH(NumSamp), QUELVAR_BOTH(FrqSamp),
    QUELVAR_BOTH(StartParam), QUELVAR_BOTH(MaxMultiFreq), QUELVAR_BOTH(NumVChn), QUELVAR_BOTH(ChannelRate),
    QUELVAR_BOTH(VZero), QUELVAR_BOTH(ADMax), QUELVAR_BOTH(ADBit), QUELVAR_BOTH(ScreenFontSize),
    QUELVAR_BOTH(WMFFontSize), QUELVAR_BOTH(PrinterFontSize), QUELVAR_BOTH(ScreenFontStyle), QUELVAR_BOTH(WMFFontStyle),
    QUELVAR_BOTH(PrinterFontStyle), QUELVAR_BOTH(MaxBlock), QUELVAR_BOTH(FaultBlockNum),
    QUELVAR_BOTH(CompressFaultBlockNum), QUELVAR_BOTH(QuelvarDispFrq), QUELVAR_BOTH(Bus_Num), QUELVAR_BOTH(Line_Num),
    QUELVAR_BOTH(Total_Line), QUELVAR_BOTH(Analog_Num), QUELVAR_BOTH(SW_Num), QUELVAR_BOTH(SpareFactor),
    QUELVAR_BOTH(ACFrq), QUELVAR_BOTH(EnvTemp), QUELVAR_BOTH(TotalPages), QUELVAR_BOTH(CompressRatio),
    QUELVAR_BOTH(CompressType), QUELVAR_BOTH(TriggerTimeRange), QUELVAR_BOTH(TriggerUpNum), QUELVAR_BOTH(Algorithm_Num),
    QUELVAR_BOTH(IDStartBin), QUELVAR_BOTH(IDStartAnalog), QUELVAR_BOTH(IDPreventSameAlgorithm), QUELVAR_BOTH(PIDMode),
    QUELVAR_BOTH(IOBaseDA), QUELVAR_BOTH(DABit), QUELVAR_BOTH(IOBaseIO), QUELVAR_BOTH(ADiChn), QUELVAR_BOTH(DAiChn),
    QUELVAR_BOTH(DAEnable), QUELVAR_BOTH(SV), QUELVAR_BOTH(M), QUELVAR_BOTH(Kp), QUELVAR_BOTH(Ti), QUELVAR_BOTH(Td),
    QUELVAR_BOTH(IDIncludeDate), QUELVAR_BOTH(IDIncludePageNo), QUELVAR_BOTH(PrintScaleNum),
    QUELVAR_BOTH(PageSpaceLeftCM), QUELVAR_BOTH(PageSpaceRightCM), QUELVAR_BOTH(PageSpaceUpCM),
    QUELVAR_BOTH(PageSpaceBottomCM), QUELVAR_BOTH(LineSpaceCM), QUELVAR_BOTH(PerPointCM), QUELVAR_BOTH(PerSampTime),
    QUELVAR_BOTH(WavePage), QUELVAR_BOTH(IDWaveColor), QUELVAR_BOTH(IDGraphInst), QUELVAR_BOTH(IDFixedScale),
    QUELVAR_BOTH(IDAutoCover), QUELVAR_BOTH(NumScheduleSave), QUELVAR_BOTH(idMaskScheduleSave),
    Text<&LiveConfig::ScreenFontName, &ConfigRecord::ScreenFontName>,
    Text<&LiveConfig::WMFFontName, &ConfigRecord::WMFFontName>,
    Text<&LiveConfig::PrinterFontName, &ConfigRecord::PrinterFontName>,
    Bytes<&LiveConfig::LineFirstChannel, &ConfigRecord::LineFirstChannel>,
    Bytes<&LiveConfig::AnalogDisplayOrder, &ConfigRecord::AnalogDisplayOrder>,
    Bytes<&LiveConfig::AlgorithmTable, &ConfigRecord::Algorithms>,
    Bytes<&LiveConfig::ScheduleTable, &ConfigRecord::ScheduleSetting>>;
#undef QUELVAR_BOTH

}  // namespace

void BuildConfigRecord(const LiveConfig& live, const ConfigBuildExtras& extras, ConfigRecord& out) {
  std::memset(&out, 0, sizeof out);
  out.RecordSize = kConfigRecordSize;
  out.VersionMajor = kConfigRecordVersionMajor;
  out.VersionMinor = kConfigRecordVersionMinor;
  out.PresentationMode = extras.PresentationMode;

  PutText(live.CardNameText, out.CardName);
  out.SimulateAD = live.SimulateAD;
  out.ColorNum = live.ColorNum;
  std::memcpy(out.ColorPalette, &live.ColorPalette, PaletteBytes(live.ColorNum));
  out.FileNum = live.FileNum;
  out.XZoom = extras.XZoom;
  out.DisplayWidth = extras.DisplayWidth;
  RecordFields::Build(live, out);
  for (int i = 0; i < kMaxLines; ++i) LineFields::Build(live.LineTable[i], out.Lines[i]);
  for (int i = 0; i < kMaxSwitchInputs; ++i) SwitchFields::Build(live.SwitchChannelTable[i], out.Switches[i]);
  for (int i = 0; i < kMaxAnalogChannels; ++i) ChannelFields::Build(live.AnalogChannelTable[i], out.Channels[i]);
}

int ValidateConfigRecord(const ConfigRecord& r) {
  if (!ConfigRecordShapeValid(r)) return 0;
  if (!ConfigRecordNumberProblem(r).empty()) return 0;
  return 1;
}

bool ConfigRecordShapeValid(const ConfigRecord& r) {
  if (r.RecordSize != kConfigRecordSize) return 0;
  if (Outside(r.PresentationMode, 0, 1)) return 0;
  if (Outside(r.ADBit, 8, 16)) return 0;
  if (Outside(r.ColorNum, 4, kPaletteSlots)) return 0;
  if (r.NumChn < 0) return 0;
  if (Outside(r.Analog_Num, 0, kMaxAnalogChannels)) return 0;
  if (Outside(r.SW_Num, 0, kMaxSwitchInputs)) return 0;
  if (r.VZero >= r.ADMax) return 0;

  // Records come from files and the network: refuse what no program writes,
  // before it can index past a table or divide by zero.
  if (Outside(r.Total_Line, 0, kMaxLines)) return 0;
  if (Outside(r.Algorithm_Num, 0, kMaxAlgorithms)) return 0;
  for (int i = 0; i < r.Algorithm_Num; ++i) {
    if (!AlgorithmCountsValid(r.Algorithms[i])) return 0;
  }
  if (Outside(r.NumScheduleSave, 0, kScheduleEntries)) return 0;
  if (r.NumSamp <= 0) return 0;
  if (r.MaxBlock <= 0) return 0;
  // Multipliers beyond a row would overflow the sub-sample slot numbers; the
  // words of a row are counted in 64 bits before they are compared.
  if (Outside(r.MaxMultiFreq, 1, kMaxMultiFreq)) return 0;
  int64_t rowWords = (int64_t{r.SW_Num} + 15) / 16;
  for (int i = 0; i < r.Analog_Num; ++i) {
    if (Outside(r.Channels[i].MultiFreq, 1, kMaxMultiFreq)) return 0;
    rowWords += r.Channels[i].MultiFreq;
  }
  if (rowWords > kMaxRowWords) return 0;
  if (!std::isfinite(r.ChannelRate) || !std::isfinite(r.VZero) || !std::isfinite(r.ADMax)) return 0;
  if (r.ChannelRate <= 0 || r.VZero <= 0 || r.ADMax <= 0) return 0;
  // A vanishing AC frequency makes the samples per cycle unbounded.
  if (!ACFrqInRange(r.ACFrq)) return 0;
  return 1;
}

std::string ConfigRecordNumberProblem(const ConfigRecord& r) {
  for (int i = 0; i < kMaxAnalogChannels; ++i) {
    const ConfigChannelEntry& c = r.Channels[i];
    std::string problem = ChannelCoefficientsProblem(i, c.ChnCoeA, c.ChnCoeB, c.ChnPreAmp);
    if (!problem.empty()) return problem;
  }
  for (int i = 0; i < kMaxAlgorithms; ++i) {
    // The type as applying leaves it: one outside the table reads no set point.
    std::string problem = AlgorithmSetPointsProblem(i, r.Algorithms[i]);
    if (!problem.empty()) return problem;
  }
  return FirstNonFinite({{kEnvTempField, r.EnvTemp},
                         {kPidSVField, r.SV},
                         {kPidMField, r.M},
                         {kPidKpField, r.Kp},
                         {kPidTiField, r.Ti},
                         {kPidTdField, r.Td}});
}

int ApplyConfigRecord(const ConfigRecord& r, LiveConfig& live) {
  if (!ValidateConfigRecord(r)) return 0;
  ApplyConfigRecordUnchecked(r, live);
  return 1;
}

void ApplyConfigRecordUnchecked(const ConfigRecord& r, LiveConfig& live) {
  // Judged after decoding: a GBK trail byte may equal '\\'.
  std::string cardName = GetText(r.CardName);
  if (UsableCardName(cardName)) live.CardNameText = std::move(cardName);
  RecordFields::Apply(r, live);
  for (int i = 0; i < kMaxLines; ++i) LineFields::Apply(r.Lines[i], live.LineTable[i]);
  for (int i = 0; i < kMaxSwitchInputs; ++i) SwitchFields::Apply(r.Switches[i], live.SwitchChannelTable[i]);
  for (int i = 0; i < kMaxAnalogChannels; ++i) ChannelFields::Apply(r.Channels[i], live.AnalogChannelTable[i]);

  // Only the colours the sender counted; the rest of the palette stays ours.
  std::memcpy(&live.ColorPalette, r.ColorPalette, PaletteBytes(r.ColorNum));
  // The curve colour rule divides by ColorNum - 4.
  live.ColorNum = std::max(r.ColorNum, kMinColorNum);
  // Fewer kept files would let pruning delete every record file.
  live.FileNum = std::max(r.FileNum, kMinRecordFilesKept);
  live.ColdJunctionTemp = r.EnvTemp;
  // All 60: the editor shows the records beyond the count when it is raised.
  // The checked path has refused bad counts of the used ones already; the
  // own record put back unchecked, and the types, are made safe here.
  for (AlgorithmConfig& a : live.AlgorithmTable) SanitizeAlgorithm(a);
}

}  // namespace quelvar
