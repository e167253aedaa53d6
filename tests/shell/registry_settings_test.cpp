/*
 * Checks how registry settings are loaded and saved, using an in-memory registry. Each test writes
 * values under the application key, runs LoadCardAndViewSettings and then LoadAlgorithmSettings,
 * and checks the LiveConfig, MainViewSettings and WaveViewState they fill. Both loaders return
 * readable refusal messages. Given a RefusedSettings record, they also flag which values were
 * refused, and SaveConfigToRegistry uses those flags to leave the refused entries untouched in the
 * tree. Every test runs the card-and-view load before the algorithm load, and most cases use a
 * fresh MemoryRegistry so earlier stored values cannot leak in.
 */
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "common/ConfigBounds.h"
#include "platform/GbkText.h"
#include "platform/MemoryRegistry.h"
#include "shell/RegistrySettings.h"

namespace {

using namespace quelvar;
using platform::MemoryRegistry;

// These paths are where the loaders read when RegistryContext keeps its default application key
// name; tests that set AppKeyName build their own paths instead.
const std::string kSettingsApp = "\\SOFTWARE\\QuelvarTorque";
const std::string kCard = kSettingsApp + "\\ADCard";
const std::string kGroup = kCard + "\\Group";

// DriverUsable and InstanceNumber keep their defaults. ProgramDir becomes the default SavePath,
// and the two fonts become the loaded screen and printer font settings, as the empty-tree test
// checks.
RegistryContext NoDriverContext() {
  RegistryContext ctx;
  ctx.ProgramDir = "/data/prog/";
  ctx.screenFont = {"Sans", 10, kFontBold};
  ctx.printerFont = {"Serif", 11, 0};
  return ctx;
}

// Holds the three structures the loaders fill, so one value can be passed around and compared.
struct SettingsLoaded {
  LiveConfig live;
  MainViewSettings view;
  WaveViewState wave;
};

// The refusal messages are discarded here. The registry is taken by non-const reference because a
// load also writes the raised start counter back into it.
SettingsLoaded LoadAll(MemoryRegistry& reg, const RegistryContext& ctx) {
  SettingsLoaded out;
  LoadCardAndViewSettings(reg, ctx, out.live, out.view, out.wave);
  LoadAlgorithmSettings(reg, ctx, out.live);
  return out;
}

// Name is a fixed-size byte field holding GBK text. ReadGbkField reads at most sizeof Name bytes
// and returns a std::string that can be compared with the text literals below.
std::string AlgorithmName(const AlgorithmConfig& a) { return platform::ReadGbkField(a.Name, sizeof a.Name); }

// With nothing stored, every field must come out at its default, and fields computed from other
// fields are computed from those defaults.
TEST(RegistrySettings, EmptyTreeGivesEveryDefault) {
  MemoryRegistry reg;
  const SettingsLoaded l = LoadAll(reg, NoDriverContext());
  const LiveConfig& c = l.live;
  // NumChn counts data words: four analog channels plus zero switch words (SW_Num 0) gives 4.
  EXPECT_EQ(c.NumChn, 4);
  EXPECT_EQ(c.NumSamp, 300);
  EXPECT_EQ(c.FrqSamp, 10000);
  EXPECT_FLOAT_EQ(c.ChannelRate, 10000.0f);
  EXPECT_EQ(c.Analog_Num, 4);
  EXPECT_EQ(c.Total_Line, 4);  // every channel a line of its own
  EXPECT_EQ(c.BegChn, 4);      // the card reports switch inputs
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(c.AnalogChannelTable[i].ChnName, "Chn" + std::to_string(i));
    EXPECT_EQ(c.AnalogChannelTable[i].ChnGroupNo, i);
    EXPECT_EQ(c.LineTable[i].APhaseNum, 1);
  }
  EXPECT_EQ(c.SW_Num, 0);
  EXPECT_EQ(c.SwitchChannelTable[5].SWName, "SW5");
  EXPECT_EQ(c.MaxBlock, 200);
  EXPECT_EQ(c.FaultBlockNum, 10);
  EXPECT_EQ(c.FileNum, 400);
  EXPECT_EQ(c.Algorithm_Num, 0);
  // Default algorithm names carry their table index, so index 3 gets the suffix 3 even though
  // Algorithm_Num is 0.
  EXPECT_EQ(AlgorithmName(c.AlgorithmTable[3]), "启动算法3");
  EXPECT_EQ(c.AlgorithmTable[3].RecordTime, 200);
  EXPECT_EQ(c.ColorNum, 16);
  EXPECT_EQ(c.ColorPalette[0][4], 0xFFFFFFu);
  EXPECT_EQ(c.ColorPalette[1][16], c.ColorPalette[1][4]);  // curve colours repeat
  // The 12-bit defaults: VZero 2048 is half of 4096 (2^12), and ADMax 4095 is 2^12 − 1.
  EXPECT_EQ(c.ADBit, 12);
  EXPECT_FLOAT_EQ(c.VZero, 2048.0f);
  EXPECT_FLOAT_EQ(c.ADMax, 4095.0f);
  // An empty tree gives no save path, so the context's ProgramDir is used.
  EXPECT_EQ(c.SavePath, "/data/prog/");
  EXPECT_EQ(c.WinTitle, "记录示波器");
  EXPECT_EQ(c.ServerIP, "127.0.0.1");
  EXPECT_EQ(c.StartNum, 1);
  EXPECT_EQ(c.AutoRestoreCfg, 1);
  EXPECT_EQ(c.ScreenFontName, "Sans");
  EXPECT_EQ(c.ScreenFontStyle, kFontBold);
  EXPECT_EQ(c.WMFFontName, "宋体");
  EXPECT_EQ(c.PrinterFontSize, 11);
  // GridOrder defaults to the identity order, so entry 291 holds 291.
  EXPECT_EQ(c.GridOrder[291], 291);
  EXPECT_EQ(l.wave.MarkSpeedUnit, "r/min");
  EXPECT_EQ(l.view.XZoom, 4);
  EXPECT_EQ(l.view.IDMonitor, 1);
}

