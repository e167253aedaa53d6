/*
 * Tests the recorder settings logic. ReadRecorderFields reads the dialog's field texts against the
 * live configuration and the continuous-save settings. Its RecorderOk result carries the clamped
 * settings, any refusal with its caption, notes on continuous saving and a compression warning.
 * RecorderSettingsOf, RecorderFieldsOf and CommitRecorderSettings carry settings between the
 * LiveConfig, the dialog fields and back. ComputeRecorderReadouts builds the memory and duration
 * readouts shown during editing. Smaller helpers format durations, end-block hints, backup and
 * time-stamped file names and the memory line, and load or save the continuous-save values through
 * a registry.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/DayTime.h"
#include "platform/MemoryRegistry.h"
#include "platform/RegistryKey.h"
#include "setup/RecorderSettings.h"

namespace {

using namespace quelvar;

// The key under which the load and save helpers keep their values for the name QuelvarTorque; the
// test reads it directly through RegistryKey.
const std::string kQuelvarKey = "\\SOFTWARE\\QuelvarTorque\\Quelvar";

// 1000 Hz at 50 Hz: 20 samples per cycle.
LiveConfig RecorderLive() {
  // 1000 Hz / 50 Hz gives 20 samples per cycle, and one block of 300 samples lasts 0.3 s; the
  // readout tests rely on these figures.
  LiveConfig c;
  c.ChannelRate = 1000.0f;
  c.ACFrq = 50.0f;
  c.NumChn = 4;
  c.NumSamp = 300;
  c.MaxBlock = 300;
  c.FaultBlockNum = 10;
  c.CompressFaultBlockNum = 0;
  c.FileNum = 400;
  c.SamplesPerCycle = 20;
  return c;
}

// Every text starts out valid, so each case differs only in the fields it sets.
RecorderFields FieldsOf(const char* maxBlock, const char* fault, const char* compressed) {
  RecorderFields f;
  f.maxBlock = maxBlock;
  f.faultBlock = fault;
  f.compressFaultBlock = compressed;
  f.compressRatio = "20";
  f.fileNum = "400";
  f.endBlock = "0";
  f.dispFrq = "1000";
  f.safeSaveTime = "10";
  f.fileName = "F001.DAT";
  f.safeSaveFileName = "F001-BAK.DAT";
  return f;
}

// Each field is clamped using the values already clamped before it. MaxBlock stays 1 (snapshot) or
// is raised to 15. The fault count is capped at MaxBlock - 10 and raised to 1 when that would go
// below 1. The compressed count is capped at MaxBlock - 5 - fault: 30 - 5 - 10 = 15. Negative
// counts become 1 or 0, FileNum is at least 20, EndBlock at least 0, and the display interval lies
// between 50 and 15000.
TEST(RecorderSettings, OkClampsEachFieldWithTheValuesClampedBeforeIt) {
  struct Case {
    const char *maxBlock, *fault, *compressed, *fileNum, *endBlock, *dispFrq;
    int32_t MaxBlock, FaultBlockNum, CompressFaultBlockNum, FileNum, EndBlock, QuelvarDispFrq;
  } cases[] = {
      {"10", "2", "0", "400", "0", "1000", 15, 2, 0, 400, 0, 1000},   // a short ring is raised
      {"1", "0", "0", "400", "0", "1000", 1, 1, 0, 400, 0, 1000},     // 1 is snapshot mode
      {"15", "20", "0", "400", "0", "1000", 15, 5, 0, 400, 0, 1000},  // fault at most MaxBlock - 10
      {"1", "7", "0", "400", "0", "1000", 1, 1, 0, 400, 0, 1000},     // -9 then 1
      {"200", "10", "20", "400", "0", "1000", 200, 10, 20, 400, 0, 1000},
      {"30", "10", "20", "400", "0", "1000", 30, 10, 15, 400, 0, 1000},  // MaxBlock - 5 - fault
      {"200", "-3", "-2", "5", "-7", "10", 200, 1, 0, 20, 0, 50},
      {"200", "10", "0", "400", "100", "20000", 200, 10, 0, 400, 100, 15000},
      // Not numbers: the settings in force, or the field's own default.
      {"x", "", "?", "many", "none", "-", 300, 10, 0, 400, 0, 1000},
      // At the 32-bit limits nothing overflows.
      {"2147483647", "2147483647", "2147483647", "2147483647", "2147483647", "2147483647", INT32_MAX, INT32_MAX - 10, 5,
       INT32_MAX, INT32_MAX, 15000},
      {"-2147483648", "0", "0", "0", "0", "0", 15, 0, 0, 20, 0, 50},
  };
  const LiveConfig live = RecorderLive();
  for (const Case& c : cases) {
    RecorderFields f = FieldsOf(c.maxBlock, c.fault, c.compressed);
    f.fileNum = c.fileNum;
    f.endBlock = c.endBlock;
    f.dispFrq = c.dispFrq;
    // Every case reads against the same live configuration and empty continuous-save settings.
    const RecorderOk ok = ReadRecorderFields(f, live, ContinuousSaveSettings{});
    const std::string at = std::string(c.maxBlock) + "/" + c.fault + "/" + c.compressed;
    ASSERT_FALSE(ok.refused()) << at << ": " << ok.refusal;
    EXPECT_EQ(ok.settings.MaxBlock, c.MaxBlock) << at;
    EXPECT_EQ(ok.settings.FaultBlockNum, c.FaultBlockNum) << at;
    EXPECT_EQ(ok.settings.CompressFaultBlockNum, c.CompressFaultBlockNum) << at;
    EXPECT_EQ(ok.settings.FileNum, c.FileNum) << at;
    EXPECT_EQ(ok.settings.EndBlock, c.EndBlock) << at;
    EXPECT_EQ(ok.settings.QuelvarDispFrq, c.QuelvarDispFrq) << at;
  }
}

// SamplesPerCycle is derived afresh, 1000 / 50 = 20. A ratio of 1 or below becomes 20. Kind 0
// raises any ratio below 20 to 20 but keeps 40. Other kinds keep the ratio as typed, and a
// selection of -1 counts as kind 0.
TEST(RecorderSettings, RatioOfOneOrBelowACycleForACRmsBecomesTheSamplesPerCycle) {
  struct Case {
    const char* ratio;
    int compressType;
    int32_t ratioOut, typeOut;
  } cases[] = {
      {"1", 2, 20, 2},   // 1 stands for one cycle, whatever the kind
      {"10", 0, 20, 0},  // AC RMS needs a whole cycle
      {"10", 3, 10, 3}, {"40", 0, 40, 0},  {"x", 4, 20, 4}, {"0", 1, 20, 1},  // below 1 counts as 1
      {"-5", 1, 20, 1}, {"10", -1, 20, 0},                                    // no selection is kind 0
  };
  LiveConfig live = RecorderLive();
  live.SamplesPerCycle = 7;  // OK derives it afresh from the rates
  for (const Case& c : cases) {
    RecorderFields f = FieldsOf("200", "10", "0");
    f.compressRatio = c.ratio;
    f.compressType = c.compressType;
    const RecorderOk ok = ReadRecorderFields(f, live, ContinuousSaveSettings{});
    EXPECT_EQ(ok.settings.SamplesPerCycle, 20);
    EXPECT_EQ(ok.settings.CompressRatio, c.ratioOut) << c.ratio << " kind " << c.compressType;
    EXPECT_EQ(ok.settings.CompressType, c.typeOut) << c.ratio << " kind " << c.compressType;
  }
}

// Check boxes are stored as 1 or 0. A backup time of "0" is stored as 1, and the file names are
// taken as typed.
TEST(RecorderSettings, OkTakesTheSwitchesAndTheContinuousSaveFields) {
  RecorderFields f = FieldsOf("200", "10", "0");
  f.autoStart = true;
  f.autoPrint = false;
  f.autoRestore = true;
  f.endBlock = "100";
  f.continuousSave = true;
  f.fileName = "/data/run.DAT";
  f.safeSave = true;
  f.safeSaveTime = "0";
  f.safeSaveFileName = "/data/run_BAK.DAT";
  const RecorderOk ok = ReadRecorderFields(f, RecorderLive(), ContinuousSaveSettings{});
  ASSERT_FALSE(ok.refused());
  EXPECT_EQ(ok.settings.AutoStart, 1);
  EXPECT_EQ(ok.settings.AutoPrint, 0);
  EXPECT_EQ(ok.settings.AutoRestoreCfg, 1);
  // continuousSaveTold is set because the box was ticked; nothing is refused, since the ring of
  // 200 blocks and the end block of 100 are both valid.
  EXPECT_TRUE(ok.continuousSaveTold);
  EXPECT_FALSE(ok.continuousSaveRefused);
  const ContinuousSaveSettings& s = ok.settings.saving;
  EXPECT_EQ(s.idContinuousSave, 1);
  EXPECT_EQ(s.ContinuousSaveFile, "/data/run.DAT");
  EXPECT_EQ(s.idSafeSave, 1);
  EXPECT_EQ(s.SafeSaveTime, 1);
  EXPECT_EQ(s.SafeSaveFileName, "/data/run_BAK.DAT");
}

// Continuous saving is kept only with a ring of more than one block and a positive numeric end
// block. Otherwise it is refused, and both idContinuousSave and idSafeSave are cleared.
TEST(RecorderSettings, ContinuousSavingNeedsARingAndAnEndBlock) {
  struct Case {
    const char *maxBlock, *endBlock;
    bool kept;
  } cases[] = {{"200", "100", true}, {"1", "100", false}, {"200", "0", false}, {"200", "x", false}};
  for (const Case& c : cases) {
    RecorderFields f = FieldsOf(c.maxBlock, "0", "0");
    f.endBlock = c.endBlock;
    f.continuousSave = true;
    f.safeSave = true;
    const RecorderOk ok = ReadRecorderFields(f, RecorderLive(), ContinuousSaveSettings{});
    ASSERT_FALSE(ok.refused());
    EXPECT_TRUE(ok.continuousSaveTold) << c.maxBlock << "/" << c.endBlock;
    EXPECT_EQ(ok.continuousSaveRefused, !c.kept) << c.maxBlock << "/" << c.endBlock;
    EXPECT_EQ(ok.settings.saving.idContinuousSave, c.kept ? 1 : 0);
    EXPECT_EQ(ok.settings.saving.idSafeSave, c.kept ? 1 : 0);
  }
  // Not ticked: nothing to tell.
  RecorderFields f = FieldsOf("1", "0", "0");
  // With the box unticked there is nothing to report.
  EXPECT_FALSE(ReadRecorderFields(f, RecorderLive(), ContinuousSaveSettings{}).continuousSaveTold);
}

TEST(RecorderSettings, MendedNegativeTimesInEditableFieldsAreRefusedNamingTheField) {
  // The display refresh is shown (and editable) while the block count reads 1.
  RecorderFields f = FieldsOf("1", "0", "0");
  // A negative display interval is refused with a caption naming the field, but only while the
  // field can be edited; otherwise it is clamped to 50.
  f.dispFrq = "-20";
  RecorderOk ok = ReadRecorderFields(f, RecorderLive(), ContinuousSaveSettings{});
  ASSERT_TRUE(ok.refused());
  EXPECT_EQ(ok.refusal, "显示刷新时间(ms)不能为负数！");
  EXPECT_EQ(ok.refusalCaption, "不允许退出");
  // Hidden behind the end block, it is clamped as before.
  f.maxBlock = "200";
  ok = ReadRecorderFields(f, RecorderLive(), ContinuousSaveSettings{});
  ASSERT_FALSE(ok.refused());
  EXPECT_EQ(ok.settings.QuelvarDispFrq, 50);

  // The backup interval is editable while continuous saving is ticked.
  f = FieldsOf("200", "10", "0");
  f.endBlock = "100";
  f.continuousSave = true;
  f.safeSaveTime = "-3";
  ok = ReadRecorderFields(f, RecorderLive(), ContinuousSaveSettings{});
  ASSERT_TRUE(ok.refused());
  EXPECT_EQ(ok.refusal, "定时备份时间(分)不能为负数！");
  // Once continuous saving is unticked, the backup time is no longer editable and -3 is clamped to
  // 1.
  f.continuousSave = false;
  ok = ReadRecorderFields(f, RecorderLive(), ContinuousSaveSettings{});
  ASSERT_FALSE(ok.refused());
  EXPECT_EQ(ok.settings.saving.SafeSaveTime, 1);
}

// Twelve members get the distinct values 11 through 22, so a field that was swapped or dropped on
// the way to the dialog shows at its index.
TEST(RecorderSettings, SettingsGoBetweenTheLiveConfigurationAndTheDialogFieldForField) {
  LiveConfig live;
  int32_t LiveConfig::*const members[] = {&LiveConfig::SamplesPerCycle,
                                          &LiveConfig::CompressType,
                                          &LiveConfig::CompressRatio,
                                          &LiveConfig::FileNum,
                                          &LiveConfig::MaxBlock,
                                          &LiveConfig::FaultBlockNum,
                                          &LiveConfig::CompressFaultBlockNum,
                                          &LiveConfig::EndBlock,
                                          &LiveConfig::QuelvarDispFrq,
                                          &LiveConfig::AutoStart,
                                          &LiveConfig::AutoRestoreCfg,
                                          &LiveConfig::AutoPrint};
  for (int i = 0; i < 12; ++i) live.*members[i] = 11 + i;
  ContinuousSaveSettings saving;
  saving.ContinuousSaveFile = "a.DAT";
  const RecorderSettings s = RecorderSettingsOf(live, saving);
  const int32_t got[] = {s.SamplesPerCycle, s.CompressType,  s.CompressRatio,         s.FileNum,
                         s.MaxBlock,        s.FaultBlockNum, s.CompressFaultBlockNum, s.EndBlock,
                         s.QuelvarDispFrq,  s.AutoStart,     s.AutoRestoreCfg,        s.AutoPrint};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(got[i], 11 + i) << i;
  EXPECT_EQ(s.saving.ContinuousSaveFile, "a.DAT");

  LiveConfig other;
  ContinuousSaveSettings otherSaving;
  CommitRecorderSettings(s, other, otherSaving);
  // Committing into a fresh configuration and reading it back gives the same settings, while
  // unrelated fields keep their defaults.
  EXPECT_EQ(RecorderSettingsOf(other, otherSaving), s);
  // Nothing else of the configuration is touched.
  EXPECT_EQ(other.NumSamp, LiveConfig{}.NumSamp);
  EXPECT_EQ(other.StartNum, LiveConfig{}.StartNum);
}

// What the dialog opens with reads back, on OK, to the settings in force.
TEST(RecorderSettings, OpeningFieldsReadBackToTheSettingsInForce) {
  struct Case {
    int32_t maxBlock, fault, compressed, fileNum, endBlock, dispFrq, ratio, type, autoStart;
    ContinuousSaveSettings saving;
  };
  // Each row is already within every clamp; the third row reaches the largest display interval,
  // 15000, and the ring minus 10 for the fault count.
  const Case cases[] = {
      {200, 10, 0, 400, 0, 1000, 200, 0, 0, {}},
      {1, 1, 0, 20, 5, 50, 999, 4, 1, {}},
      {2000000, 1999990, 5, 100000, 2000000, 15000, 1000000, 2, 1, {1, "F.DAT", 1, "F_BAK.DAT", 60}},
      {15, 5, 5, 20, 3, 51, 200, 1, 0, {0, "", 0, "", 1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.maxBlock);
    LiveConfig live;
    live.ChannelRate = 10000.0f;
    live.ACFrq = 50.0f;
    live.SamplesPerCycle = 200;
    live.MaxBlock = k.maxBlock, live.FaultBlockNum = k.fault, live.CompressFaultBlockNum = k.compressed;
    live.FileNum = k.fileNum, live.EndBlock = k.endBlock, live.QuelvarDispFrq = k.dispFrq;
    live.CompressRatio = k.ratio, live.CompressType = k.type, live.AutoStart = k.autoStart;
    // AutoPrint is set to the opposite of AutoStart, so that a switch taken from the wrong field
    // shows up.
    live.AutoPrint = 1 - k.autoStart, live.AutoRestoreCfg = k.autoStart;
    // The fields the dialog opens with are passed to OK together with the same live configuration
    // and saving settings.
    const RecorderOk ok = ReadRecorderFields(RecorderFieldsOf(live, k.saving), live, k.saving);
    ASSERT_FALSE(ok.refused()) << ok.refusal;
    EXPECT_EQ(ok.settings, RecorderSettingsOf(live, k.saving));
  }
}

// Below 1000 ms whole milliseconds are shown, rounded: 12.5 gives 13. Below a minute, seconds are
// shown with one decimal, cut off rather than rounded: 59940 gives 59.9s. Above that come minutes
// and seconds, hours and minutes, then days and hours, each cut down: 3599999 ms is still 59 and
// 59. Infinity and NaN fall through to the milliseconds form.
TEST(RecorderSettings, DurationTextPicksItsUnitByTheSize) {
  struct Case {
    double ms;
    const char* text;
  } cases[] = {
      {0.0, "0ms"},           {999.4, "999ms"},        {12.5, "13ms"},
      {1000.0, "1.0s"},       {30000.0, "30.0s"},      {59940.0, "59.9s"},
      {60000.0, "1分0秒"},    {125000.0, "2分5秒"},    {3599999.0, "59分59秒"},
      {3600000.0, "1时0分"},  {5400000.0, "1时30分"},  {86399999.0, "23时59分"},
      {86400000.0, "1天0时"}, {183600000.0, "2天3时"}, {1.0e12, "11574天1时"},
  };
  for (const Case& c : cases) EXPECT_EQ(DurationText(c.ms), c.text) << c.ms;
  EXPECT_EQ(DurationText(std::numeric_limits<double>::infinity()), "INFms");
  EXPECT_EQ(DurationText(std::numeric_limits<double>::quiet_NaN()), "NANms");
}

// Fault hint: 10 blocks x 0.3 s = 3.0 s. Memory: 4 x 300 x 2 bytes x 100 blocks = 240000 bytes,
// shown as 240 KB of 1000 bytes. The ring lasts 100 x 0.3 = 30 s.
TEST(RecorderSettings, ReadoutsShowMemoryAndDurationsOfTheFields) {
  const LiveConfig live = RecorderLive();  // 4 channels x 300 samples at 1000 Hz, 20 per cycle
  RecorderFields f = FieldsOf("100", "10", "2");
  f.compressRatio = "1";
  RecorderReadouts r = ComputeRecorderReadouts(f, live);
  EXPECT_EQ(r.compressRatio, 20);
  EXPECT_EQ(r.faultHint, "等价采样时间3.0s");
  EXPECT_EQ(r.compressHint, "等价压缩时间12.0s");  // 2 blocks x 300 x 20 / 1000 Hz
  // (2 x 20 + 10 + 1) blocks of 0.3 s.
  EXPECT_EQ(r.status, "实时波形内存=240KB, 等价采样时间=30.0s, 手动记录时间=15.3s");

  // The record never takes the whole ring: fault at most b - 1, then the
  // compressed blocks what is left but one.
  f = FieldsOf("20", "50", "50");
  // With a ring of 20, the fault count 50 is cut to 19 (5.7 s) and the compressed count to 20 - 19
  // - 1 = 0. The manual record is 19 + 1 = 20 blocks, 6.0 s.
  r = ComputeRecorderReadouts(f, live);
  EXPECT_EQ(r.faultHint, "等价采样时间5.7s");  // 19 blocks
  EXPECT_EQ(r.compressHint, "等价压缩时间0ms");
  EXPECT_EQ(r.status, "实时波形内存=48KB, 等价采样时间=6.0s, 手动记录时间=6.0s");

  f.continuousSave = true;
  f.endBlock = "100";
  r = ComputeRecorderReadouts(f, live);
  // The file size is 100 blocks x 2400 bytes plus 40 KB, 280 KB; an end block that is no number
  // counts as 10 blocks, giving 24 + 40 = 64 KB.
  EXPECT_EQ(r.status, " 连续记录文件大小:280KB, 等价采样时间：30.0s");
  f.endBlock = "x";  // 10 blocks
  EXPECT_EQ(ComputeRecorderReadouts(f, live).status, " 连续记录文件大小:64KB, 等价采样时间：3.0s");
}

// 4 x 300 x 2 x 2e9 = 4.8e12 bytes needs 64 bits. Zero or negative block counts give 0 KB and no
// time, and the manual record is a single block of 300 ms. An end block of -4 leaves only the
// fixed 40 KB.
TEST(RecorderSettings, MendedReadoutsAreComputedIn64BitsAndNeverGoNegative) {
  const LiveConfig live = RecorderLive();
  RecorderFields f = FieldsOf("2000000000", "10", "0");
  // 4 x 300 x 2 x 2e9 bytes: beyond 32 bits.
  EXPECT_EQ(ComputeRecorderReadouts(f, live).status.rfind("实时波形内存=4800000000KB, ", 0), 0u);
  f.continuousSave = true;
  f.endBlock = "2000000000";
  EXPECT_EQ(ComputeRecorderReadouts(f, live).status.rfind(" 连续记录文件大小:4800000040KB", 0), 0u);

  for (const char* blocks : {"0", "-5"}) {
    f = FieldsOf(blocks, "3", "4");
    const RecorderReadouts r = ComputeRecorderReadouts(f, live);
    EXPECT_EQ(r.faultHint, "等价采样时间0ms") << blocks;
    EXPECT_EQ(r.compressHint, "等价压缩时间0ms") << blocks;
    EXPECT_EQ(r.status, "实时波形内存=0KB, 等价采样时间=0ms, 手动记录时间=300ms") << blocks;
  }
  f = FieldsOf("200", "10", "0");
  f.continuousSave = true;
  f.endBlock = "-4";
  EXPECT_EQ(ComputeRecorderReadouts(f, live).status, " 连续记录文件大小:40KB, 等价采样时间：0ms");
}

// Without a usable rate (zero, negative, NaN or infinite), durations show "--" while the sizes are
// still computed.
TEST(RecorderSettings, MendedReadoutsWithoutASamplingRateShowNoDurationsButTheSizes) {
  for (const float rate :
       {0.0f, -1000.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    LiveConfig live = RecorderLive();
    live.ChannelRate = rate;
    RecorderFields f = FieldsOf("100", "10", "2");
    RecorderReadouts r = ComputeRecorderReadouts(f, live);
    EXPECT_EQ(r.faultHint, "等价采样时间--") << rate;
    EXPECT_EQ(r.compressHint, "等价压缩时间--") << rate;
    EXPECT_EQ(r.status, "实时波形内存=240KB, 等价采样时间=--, 手动记录时间=--") << rate;
    f.continuousSave = true;
    f.endBlock = "100";
    EXPECT_EQ(ComputeRecorderReadouts(f, live).status, " 连续记录文件大小:280KB, 等价采样时间：--") << rate;
  }
}

// The product exceeds 64 bits, so it is computed as a double and shown without a minus sign. 1 x 1
// x 2 x 2147483647 = 4294967294 bytes fits exactly and is divided as an integer, giving 4294967
// KB.
TEST(RecorderSettings, MendedReadoutsAtTheLargestFieldsStayFiniteAndPositive) {
  // 32767 channels x (2^31 - 1) samples x 2 bytes x (2^31 - 1) blocks: far
  // beyond 64 bits; shown to the precision of a double.
  LiveConfig live = RecorderLive();
  live.NumChn = 32767;
  live.NumSamp = std::numeric_limits<int32_t>::max();
  RecorderFields f = FieldsOf("2147483647", "2147483647", "2147483647");
  RecorderReadouts r = ComputeRecorderReadouts(f, live);
  EXPECT_EQ(r.status.rfind("实时波形内存=302222231250154029056KB, 等价采样时间=", 0), 0u) << r.status;
  EXPECT_EQ(r.status.find('-'), std::string::npos) << r.status;
  EXPECT_EQ(r.faultHint.find('-'), std::string::npos) << r.faultHint;
  f.continuousSave = true;
  f.endBlock = "2147483647";
  r = ComputeRecorderReadouts(f, live);
  EXPECT_EQ(r.status.rfind(" 连续记录文件大小:302222231250154029056KB, 等价采样时间：", 0), 0u) << r.status;
  // Sizes a double holds exactly are divided as integers.
  live.NumChn = 1;
  live.NumSamp = 1;
  f = FieldsOf("2147483647", "10", "0");
  EXPECT_EQ(ComputeRecorderReadouts(f, live).status.rfind("实时波形内存=4294967KB, ", 0), 0u);
}

// Selections -1 and 5 are treated like kind 0, both by OK and by the readouts, so the ratio of 5
// becomes 20; with kind 1 it stays 5.
TEST(RecorderSettings, MendedReadoutsTakeNoCompressionSelectionAsOkDoes) {
  const LiveConfig live = RecorderLive();  // 20 samples per cycle
  RecorderFields f = FieldsOf("100", "10", "2");
  f.compressRatio = "5";
  for (const int selection : {-1, 5, 0}) {
    f.compressType = selection;
    const int32_t okRatio = ReadRecorderFields(f, live, ContinuousSaveSettings{}).settings.CompressRatio;
    EXPECT_EQ(okRatio, 20) << selection;  // kind 0 needs a whole cycle
    EXPECT_EQ(ComputeRecorderReadouts(f, live).compressRatio, okRatio) << selection;
  }
  f.compressType = 1;
  EXPECT_EQ(ComputeRecorderReadouts(f, live).compressRatio, 5);
}

// Zero, negative or non-numeric end blocks are treated as no limit. Otherwise the size is blocks x
// channels x samples x 2 bytes in MB of 1e6 bytes with one decimal: 100 x 4 x 300 x 2 = 240000
// gives 0.2. SnapshotBlockField is true only for the text 1, with or without spaces around it.
TEST(RecorderSettings, EndBlockHintsAndTheSnapshotField) {
  EXPECT_EQ(EndBlockHint("0", 4, 300), "处理数据无限制");
  EXPECT_EQ(EndBlockHint("x", 4, 300), "处理数据无限制");
  EXPECT_EQ(EndBlockHint("-3", 4, 300), "处理数据无限制");
  EXPECT_EQ(EndBlockHint("100", 4, 300), "约0.2MB数据");
  EXPECT_EQ(EndBlockHint("50000", 4, 300), "约120.0MB数据");
  EXPECT_EQ(OpenerEndBlockHint(0, 4, 300), "处理无限制");
  EXPECT_EQ(OpenerEndBlockHint(100, 4, 300), "约0.2MB数据");

  EXPECT_TRUE(SnapshotBlockField("1"));
  EXPECT_TRUE(SnapshotBlockField(" 1 "));
  for (const char* text : {"10", "0", "", "x", "-1"}) EXPECT_FALSE(SnapshotBlockField(text)) << text;
}

// A ring text that is not above 1, or is no number, becomes 10. An end block that is zero,
// negative or no number becomes the ring value. StartNumFromText gives 0 for a text that is no
// number.
TEST(RecorderSettings, TickingContinuousSavingGivesARingAndAnEndBlock) {
  struct Case {
    const char *maxBlock, *endBlock;
    int32_t ring, end;
  } cases[] = {{"1", "0", 10, 10},     {"x", "x", 10, 10},   {"200", "0", 200, 200},
               {"200", "50", 200, 50}, {"-3", "-1", 10, 10}, {"0", "7", 10, 7}};
  for (const Case& c : cases) {
    const ContinuousSaveFieldValues v = ContinuousSaveFieldsFor(c.maxBlock, c.endBlock);
    EXPECT_EQ(v.maxBlock, c.ring) << c.maxBlock << "/" << c.endBlock;
    EXPECT_EQ(v.endBlock, c.end) << c.maxBlock << "/" << c.endBlock;
  }
  EXPECT_EQ(StartNumFromText("17"), 17);
  EXPECT_EQ(StartNumFromText("seven"), 0);
}

// "_BAK" goes before the last dot of the final path part, or at the end when that part has no dot;
// dots in directory names are ignored.
TEST(RecorderSettings, BackupNameTakesBAKBeforeTheFileNamesExtension) {
  struct Case {
    const char *name, *backup;
  } cases[] = {
      {"F001.DAT", "F001_BAK.DAT"},
      {"/data/run/F001.DAT", "/data/run/F001_BAK.DAT"},
      {"a.b.c", "a.b_BAK.c"},
      // Mended: a name without an extension takes it at its end.
      {"F001", "F001_BAK"},
      {"/d/F001", "/d/F001_BAK"},
      {"", "_BAK"},
      // Mended: a dot in a directory's name is not the file's extension.
      {"/data/run.d/F001", "/data/run.d/F001_BAK"},
      {"/data/run.d/F001.DAT", "/data/run.d/F001_BAK.DAT"},
      {"./F001", "./F001_BAK"},
  };
  for (const Case& c : cases) EXPECT_EQ(BackupFileName(c.name), c.backup) << c.name;
}

TEST(RecorderSettings, CurrentTimeNameCarriesTheLocalTime) {
  // The name is F followed by the local year, month, day, hour, minute and second, all
  // zero-padded, then ".DAT".
  const double t = platform::EncodeDayCount({2004, 6, 6, 12, 30, 5, 0});
  EXPECT_EQ(CurrentTimeFileName(t), "F20040606123005.DAT");
}

// Sizes get thousands separators. The available share is available / total as a whole percent,
// capped at 100 when available exceeds total, and 0 when the total is 0.
TEST(RecorderSettings, MendedMemoryLineGivesTheAvailableShareUnderAvailable) {
  EXPECT_EQ(MemoryLine(8123456, 3330617), "注: 物理内存 8,123,456 KB, 可用 41 %");
  EXPECT_EQ(MemoryLine(1000, 250), "注: 物理内存 1,000 KB, 可用 25 %");
  EXPECT_EQ(MemoryLine(999, 999), "注: 物理内存 999 KB, 可用 100 %");
  EXPECT_EQ(MemoryLine(0, 0), "注: 物理内存 0 KB, 可用 0 %");
  EXPECT_EQ(MemoryLine(100, 500), "注: 物理内存 100 KB, 可用 100 %");
}

// An empty store gives the default names, 10 as the time and both switches off. Stored switches
// still load as 0, an empty backup name falls back to its default, and -4 becomes 1. Saving writes
// every value but stores a time of 0 as 1, and WriteStartNum writes to the same key.
TEST(RecorderSettings, ContinuousSaveValuesStartSwitchedOffWithTheirNames) {
  platform::MemoryRegistry store;
  ContinuousSaveSettings s = LoadContinuousSaveSettings(store, "QuelvarTorque");
  EXPECT_EQ(s.ContinuousSaveFile, "F001.DAT");
  EXPECT_EQ(s.SafeSaveFileName, "F001-BAK.DAT");
  EXPECT_EQ(s.SafeSaveTime, 10);
  EXPECT_EQ(s.idContinuousSave, 0);
  EXPECT_EQ(s.idSafeSave, 0);

  platform::RegistryKey key(store, kQuelvarKey);
  key.WriteString("ContinuousSaveFile", "/data/run.DAT");
  key.WriteString("SafeSaveFileName", "");
  key.WriteInteger("SafeSaveTime", -4);
  key.WriteInteger("idContinuousSave", 1);
  key.WriteInteger("idSafeSave", 1);
  s = LoadContinuousSaveSettings(store, "QuelvarTorque");
  EXPECT_EQ(s.ContinuousSaveFile, "/data/run.DAT");
  EXPECT_EQ(s.SafeSaveFileName, "F001-BAK.DAT");
  EXPECT_EQ(s.SafeSaveTime, 1);
  EXPECT_EQ(s.idContinuousSave, 0);
  EXPECT_EQ(s.idSafeSave, 0);

  ContinuousSaveSettings out;
  out.idContinuousSave = 1;
  out.ContinuousSaveFile = "b.DAT";
  out.idSafeSave = 1;
  out.SafeSaveFileName = "b_BAK.DAT";
  out.SafeSaveTime = 0;
  SaveContinuousSaveSettings(store, "QuelvarTorque", out);
  EXPECT_EQ(key.ReadString("ContinuousSaveFile"), "b.DAT");
  EXPECT_EQ(key.ReadString("SafeSaveFileName"), "b_BAK.DAT");
  EXPECT_EQ(key.ReadInteger("SafeSaveTime"), 1);
  EXPECT_EQ(key.ReadInteger("idContinuousSave"), 1);
  EXPECT_EQ(key.ReadInteger("idSafeSave"), 1);
  WriteStartNum(store, "QuelvarTorque", 42);
  EXPECT_EQ(key.ReadInteger("StartNum"), 42);
}

}  // namespace

// Mended: a ratio that does not divide the block was stored without a word,
// and every manual record then lost its compressed tail. OK stores it as
// typed and warns, naming the fields.
TEST(RecorderSettings, MendedARatioThatDoesNotDivideTheBlockIsStoredButWarnedOfByName) {
  // With 600 samples per block, a ratio that does not divide 600 (240, or 7) is stored but warned
  // about when there are compressed blocks. The warning names both fields, the count 600 and the
  // ratio. 200 divides 600, and 0 compressed blocks need no warning.
  LiveConfig live = RecorderLive();
  live.NumSamp = 600;
  const struct {
    const char* ratio;
    const char* compressed;
    bool warned;
  } cases[] = {{"240", "20", true}, {"200", "20", false}, {"240", "0", false}, {"7", "5", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ratio) + "/" + c.compressed);
    RecorderFields f = FieldsOf("200", "10", c.compressed);
    f.compressType = 1;  // not AC RMS: the ratio stands as typed
    f.compressRatio = c.ratio;
    const RecorderOk ok = ReadRecorderFields(f, live, ContinuousSaveSettings{});
    ASSERT_FALSE(ok.refused());
    EXPECT_EQ(ok.settings.CompressRatio, std::stoi(c.ratio));
    EXPECT_EQ(ok.compressWarning.empty(), !c.warned) << ok.compressWarning;
    if (c.warned) {
      for (const char* field : {"压缩记录的压缩比例", "每块每通道采样数", "600", c.ratio}) {
        EXPECT_NE(ok.compressWarning.find(field), std::string::npos) << field;
      }
    }
  }
}
