// The settings tree as a whole: every value a save writes, in the order it is
// written, and every field a load sets, compared with listings kept beside
// the tests, so that a change to any key, type, value, order, default or
// bound shows up as a difference in one line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/RecordingRegistry.h"
#include "shell/RegistrySettings.h"
#include "shell/SettingsGolden.h"
#include "shell/SettingsStateListing.h"

namespace {

using namespace quelvar;
using test::RecordingRegistry;

// Root key handed to every RecordingRegistry here; LoadFromFullTree also adds the start counter
// under kApp + "\\Quelvar".
const std::string kApp = "\\SOFTWARE\\QuelvarTorque";

// The three structures a save reads and a load fills, kept together so that one DistinctState
// value can be passed whole to SaveConfigToRegistry.
struct State {
  LiveConfig live;
  MainViewSettings view;
  WaveViewState wave;
};

// The line layout without a driver, in PID mode: every optional key is written.
RegistryContext FullContext() {
  RegistryContext ctx;
  // PresentationMode 0 selects the line layout, whose keys sit under "\ADCard\Line", and PidMode 1
  // lets the "\PID" keys be written; SaveLeavesOutTheKeysOfOtherModes relies on both.
  ctx.PresentationMode = 0;
  ctx.PidMode = 1;
  ctx.ProgramDir = "/data/prog/";
  ctx.screenFont = {"Sans", 10, kFontBold};
  ctx.printerFont = {"Serif", 11, kFontItalic};
  return ctx;
}

// The group layout with a driver, without PID mode: the optional keys are left out.
RegistryContext DriverContext() {
  // Starts from FullContext so that only the four fields set below differ; the fonts and program
  // directory stay the same, and the second listing test expects every other line unchanged.
  RegistryContext ctx = FullContext();
  ctx.PresentationMode = 1;
  ctx.PidMode = 0;
  ctx.DriverUsable = 1;
  // For example, an analogNum of 3 and a frqSamp of 23456 give 23456 / (3 + 1) = 5864.0.
  ctx.channelFrq = [](int32_t analogNum, int32_t frqSamp) { return static_cast<float>(frqSamp) / (analogNum + 1); };
  return ctx;
}

// Each value differs from the default, and most differ from each other, so a field saved under the
// wrong key shows up as a changed line in the listing.
void SetCard(LiveConfig& c) {
  c.IOBase = 673;
  c.PhysAddr = 0xCC123;
  c.IRQNum = 11;
  c.NumBuf = 23;
  c.NumSamp = 517;
  c.BegChn = 7;
  c.NumChn = 9;
  c.NumVChn = 6;
  c.FrqSamp = 23456;
  c.AmpGain = 8;
  c.SimulateAD = 2;
  c.SimulateRandom = 3;
  c.SimulateType = 4;
  c.SimulateInterval = 5;
  // Chinese text here, in SavePath and in WMFFontName makes the listing show how non-ASCII strings
  // are written.
  c.SimulateFile = "/data/模拟.dat";
  c.OnlineFilter = 1;
  c.FilterCoe = 876;
  c.OnlineResamp = 1;
  c.ResampNum = 7;
  c.ResampMode = 2;
  c.ADBit = 14;
  c.VZero = 8192.0f;
  c.ADMax = 16383.0f;
  c.AutoSendIOCtl = 1;
  c.IOCtl_OutSize = 12;
  c.Num_IOCtl = 3;
  c.IOCtlData = {0xA1, 0xB2, 0xC3, 0};
}

void SetColors(LiveConfig& c) {
  c.SavePath = "/srv/录波/";
  c.ColorNum = 17;
  // Every palette slot gets its own colour, distinct between the two palettes: for slot 2 these
  // give 0x020011 and 0x220200.
  for (uint32_t i = 0; i < kPaletteSlots; ++i) {
    c.ColorPalette[0][i] = 0x010000 * i + 0x11;
    c.ColorPalette[1][i] = 0x000100 * i + 0x220000;
  }
  c.ScreenFontName = "Mono";
  c.ScreenFontSize = 13;
  c.WMFFontName = "黑体";
  c.WMFFontSize = 14;
  c.PrinterFontName = "Courier";
  c.PrinterFontSize = 15;
  c.GraphMetafile = 0;
  c.SizeScreen = 0;
  c.IsColor = 0;
  c.WMFScaleNum = 37;
  c.IDBGWhite = 1;
  c.IDIncludeInst = 0;
  c.WMFLineWidth = 3;
}

void SetLayout(LiveConfig& c) {
  c.Bus_Num = 2;
  c.Line_Num = 3;
  c.Total_Line = 2;
  c.Analog_Num = 3;
  c.SW_Num = 2;
  c.TotalPages = 4;
  c.ACFrq = 60.5f;
  c.EnvTemp = 31.25f;
  c.CompressRatio = 6;
  c.CompressType = 3;
  // Only the first Total_Line lines, Analog_Num analog channels and SW_Num switches are filled, so
  // entries past those counts keep their defaults.
  for (int i = 0; i < 2; ++i) {
    c.LineTable[i].AName = "线路" + std::to_string(i);
    c.LineTable[i].Units = "kV";
    c.LineTable[i].APhaseNum = 3;
    c.LineTable[i].AStartID = i;
  }
  for (int i = 0; i < 3; ++i) {
    AnalogChannel& a = c.AnalogChannelTable[i];
    a.ChnName = "通道" + std::to_string(i);
    a.ChnUnits = "A" + std::to_string(i);
    a.ChnGroupNo = 10 + i;
    a.ChnCoeA = 0.5f + static_cast<float>(i);
    a.ChnCoeB = 1.25f + static_cast<float>(i);
    a.ChnIDDC = 0;
    a.ChnPageNo = 2 + i;
    a.ChnPreAmp = 3.5f;
    a.ChnACompressType = 1 + i;
    a.ChnDigiPoint = 2;
    a.ChnAxialZero = 1000 + i;
    a.ChnYWeight = 70 + i;
    a.MultiFreq = 2 + i;
  }
  for (int i = 0; i < 2; ++i) {
    SwitchChannel& s = c.SwitchChannelTable[i];
    s.SWName = "开关" + std::to_string(i);
    s.SWStartID = 1;
    s.SWPreRecordTime = 130 + i;
    s.SWRecordTime = 540 + i;
    s.SWCompressRecordTime = 9 + i;
    s.SWPageNo = 1 + i;
    s.SWBCompressType = 2;
    s.SWYWeight = 60 + i;
  }
  // Stores the positions in reverse, so the first holds kMaxDisplayPositions - 1. A load that left
  // the identity order would then differ from the save.
  for (int k = 0; k < kMaxDisplayPositions; ++k) c.GridOrder[k] = static_cast<int16_t>(kMaxDisplayPositions - 1 - k);
}

void SetRecorder(LiveConfig& c) {
  c.WinTitle = "二号机组";
  c.MaxBlock = 300;
  c.FaultBlockNum = 40;
  c.CompressFaultBlockNum = 25;
  c.FileNum = 450;
  c.EndBlock = 12;
  c.QuelvarDispFrq = 2500;
  c.AutoPrint = 1;
  c.ServerIP = "10.1.2.3";
  c.AutoStart = 1;
  c.AutoRestoreCfg = 0;
  c.NetworkStatus = 2;
}

void SetView(MainViewSettings& v, WaveViewState& w) {
  // Designated initializers name every field, so the aggregate must be listed in its declaration
  // order; the view fields need not be set one by one.
  v = {.IDEnableRemote = 0,
       .IDTrace = 0,
       .IDPhase = 1,
       .IDScope = 5,
       .BegDispChannel = 2,
       .IDTraceTrans = 0,
       .AutoPlayInterval = 750,
       .AutoPlayInc = 4,
       .Mark1 = 17,
       .Mark2 = 2345,
       .Mark1_V = 21,
       .Mark2_V = 2222,
       .DispScale = 8,
       .XAxialTime = 0,
       .AbsoluteTime = 0,
       .XZoom = 16,
       .DisplayWidth = 321,
       .YZoom = 50,
       .IDDC = 1,
       .IDMonitor = 0,
       .IDViewXScale = 0,
       .IDViewGridLine = 1,
       .IDViewGridPoint = 1,
       .IDViewYGrid = 1,
       .IDViewScaleAlways = 1};
  w.MarkType1 = 3;
  w.MarkType2 = 7;
  w.MarkHarmonics1 = 5;
  w.MarkHarmonics2 = 6;
  w.MarkAlgorithm1 = 1;
  w.MarkAlgorithm2 = 2;
  w.MarkInc1 = 3;
  w.MarkInc2 = 4;
  w.MarkRatioN2 = 11;
  w.MarkRatioRN2 = 12;
  w.MarkPeriodN2 = 13;
  w.MarkAnalSpeedNumP1 = 2;
  w.MarkAnalSpeedNumP2 = 3;
  w.MarkAnalSpeedNumS1 = 4;
  w.MarkAnalSpeedNumS2 = 5;
  w.MarkAnalSpeedThresholdV = 7;
  w.MarkAnalSpeedScale = 2.5f;
  w.MarkSpeedUnit = "rpm";
}

void SetAlgorithms(LiveConfig& c) {
  c.ConfirmTriggerNum = 6;
  c.IDStartBin = 1;
  c.IDStartAnalog = 0;
  c.IDPreventSameAlgorithm = 0;
  c.TriggerTimeRange = 33;
  c.TriggerUpNum = 2;
  c.Algorithm_Num = 2;
  AlgorithmConfig& a = c.AlgorithmTable[0];
  // Name starts empty and is filled afterwards by WriteGbkField, which writes the GBK text into
  // the fixed array within sizeof a.Name.
  a = AlgorithmConfig{.Type = 13,
                      .Name = {},
                      .UsedChn = 2,
                      .Channel = {1, 2},
                      .SetPointNum = 2,
                      .SetPoint = {12.25f, -3.5f},
                      .PreRecordTime = 111,
                      .RecordTime = 222,
                      .CompressRecordTime = 333,
                      .AssAnalogChnNum = 2,
                      .AssAnalogChn = {3, 7, 0, 0},
                      .AssSWChnNum = 1,
                      .AssSWChn = {9, 0, 0, 0},
                      .Spare = 0};
  platform::WriteGbkField("过流启动", a.Name, sizeof a.Name);
  AlgorithmConfig& b = c.AlgorithmTable[1];
  // AssAnalogChnNum is 0 although its array holds values, one of them -1. AssSWChnNum fills all
  // four slots, so the listing shows what is written around and past each count.
  b = AlgorithmConfig{.Type = 15,
                      .Name = {},
                      .UsedChn = 1,
                      .Channel = {2},
                      .SetPointNum = 1,
                      .SetPoint = {49.5f},
                      .PreRecordTime = 444,
                      .RecordTime = 555,
                      .CompressRecordTime = 666,
                      .AssAnalogChnNum = 0,
                      .AssAnalogChn = {0, 1, 2, -1},
                      .AssSWChnNum = 4,
                      .AssSWChn = {4, 5, 6, 7},
                      .Spare = 0};
  platform::WriteGbkField("低频", b.Name, sizeof b.Name);
}

void SetPid(LiveConfig& c) {
  c.PIDMode = 2;
  c.IOBaseDA = 0x120;
  c.DABit = 12;
  c.IOBaseIO = 0x130;
  c.DANumChn = 3;
  c.ADiChn = 1;
  c.DAiChn = 2;
  c.DAEnable = 1;
  c.SV = 2.5f;
  c.M = 3.5f;
  c.Kp = 4.5f;
  c.Ti = 5.5f;
  c.Td = 6.5f;
}

// A value other than the default in every stored field.
State DistinctState() {
  // Each setter fills its own group of fields on the same State, which is returned by value.
  State s;
  SetCard(s.live);
  SetColors(s.live);
  SetLayout(s.live);
  SetRecorder(s.live);
  SetView(s.view, s.wave);
  SetAlgorithms(s.live);
  SetPid(s.live);
  return s;
}

std::string Joined(const std::vector<std::string>& lines) {
  // Every line ends with "\n", including the last, so the result compares line for line with the
  // stored listings, and an empty vector gives an empty string.
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Each call builds a fresh state and registry, so both save tests start from the same values.
// EXPECT_TRUE records a failed save but still returns whatever was written.
std::vector<std::string> SavedWrites(const RegistryContext& ctx) {
  const State s = DistinctState();
  RecordingRegistry reg(kApp);
  EXPECT_TRUE(SaveConfigToRegistry(reg, ctx, s.live, s.view, s.wave));
  return reg.writes;
}

TEST(RegistrySettingsListing, SaveWritesEveryValueInItsOrder) {
  EXPECT_EQ(Joined(SavedWrites(FullContext())), test::kSavedSettingsListing);
}

TEST(RegistrySettingsListing, SaveLeavesOutTheKeysOfOtherModes) {
  // The same writes but for the line counts, the resolution and the PID key,
  // under the group layout's key.
  std::vector<std::string> expected;
  std::string text = test::kSavedSettingsListing;
  // Only text that ends in '\n' forms a line: at moves one past each newline, and any text after
  // the last newline is never read.
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    std::string line = text.substr(at, end - at);
    // These are the lines this listing holds for the PID key, the ADBit resolution and the Bus_Num
    // and Line_Num counts, none of which the driver context writes.
    if (line.starts_with("\\PID|") || line.starts_with("\\ADCard|ADBit|") ||
        line.starts_with("\\ADCard\\Line|Bus_Num|") || line.starts_with("\\ADCard\\Line|Line_Num|")) {
      continue;
    }
    // Replaces the first 12 characters, "\ADCard\Line", with "\ADCard\Group" and leaves the value
    // name and value after the '|' as they are.
    if (line.starts_with("\\ADCard\\Line|")) line.replace(0, std::strlen("\\ADCard\\Line"), "\\ADCard\\Group");
    expected.push_back(line);
  }
  EXPECT_EQ(Joined(SavedWrites(DriverContext())), Joined(expected));
}

// One load: the state it gives and the values it writes.
struct Loaded {
  test::SettingsStateListing state;
  std::vector<std::string> writes;
};

Loaded LoadFrom(RecordingRegistry& reg, const RegistryContext& ctx) {
  State s;
  // Clears the writes first, so that after a full-tree save Loaded.writes holds only what the load
  // itself wrote back.
  reg.writes.clear();
  // The card and view settings are loaded first and the algorithms second, both from the same
  // registry.
  LoadCardAndViewSettings(reg, ctx, s.live, s.view, s.wave);
  LoadAlgorithmSettings(reg, ctx, s.live);
  Loaded out;
  out.state.AddState(s.live, s.view, s.wave);
  out.writes = reg.writes;
  return out;
}

// A tree with every value a load reads: a save's, with the start counter.
Loaded LoadFromFullTree(const RegistryContext& ctx) {
  const State s = DistinctState();
  RecordingRegistry reg(kApp);
  EXPECT_TRUE(SaveConfigToRegistry(reg, ctx, s.live, s.view, s.wave));
  // Added on top of the save's writes, so the tree holds every value a load reads, the start
  // counter included.
  reg.WriteInt32(kApp + "\\Quelvar", "StartNum", 41);
  return LoadFrom(reg, ctx);
}

TEST(RegistrySettingsListing, LoadSetsEveryFieldFromTheTreeOrItsDefault) {
  // Columns: an empty tree, a full tree in the line layout without a driver
  // (PID mode), a full tree in the group layout with a driver.
  RecordingRegistry empty(kApp);
  // The empty tree shows each field's default; the two full trees show what each context reads
  // back from the same saved state.
  const Loaded columns[] = {LoadFrom(empty, FullContext()), LoadFromFullTree(FullContext()),
                            LoadFromFullTree(DriverContext())};
  std::vector<std::string> lines;
  // The rows of the first column drive the loop, and each row is read at the same index from every
  // column. The line format is "field | empty | full | driver".
  const auto& rows = columns[0].state.rows;
  for (size_t i = 0; i < rows.size(); ++i) {
    std::string line = rows[i].first;
    for (const Loaded& column : columns) line += " | " + column.state.rows[i].second;
    lines.push_back(line);
  }
  // After all the field rows, each column's writes follow in column order, each prefixed "written:
  // ", so writing back during a load also shows in the listing.
  for (const Loaded& column : columns) {
    for (const std::string& write : column.writes) lines.push_back("written: " + write);
  }
  EXPECT_EQ(Joined(lines), test::kLoadedSettingsListing);
}

}  // namespace