// field is a pointer to a LiveConfig member, so one loop can store and check many different
// fields.
struct IntCase {
  const char* key;  // below the application key
  const char* name;
  int32_t stored;
  int32_t LiveConfig::*field;
  int32_t expected;
};

// Each row is stored alone and must load with the clamped value. Examples: ResampMode 0 becomes 2
// while 1 is kept; CompressType 5 and −1 both fall back to 1; WMFScaleNum 2 rises to 4; Analog_Num
// 150 is capped at 100 and SW_Num 500 at 192.
TEST(RegistrySettings, StoredIntegersAreClampedAsTheyAreRead) {
  const IntCase cases[] = {
      {"\\ADCard", "FilterCoe", 0, &LiveConfig::FilterCoe, 1},
      {"\\ADCard", "FilterCoe", 5000, &LiveConfig::FilterCoe, 999},
      {"\\ADCard", "ResampNum", 1, &LiveConfig::ResampNum, 2},
      {"\\ADCard", "ResampNum", 5000, &LiveConfig::ResampNum, 1000},
      {"\\ADCard", "ResampMode", 0, &LiveConfig::ResampMode, 2},
      {"\\ADCard", "ResampMode", 1, &LiveConfig::ResampMode, 1},
      {"\\ADCard", "Num_IOCtl", -4, &LiveConfig::Num_IOCtl, 0},
      {"\\ADCard\\Group", "CompressType", 5, &LiveConfig::CompressType, 1},
      {"\\ADCard\\Group", "CompressType", -1, &LiveConfig::CompressType, 1},
      {"\\ADCard\\Group", "CompressRatio", 0, &LiveConfig::CompressRatio, 1},
      {"\\ADCard\\Group", "SW_Num", 500, &LiveConfig::SW_Num, 192},
      {"\\ADCard\\Group", "SW_Num", -3, &LiveConfig::SW_Num, 0},
      {"\\ADCard\\Group", "Analog_Num", 150, &LiveConfig::Analog_Num, 100},
      {"\\ADCard\\Group", "Analog_Num", -5, &LiveConfig::Analog_Num, 0},
      {"\\Quelvar", "FileNum", 5, &LiveConfig::FileNum, 20},
      {"\\Quelvar", "EndBlock", -3, &LiveConfig::EndBlock, 0},
      {"\\Quelvar", "QuelvarDispFrq", 10, &LiveConfig::QuelvarDispFrq, 50},
      {"\\Quelvar", "QuelvarDispFrq", 20000, &LiveConfig::QuelvarDispFrq, 15000},
      {"\\Algorithm", "ConfirmTriggerNum", 0, &LiveConfig::ConfirmTriggerNum, 1},
      {"\\Algorithm", "ConfirmTriggerNum", 11, &LiveConfig::ConfirmTriggerNum, 10},
      {"\\Algorithm", "Algorithm_Num", 61, &LiveConfig::Algorithm_Num, 60},
      {"\\Algorithm", "Algorithm_Num", -1, &LiveConfig::Algorithm_Num, 0},
      {"\\Color", "WMFScaleNum", 2, &LiveConfig::WMFScaleNum, 4},
      {"\\Color", "WMFScaleNum", 1000, &LiveConfig::WMFScaleNum, 1000},
      {"\\Color", "WMFScaleNum", 2000000, &LiveConfig::WMFScaleNum, 1000},
      {"\\Color", "WMFLineWidth", 0, &LiveConfig::WMFLineWidth, 1},
      {"\\Color", "WMFLineWidth", 100, &LiveConfig::WMFLineWidth, 100},
      {"\\Color", "WMFLineWidth", 1000000, &LiveConfig::WMFLineWidth, 100},
  };
  for (const IntCase& c : cases) {
    // A new registry per row, so one row's stored value cannot affect the next.
    MemoryRegistry reg;
    ASSERT_TRUE(reg.WriteInt32(kSettingsApp + c.key, c.name, c.stored));
    const SettingsLoaded l = LoadAll(reg, NoDriverContext());
    // The message names the setting and the stored value, so a failing row can be identified.
    EXPECT_EQ(l.live.*c.field, c.expected) << c.name << " stored as " << c.stored;
  }
}

// With MaxBlock 200, a stored fault length of 195 loads as 190 and the compressed fault length of
// 10 as 5. Together they take 195 blocks, less than MaxBlock.
TEST(RegistrySettings, RecorderLengthsFitTheRing) {
  MemoryRegistry reg;
  reg.WriteInt32(kSettingsApp + "\\Quelvar", "MaxBlock", 200);
  reg.WriteInt32(kSettingsApp + "\\Quelvar", "FaultBlockNum", 195);
  reg.WriteInt32(kSettingsApp + "\\Quelvar", "CompressFaultBlockNum", 10);
  const SettingsLoaded l = LoadAll(reg, NoDriverContext());
  EXPECT_EQ(l.live.FaultBlockNum, 190);
  EXPECT_EQ(l.live.CompressFaultBlockNum, 5);
}

// Out-of-range weights (2 for an analog channel, 1 for a switch channel) both load as 5, and a
// multiplier of 0 loads as 1.
TEST(RegistrySettings, ChannelValuesAreBoundedAndNamesCutToTheirField) {
  MemoryRegistry reg;
  reg.WriteInt32(kGroup, "Analog_Num", 2);
  reg.WriteInt32(kGroup, "SW_Num", 1);
  reg.WriteInt32(kGroup, "ChnYWeight0", 2);
  reg.WriteInt32(kGroup, "MultiFreq0", 0);
  reg.WriteInt32(kGroup, "SWYWeight0", 1);
  reg.WriteString(kGroup, "ChnName1", std::string(45, 'x'));
  reg.WriteString(kGroup, "ChnUnits1", "");  // empty takes the default too
  reg.WriteString(kGroup, "SWName0", "断路器" + std::string(40, 'a'));
  reg.WriteDouble(kGroup, "ACFrq", 0.0);
  reg.WriteDouble(kGroup, "EnvTemp", 35.5);
  const SettingsLoaded l = LoadAll(reg, NoDriverContext());
  const LiveConfig& c = l.live;
  EXPECT_EQ(c.AnalogChannelTable[0].ChnYWeight, 5);
  EXPECT_EQ(c.AnalogChannelTable[0].MultiFreq, 1);
  EXPECT_EQ(c.SwitchChannelTable[0].SWYWeight, 5);
  // The stored 45-character name is cut to 39 bytes.
  EXPECT_EQ(c.AnalogChannelTable[1].ChnName, std::string(39, 'x'));
  EXPECT_EQ(c.AnalogChannelTable[1].ChnUnits, "V");
  EXPECT_EQ(c.SwitchChannelTable[0].SWName, "断路器" + std::string(33, 'a'));  // 6 + 33 bytes
  // ACFrq stored as 0 falls back to 50.
  EXPECT_FLOAT_EQ(c.ACFrq, 50.0f);
  // EnvTemp also sets the cold-junction temperature.
  EXPECT_FLOAT_EQ(c.ColdJunctionTemp, 35.5f);
  // Switch words are counted per 16 switches: SW_Num 1 needs one word. With two analog channels,
  // NumChn is 3. In the round-trip test below, SW_Num 17 needs two words.
  EXPECT_EQ(c.NumChn, 3);  // two analog words and one switch word
}

// Multipliers are clamped to [1, kMaxMultiFreq], with INT32_MIN and INT32_MAX at the ends. AC
// frequencies at or below the floor, negative values and NaN take 50. Anything above kMaxACFrq,
// infinity included, takes kMaxACFrq.
TEST(RegistrySettings, RateMultipliersAndTheAcFrequencyAreBroughtIntoTheirBounds) {
  struct MultiCase {
    int32_t stored;
    int32_t expected;
  };
  const MultiCase multipliers[] = {
      {INT32_MIN, 1},
      {0, 1},
      {1, 1},
      {4, 4},
      {kMaxMultiFreq, kMaxMultiFreq},
      {kMaxMultiFreq + 1, kMaxMultiFreq},
      {INT32_MAX, kMaxMultiFreq},
  };
  for (const MultiCase& m : multipliers) {
    MemoryRegistry reg;
    reg.WriteInt32(kGroup, "Analog_Num", 2);
    reg.WriteInt32(kGroup, "MultiFreq1", m.stored);
    const SettingsLoaded l = LoadAll(reg, NoDriverContext());
    EXPECT_EQ(l.live.AnalogChannelTable[1].MultiFreq, m.expected) << "stored " << m.stored;
    // Channel 0 has no stored multiplier and keeps 1, which shows channel 1's stored value reaches
    // only its own channel.
    EXPECT_EQ(l.live.AnalogChannelTable[0].MultiFreq, 1);
  }

  struct FrequencyCase {
    double stored;
    float expected;
  };
  const FrequencyCase frequencies[] = {
      {-50.0, 50.0f},
      {0.0, 50.0f},
      {1.0e-30, 50.0f},
      {double{kMinACFrq}, 50.0f},  // the load wants more than its floor
      {0.0011, 0.0011f},
      {60.0, 60.0f},
      {double{kMaxACFrq}, kMaxACFrq},
      {2.0e6, kMaxACFrq},
      {std::numeric_limits<double>::infinity(), kMaxACFrq},
      {1.0e300, kMaxACFrq},  // beyond a float's range
      {-1.0e300, 50.0f},
      {std::numeric_limits<double>::quiet_NaN(), 50.0f},
  };
  for (const FrequencyCase& f : frequencies) {
    MemoryRegistry reg;
    reg.WriteDouble(kGroup, "ACFrq", f.stored);
    const SettingsLoaded l = LoadAll(reg, NoDriverContext());
    EXPECT_FLOAT_EQ(l.live.ACFrq, f.expected) << "stored " << f.stored;
  }
}

// ColorN fills row 0 of the palette and Color_N fills row 1. Only the first ColorNum pairs are
// read, and the rest come from DefaultColorPalette.
TEST(RegistrySettings, ShortPaletteIsCompletedFromTheDefaults) {
  MemoryRegistry reg;
  const std::string color = kSettingsApp + "\\Color";
  reg.WriteInt32(color, "ColorNum", 2);
  reg.WriteInt32(color, "Color0", 0x111111);
  reg.WriteInt32(color, "Color_0", 0x222222);
  reg.WriteInt32(color, "Color1", 0x333333);
  const SettingsLoaded l = LoadAll(reg, NoDriverContext());
  const auto& p = l.live.ColorPalette;
  EXPECT_EQ(p[0][0], 0x111111u);
  EXPECT_EQ(p[1][0], 0x222222u);
  EXPECT_EQ(p[0][1], 0x333333u);
  EXPECT_EQ(p[1][1], 0x8000u);  // stored pair incomplete: the value's default
  EXPECT_EQ(p[0][2], DefaultColorPalette[0][2]);
  EXPECT_EQ(p[1][3], DefaultColorPalette[1][3]);
  // From slot 4 on, the 12 default curve colours repeat. For example, slot 16 takes default slot 4
  // + (16 − 4) % 12 = 4.
  for (int slot = 4; slot < kPaletteSlots; ++slot) {
    EXPECT_EQ(p[0][slot], DefaultColorPalette[0][4 + (slot - 4) % 12]) << slot;
  }
  // A stored ColorNum of 2 still loads as 16, the full palette count.
  EXPECT_EQ(l.live.ColorNum, 16);
}

// ADBit is stored as 20 under each card's key. It is used (clamped to 16) only for the built-in
// card name with an unusable driver; otherwise the 12-bit defaults stay. At 16 bits, VZero becomes
// 32768 (2^15) and ADMax 65535.
TEST(RegistrySettings, AdResolutionIsReadOnlyForTheBuiltInCardName) {
  struct Case {
    int instance;
    std::string card;
    int driverUsable;
    int32_t expectedBits;
  } cases[] = {
      {0, "ADCard", 0, 16},  {1, "ADCard1", 0, 16},  // instances keep their resolution too
      {2, "ADCard2", 0, 16}, {0, "PCI9111", 0, 12},  // follows VZero
      {0, "ADCard", 1, 12},
  };
  for (const Case& c : cases) {
    MemoryRegistry reg;
    RegistryContext ctx = NoDriverContext();
    ctx.InstanceNumber = c.instance;
    // Instance 0 uses the plain key name. A later instance appends its number, and the card key
    // carries the same number.
    ctx.AppKeyName = c.instance ? "QuelvarTorque" + std::to_string(c.instance) : "QuelvarTorque";
    ctx.DriverUsable = c.driverUsable;
    reg.WriteInt32("\\SOFTWARE\\" + ctx.AppKeyName + "\\" + c.card, "ADBit", 20);
    SettingsLoaded l;
    // CardNameText is set before loading because the loader decides from it whether the stored
    // resolution is used.
    l.live.CardNameText = c.card;
    LoadCardAndViewSettings(reg, ctx, l.live, l.view, l.wave);
    EXPECT_EQ(l.live.ADBit, c.expectedBits) << c.card;
    if (c.expectedBits == 16) {
      EXPECT_FLOAT_EQ(l.live.VZero, 32768.0f);
      EXPECT_FLOAT_EQ(l.live.ADMax, 65535.0f);
    }
  }
}

// Values beyond what each field can hold are cut back. Types 30 and −2 both become 0, UsedChn 12
// becomes 8, SetPointNum 20 becomes 13, and AssSWChnNum 9 becomes 4.
TEST(RegistrySettings, AlgorithmsAreReadWithinTheirCapacities) {
  MemoryRegistry reg;
  const std::string key = kSettingsApp + "\\Algorithm";
  reg.WriteInt32(key, "Algorithm_Num", 3);
  reg.WriteInt32(key, "Type0", 30);
  reg.WriteInt32(key, "RecordTime0", 777);
  reg.WriteInt32(key, "Type1", -2);
  reg.WriteInt32(key, "UsedChn1", 12);
  reg.WriteInt32(key, "SetPointNum1", 20);
  reg.WriteInt32(key, "Type2", 15);
  reg.WriteString(key, "Name2", "低频率保护启动算法甲");  // 20 bytes of GBK
  reg.WriteInt32(key, "AssAnalogChnNum2", 2);
  // The associated analog channels are stored as one comma-separated text and split into the
  // array, giving 3 and 7.
  reg.WriteString(key, "AssAnalogChn2", "3,7");
  reg.WriteInt32(key, "AssSWChnNum2", 9);
  const SettingsLoaded l = LoadAll(reg, NoDriverContext());
  const auto& t = l.live.AlgorithmTable;
  EXPECT_EQ(t[0].Type, 0);
  EXPECT_EQ(t[0].RecordTime, 777);  // the stored times stay
  EXPECT_EQ(t[1].Type, 0);
  EXPECT_EQ(t[1].UsedChn, 8);
  EXPECT_EQ(t[1].SetPointNum, 13);
  EXPECT_EQ(t[2].CompressRecordTime, 600000);        // the type's default
  // The 20-byte name is cut on a character boundary, leaving seven two-byte characters.
  EXPECT_EQ(AlgorithmName(t[2]), "低频率保护启动");  // 15 bytes, never half a character
  EXPECT_EQ(t[2].AssAnalogChn[0], 3);
  EXPECT_EQ(t[2].AssAnalogChn[1], 7);
  EXPECT_EQ(t[2].AssSWChnNum, 4);
  // Index 3 lies beyond Algorithm_Num 3, so it keeps its default name.
  EXPECT_EQ(AlgorithmName(t[3]), "启动算法3");
}

// Each stored view value is replaced on load. For example, XZoom 3 becomes 32, YZoom 3 becomes
// 2000, IDDC 5 becomes 0, MarkRatioN2 1 becomes 2, AutoPlayInterval 50 becomes 100 and AutoPlayInc
// 20 becomes 10.
TEST(RegistrySettings, ViewValuesAreNormalised) {
  MemoryRegistry reg;
  const std::string key = kSettingsApp + "\\Quelvar";
  reg.WriteInt32(key, "XZoom", 3);
  reg.WriteInt32(key, "YZoom", 3);
  reg.WriteInt32(key, "IDDC", 5);
  reg.WriteInt32(key, "MarkRatioN2", 1);
  reg.WriteInt32(key, "DispScale", 2);
  reg.WriteInt32(key, "AutoPlayInterval", 50);
  reg.WriteInt32(key, "AutoPlayInc", 20);
  reg.WriteInt32(key, "IDPhase", 1);
  reg.WriteInt32(key, "IDScope", 1);
  reg.WriteInt32(key, "AbsoluteTime", 1);
  reg.WriteInt32(key, "XAxialTime", 0);
  const SettingsLoaded l = LoadAll(reg, NoDriverContext());
  EXPECT_EQ(l.view.XZoom, 32);
  EXPECT_EQ(l.view.YZoom, 2000);
  EXPECT_EQ(l.view.IDDC, 0);
  EXPECT_EQ(l.wave.MarkRatioN2, 2);
  EXPECT_EQ(l.view.DispScale, 5);
  EXPECT_EQ(l.view.AutoPlayInterval, 100);
  EXPECT_EQ(l.view.AutoPlayInc, 10);
  EXPECT_EQ(l.view.IDPhase, 0);
  EXPECT_EQ(l.view.IDScope, 0);
  // XAxialTime is stored as 0 yet loads as 1.
  EXPECT_EQ(l.view.XAxialTime, 1);
}

TEST(RegistrySettings, GraduationCountIsKeptWithinWhatAnAxisCanDraw) {
  // A stored count far beyond the screen's pixels would make the time axis
  // loop for minutes at every repaint.
  const std::pair<int32_t, int32_t> cases[] = {{3, 3}, {1000, 1000}, {1001, 1000}, {INT32_MAX, 1000}, {-7, 5}};
  // The upper bound is 1000 and 3 is kept. −7 falls back to 5, as does 2 in the previous test.
  for (const auto& [stored, loaded] : cases) {
    MemoryRegistry reg;
    reg.WriteInt32(kSettingsApp + "\\Quelvar", "DispScale", stored);
    EXPECT_EQ(LoadAll(reg, NoDriverContext()).view.DispScale, loaded) << stored;
  }
}

// Every value in the tree, for comparing two trees.
std::map<std::string, platform::RegistryValue> Dump(MemoryRegistry& reg, const std::string& key) {
  // Keys each value as "key|name" and merges in the maps of all subkeys recursively. The
  // dereference relies on every listed name having a value.
  std::map<std::string, platform::RegistryValue> out;
  for (const std::string& name : reg.ValueNames(key)) out[key + "|" + name] = *reg.ReadValue(key, name);
  for (const std::string& sub : reg.SubkeyNames(key)) out.merge(Dump(reg, key + "\\" + sub));
  return out;
}

// The tree is UTF-8, so "m²" can be in it; once loaded it was held, shown,
// sent and written back at exit as "m?". It is refused by its channel and
// field, the default kept, and the tree written at exit holds no "?".
TEST(RegistrySettings, StoredTextsGbkCannotHoldAreRefusedByFieldAndNeverWrittenBack) {
  // The card-and-view refusals come first, then the algorithm ones. The expected list shows the
  // group unit refused before the channel fields, then switch names.
  MemoryRegistry reg;
  const RegistryContext ctx = NoDriverContext();
  reg.WriteInt32(kGroup, "Total_Line", 2);
  reg.WriteInt32(kGroup, "Analog_Num", 2);
  reg.WriteInt32(kGroup, "SW_Num", 1);
  reg.WriteString(kGroup, "ChnUnits0", "m²");
  reg.WriteString(kGroup, "ChnName0", "流量");
  // "流量" and "N·m" can be held in GBK, so they are kept. Each text containing ² or ³ is refused
  // and its default stays.
  reg.WriteString(kGroup, "ChnUnits1", "N·m");  // GBK holds every sign of it
  reg.WriteString(kGroup, "ChnName1", "压力³");
  reg.WriteString(kGroup, "SWName0", "阀²");
  reg.WriteString(kGroup, "Units1", "m³");
  reg.WriteInt32(kSettingsApp + "\\Algorithm", "Algorithm_Num", 1);
  reg.WriteString(kSettingsApp + "\\Algorithm", "Name0", "过流²");
  SettingsLoaded l;
  std::vector<std::string> refusals = LoadCardAndViewSettings(reg, ctx, l.live, l.view, l.wave);
  for (std::string& r : LoadAlgorithmSettings(reg, ctx, l.live)) refusals.push_back(r);
  const LiveConfig& c = l.live;
  EXPECT_EQ(c.AnalogChannelTable[0].ChnUnits, "V");
  EXPECT_EQ(c.AnalogChannelTable[0].ChnName, "流量");
  EXPECT_EQ(c.AnalogChannelTable[1].ChnUnits, "N·m");
  EXPECT_EQ(c.AnalogChannelTable[1].ChnName, "Chn1");
  EXPECT_EQ(c.SwitchChannelTable[0].SWName, "SW0");
  EXPECT_EQ(c.LineTable[1].Units, "V");
  EXPECT_EQ(AlgorithmName(c.AlgorithmTable[0]), "启动算法0");
  const std::vector<std::string> expected = {
      "组1单位: 'm³' 中的字符 '³' 不能保存（GBK 字符集中没有）；设置中的 Units1 未读入，仍用 'V'",
      "通道0单位: 'm²' 中的字符 '²' 不能保存（GBK 字符集中没有）；设置中的 ChnUnits0 未读入，仍用 'V'",
      "通道1通道名称: '压力³' 中的字符 '³' 不能保存（GBK 字符集中没有）；设置中的 ChnName1 未读入，仍用 'Chn1'",
      "开关量通道0名称: '阀²' 中的字符 '²' 不能保存（GBK 字符集中没有）；设置中的 SWName0 未读入，仍用 'SW0'",
      "算法0名称: '过流²' 中的字符 '²' 不能保存（GBK 字符集中没有）；设置中的 Name0 未读入，仍用 '启动算法0'",
  };
  EXPECT_EQ(refusals, expected);

  // Saving into a fresh registry and scanning every stored text shows that no '?' and no character
  // GBK lacks reaches the saved tree.
  MemoryRegistry written;
  ASSERT_TRUE(SaveConfigToRegistry(written, ctx, l.live, l.view, l.wave));
  for (const auto& [name, value] : Dump(written, kSettingsApp)) {
    // Only text values are checked; values of other types are skipped.
    const std::string* text = std::get_if<std::string>(&value);
    if (text == nullptr) continue;
    EXPECT_EQ(text->find('?'), std::string::npos) << name << " = " << *text;
    // An empty result means GBK can hold the whole text.
    EXPECT_EQ(platform::FirstCharacterGbkLacks(*text), "") << name << " = " << *text;
  }
  EXPECT_EQ(written.ReadString(kGroup, "ChnUnits0"), "V");
  EXPECT_EQ(written.ReadString(kGroup, "ChnUnits1"), "N·m");
}

// Changes one value in each area, saves, reloads, and checks the reloaded values. It then saves
// the reload again and checks that the two trees are equal. PidMode 1 makes PID values such as M
// take part.
TEST(RegistrySettings, SaveThenLoadRestoresEverySetting) {
  RegistryContext ctx = NoDriverContext();
  ctx.PidMode = 1;
  // Start from a configuration as a start-up leaves it, then change every area.
  MemoryRegistry empty;
  // Loading an empty tree gives the defaults a first start would have.
  SettingsLoaded start = LoadAll(empty, ctx);
  LiveConfig& live = start.live;
  MainViewSettings& view = start.view;
  WaveViewState& wave = start.wave;
  live.Analog_Num = 3;
  live.Total_Line = 3;
  live.SW_Num = 17;
  live.NumChn = 5;  // three analog words and two switch words
  live.BegChn = 3;
  live.NumSamp = 512;
  live.FrqSamp = 20000;
  live.AnalogChannelTable[2].ChnName = "转矩";
  live.AnalogChannelTable[2].ChnCoeB = 2.5f;
  live.SwitchChannelTable[16].SWStartID = 3;
  live.ColorNum = 20;
  live.ColorPalette[1][19] = 0x123456;
  live.Num_IOCtl = 3;
  live.IOCtlData = {1, 2, 3, 0};
  live.Algorithm_Num = 1;
  live.AlgorithmTable[0].Type = 13;
  live.AlgorithmTable[0].UsedChn = 2;
  live.AlgorithmTable[0].Channel[1] = 2;
  live.AlgorithmTable[0].SetPointNum = 1;
  live.AlgorithmTable[0].SetPoint[0] = 12.25f;
  live.AlgorithmTable[0].AssSWChn[3] = 9;
  live.GridOrder[0] = 7;
  live.M = 3.5f;
  live.WinTitle = "一号机组";
  view.Mark2 = 1234;
  wave.MarkSpeedUnit = "rpm";
  wave.MarkType2 = 15;
  wave.MarkAnalSpeedScale = 2.5f;
  view.XZoom = 32;
  view.DisplayWidth = 4000;

  MemoryRegistry first;
  // The save must succeed before its tree is worth reloading.
  ASSERT_TRUE(SaveConfigToRegistry(first, ctx, live, view, wave));
  SettingsLoaded l;
  // This load raises the StartNum entry stored in first.
  LoadCardAndViewSettings(first, ctx, l.live, l.view, l.wave);
  LoadAlgorithmSettings(first, ctx, l.live);
  EXPECT_EQ(l.live.NumSamp, 512);
  EXPECT_EQ(l.live.AnalogChannelTable[2].ChnName, "转矩");
  EXPECT_FLOAT_EQ(l.live.AnalogChannelTable[2].ChnCoeB, 2.5f);
  EXPECT_EQ(l.live.SwitchChannelTable[16].SWStartID, 3);
  EXPECT_EQ(l.live.ColorPalette[1][19], 0x123456u);
  EXPECT_EQ(l.live.IOCtlData[2], 3);
  EXPECT_FLOAT_EQ(l.live.AlgorithmTable[0].SetPoint[0], 12.25f);
  EXPECT_EQ(l.live.AlgorithmTable[0].AssSWChn[3], 9);
  EXPECT_EQ(l.live.GridOrder[0], 7);
  EXPECT_FLOAT_EQ(l.live.M, 3.5f);
  EXPECT_EQ(l.live.WinTitle, "一号机组");
  EXPECT_EQ(l.view.Mark2, 1234);
  EXPECT_EQ(l.wave.MarkSpeedUnit, "rpm");
  EXPECT_EQ(l.wave.MarkType2, 15);
  EXPECT_FLOAT_EQ(l.wave.MarkAnalSpeedScale, 2.5f);
  EXPECT_EQ(l.view.DisplayWidth, 4000);

  // Saving what was loaded writes the same tree again (but the start counter).
  MemoryRegistry second;
  // second is never loaded, so its StartNum entry differs from first's. That entry is dropped from
  // a, and the rest must match entry by entry and by count.
  ASSERT_TRUE(SaveConfigToRegistry(second, ctx, l.live, l.view, l.wave));
  auto a = Dump(first, kSettingsApp);
  auto b = Dump(second, kSettingsApp);
  a.erase(kSettingsApp + "\\Quelvar|StartNum");
  for (const auto& [name, value] : a) {
    EXPECT_TRUE(b.count(name) && b.at(name) == value) << "differs after a reload: " << name;
  }
  EXPECT_EQ(a.size(), b.size());
}

// A stored coefficient, set point, cold-junction temperature or PID value
// that is no finite number takes its default and is refused by name, as the
// dialogs name the field; the refusals come back for the run log.
TEST(RegistrySettings, ANumberThatIsNoneTakesItsDefaultAndIsRefusedByName_MendedNaNReachingTheEngine) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  MemoryRegistry reg;
  reg.WriteInt32(kGroup, "Analog_Num", 3);
  reg.WriteDouble(kGroup, "ChnCoeA0", 2.0);
  reg.WriteDouble(kGroup, "ChnCoeB0", 3.0);
  reg.WriteDouble(kGroup, "ChnCoeB1", nan);
  reg.WriteDouble(kGroup, "ChnCoeA2", -inf);
  reg.WriteDouble(kGroup, "ChnPreAmp2", nan);
  reg.WriteDouble(kGroup, "EnvTemp", nan);
  const std::string algorithms = kSettingsApp + "\\Algorithm";
  reg.WriteInt32(algorithms, "Algorithm_Num", 2);
  reg.WriteInt32(algorithms, "Type0", 2);
  reg.WriteInt32(algorithms, "SetPointNum0", 1);
  reg.WriteDouble(algorithms, "SetPoint0_0", nan);
  reg.WriteInt32(algorithms, "Type1", 3);
  reg.WriteInt32(algorithms, "SetPointNum1", 1);
  reg.WriteDouble(algorithms, "SetPoint1_0", 4.5);
  reg.WriteDouble(kSettingsApp + "\\PID", "Kp", inf);
  RegistryContext ctx = NoDriverContext();
  ctx.PidMode = 1;

  // Each refusal says what follows from it.
  const std::string kDefaulted = "；设置中的值未读入，已改用缺省值";
  const std::string kArmsNothing = "；设置中的值未读入，用到它的启动算法不投入，直到在对话框中重新设置";
  const std::string kShown = "；设置中的值未读入，暂按缺省值显示，直到在对话框中重新设置";
  const std::string kLeftOut = "；设置中的值未读入，此启动算法不投入，直到在对话框中重新设置";
  SettingsLoaded l;
  RefusedSettings refused;
  // Passing a RefusedSettings record makes the loaders also flag what they refused, beside
  // returning the messages.
  const std::vector<std::string> layout = LoadCardAndViewSettings(reg, ctx, l.live, l.view, l.wave, &refused);
  const std::vector<std::string> rest = LoadAlgorithmSettings(reg, ctx, l.live, &refused);
  // EnvTemp's message comes before the channel messages, and channels follow in index order.
  EXPECT_EQ(layout, (std::vector<std::string>{"环境温度: 'nan' 不是有效的浮点数值" + kArmsNothing,
                                              "通道1系数B: 'nan' 不是有效的浮点数值" + kArmsNothing,
                                              "通道2系数A: '-inf' 不是有效的浮点数值" + kArmsNothing,
                                              "通道2显示放大倍数: 'nan' 不是有效的浮点数值" + kShown}));
  EXPECT_EQ(rest, (std::vector<std::string>{"0号启动算法谷值: 'nan' 不是有效的浮点数值" + kLeftOut,
                                            "PID比例系数Kp: 'inf' 不是有效的浮点数值" + kDefaulted}));
  // Each stand-in is flagged, and only those.
  EXPECT_TRUE(refused.EnvTemp);
  // Channel flags are bit masks per channel. Channel 2 has both its coefficient A and its preamp
  // refused, giving kRefusedCoeA | kRefusedPreAmp. Channel 0's finite values leave it at 0.
  EXPECT_EQ(refused.Channel[0], 0);
  EXPECT_EQ(refused.Channel[1], kRefusedCoeB);
  EXPECT_EQ(refused.Channel[2], kRefusedCoeA | kRefusedPreAmp);
  // SetPoints is kept per algorithm. Algorithm 1's finite set point leaves it at 0.
  EXPECT_EQ(refused.SetPoints[0], 1);
  EXPECT_EQ(refused.SetPoints[1], 0);
  const LiveConfig& c = l.live;
  EXPECT_FLOAT_EQ(c.AnalogChannelTable[0].ChnCoeA, 2.0f);  // finite values stay
  EXPECT_FLOAT_EQ(c.AnalogChannelTable[0].ChnCoeB, 3.0f);
  // The defaults taken by refused values are: B 1.0, A 0.0, preamp 1.0, temperatures 20.0, set
  // point 0.0 and Kp 1.0.
  EXPECT_FLOAT_EQ(c.AnalogChannelTable[1].ChnCoeB, 1.0f);
  EXPECT_FLOAT_EQ(c.AnalogChannelTable[2].ChnCoeA, 0.0f);
  EXPECT_FLOAT_EQ(c.AnalogChannelTable[2].ChnPreAmp, 1.0f);
  EXPECT_FLOAT_EQ(c.EnvTemp, 20.0f);
  EXPECT_FLOAT_EQ(c.ColdJunctionTemp, 20.0f);
  EXPECT_FLOAT_EQ(c.AlgorithmTable[0].SetPoint[0], 0.0f);
  EXPECT_FLOAT_EQ(c.AlgorithmTable[1].SetPoint[0], 4.5f);
  EXPECT_FLOAT_EQ(c.Kp, 1.0f);
  // A second load of a sound tree says nothing.
  MemoryRegistry sound;
  SettingsLoaded again;
  EXPECT_TRUE(LoadCardAndViewSettings(sound, ctx, again.live, again.view, again.wave).empty());
  EXPECT_TRUE(LoadAlgorithmSettings(sound, ctx, again.live).empty());
}

// The settings written at exit once turned a refused value's stand-in into a
// stored value (B 1.0, set point 0.0), so the next start armed it without a
// word. The refused entries stay as they are in the tree and are refused
// again at every start, until the user's value clears the flag.
TEST(RegistrySettings, RefusedEntriesStayRefusedAcrossTheSaveAtExit_MendedStandInWrittenBack) {
  // Runs once for NaN and once for each infinity. Each value must survive the saves with its exact
  // bit pattern.
  const double kNoNumbers[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity()};
  const std::string algorithms = kSettingsApp + "\\Algorithm";
  for (const double bad : kNoNumbers) {
    // Tags any failure with the bad value being tried.
    SCOPED_TRACE(bad);
    MemoryRegistry reg;
    reg.WriteInt32(kGroup, "Analog_Num", 3);
    reg.WriteDouble(kGroup, "ChnCoeB2", bad);
    reg.WriteDouble(kGroup, "ChnCoeA1", bad);
    reg.WriteDouble(kGroup, "ChnPreAmp0", bad);
    reg.WriteDouble(kGroup, "ChnCoeB0", 2.5);
    reg.WriteDouble(kGroup, "EnvTemp", bad);
    reg.WriteInt32(algorithms, "Algorithm_Num", 2);
    reg.WriteInt32(algorithms, "Type0", 5);
    reg.WriteInt32(algorithms, "SetPointNum0", 1);
    reg.WriteDouble(algorithms, "SetPoint0_0", bad);
    reg.WriteInt32(algorithms, "Type1", 3);
    reg.WriteInt32(algorithms, "SetPointNum1", 1);
    reg.WriteDouble(algorithms, "SetPoint1_0", 4.5);
    const RegistryContext ctx = NoDriverContext();
    const auto load = [&](SettingsLoaded& l, RefusedSettings& refused) {
      std::vector<std::string> all = LoadCardAndViewSettings(reg, ctx, l.live, l.view, l.wave, &refused);
      for (std::string& r : LoadAlgorithmSettings(reg, ctx, l.live, &refused)) all.push_back(std::move(r));
      return all;
    };
    SettingsLoaded first;
    RefusedSettings refused;
    const std::vector<std::string> said = load(first, refused);
    // There are five refusals: channel 2's B, channel 1's A, channel 0's preamp, EnvTemp and
    // algorithm 0's set point.
    ASSERT_EQ(said.size(), 5u);
    // The exit's save, twice (a dialog's save, then the exit's).
    ASSERT_TRUE(SaveConfigToRegistry(reg, ctx, first.live, first.view, first.wave, &refused));
    // The second save shows that a save after another save still leaves the refused entries alone.
    ASSERT_TRUE(SaveConfigToRegistry(reg, ctx, first.live, first.view, first.wave, &refused));
    const auto stored = [&](const std::string& key, const std::string& name) {
      // Compares bit patterns, because NaN never compares equal to itself with ==. A missing value
      // reads as 0.0, which matches none of the bad values.
      return std::bit_cast<uint64_t>(reg.ReadDouble(key, name).value_or(0.0));
    };
    EXPECT_EQ(stored(kGroup, "ChnCoeB2"), std::bit_cast<uint64_t>(bad));
    EXPECT_EQ(stored(kGroup, "ChnCoeA1"), std::bit_cast<uint64_t>(bad));
    EXPECT_EQ(stored(kGroup, "ChnPreAmp0"), std::bit_cast<uint64_t>(bad));
    EXPECT_EQ(stored(kGroup, "EnvTemp"), std::bit_cast<uint64_t>(bad));
    EXPECT_EQ(stored(algorithms, "SetPoint0_0"), std::bit_cast<uint64_t>(bad));
    // The values beside them are written as always.
    EXPECT_EQ(reg.ReadDouble(kGroup, "ChnCoeB0"), 2.5);
    EXPECT_EQ(reg.ReadDouble(algorithms, "SetPoint1_0"), 4.5);

    SettingsLoaded second;
    RefusedSettings again;
    // The unchanged tree yields the same messages and the same flags on the next load.
    EXPECT_EQ(load(second, again), said);  // refused, and said, at the next start too
    EXPECT_EQ(again.Channel, refused.Channel);
    EXPECT_EQ(again.SetPoints, refused.SetPoints);
    EXPECT_TRUE(again.EnvTemp);

    // The user's value (the dialog clears the flag) is written and read back.
    second.live.AnalogChannelTable[2].ChnCoeB = 1.0f;  // the stand-in's value, typed
    again.Channel[2] = 0;
    second.live.AlgorithmTable[0].SetPoint[0] = 0.0f;
    again.SetPoints[0] = 0;
    ASSERT_TRUE(SaveConfigToRegistry(reg, ctx, second.live, second.view, second.wave, &again));
    SettingsLoaded third;
    RefusedSettings cleared;
    // Only three refusals remain, since the cleared B and set point were written as real numbers.
    EXPECT_EQ(load(third, cleared).size(), 3u);
    EXPECT_EQ(cleared.Channel[2], 0);
    EXPECT_EQ(cleared.SetPoints[0], 0);
    EXPECT_EQ(reg.ReadDouble(kGroup, "ChnCoeB2"), 1.0);
    EXPECT_EQ(reg.ReadDouble(algorithms, "SetPoint0_0"), 0.0);
  }
}

// The PID key is read only when PidMode is set. Without it, M keeps 0 and a save writes no PID key
// at all; with PidMode 1, the same tree yields 9.
TEST(RegistrySettings, PidKeyIsNeitherReadNorWrittenWithoutPidMode) {
  MemoryRegistry reg;
  reg.WriteDouble(kSettingsApp + "\\PID", "M", 9.0);
  RegistryContext ctx = NoDriverContext();
  const SettingsLoaded l = LoadAll(reg, ctx);
  EXPECT_FLOAT_EQ(l.live.M, 0.0f);
  MemoryRegistry out;
  ASSERT_TRUE(SaveConfigToRegistry(out, ctx, l.live, l.view, l.wave));
  EXPECT_FALSE(out.KeyExists(kSettingsApp + "\\PID"));
  ctx.PidMode = 1;
  EXPECT_FLOAT_EQ(LoadAll(reg, ctx).live.M, 9.0f);
}

// Each load adds one to StartNum and writes it back, so two loads of an empty tree leave 2, both
// loaded and stored.
TEST(RegistrySettings, EveryStartRaisesTheStartCounter) {
  MemoryRegistry reg;
  LoadAll(reg, NoDriverContext());
  EXPECT_EQ(LoadAll(reg, NoDriverContext()).live.StartNum, 2);
  EXPECT_EQ(reg.ReadInt32(kSettingsApp + "\\Quelvar", "StartNum"), 2);
}

// The deletion is recursive and reaches even a nested key three levels down. A sibling instance's
// tree that only shares a name prefix is left untouched.
TEST(RegistrySettings, DeletingTheTreeRemovesEveryKeyBelowIt) {
  MemoryRegistry reg;
  LiveConfig live;
  ASSERT_TRUE(SaveConfigToRegistry(reg, NoDriverContext(), live, MainViewSettings{}, WaveViewState{}));
  reg.WriteInt32(kSettingsApp + "\\FormSize\\Deeper\\Still", "X", 1);
  reg.WriteInt32("\\SOFTWARE\\QuelvarTorque1\\Quelvar", "StartNum", 5);
  ASSERT_TRUE(DeleteRegistryTree(reg, kSettingsApp));
  EXPECT_FALSE(reg.KeyExists(kSettingsApp));
  EXPECT_FALSE(reg.KeyExists(kGroup));
  EXPECT_EQ(reg.ReadInt32("\\SOFTWARE\\QuelvarTorque1\\Quelvar", "StartNum"), 5);  // other instance untouched
  EXPECT_TRUE(DeleteRegistryTree(reg, kSettingsApp));                              // nothing left to delete is fine
}

}  // namespace
