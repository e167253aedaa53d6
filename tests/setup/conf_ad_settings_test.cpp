/*
 * Tests the helpers behind the A/D settings dialog: reading edit texts as decimal or hexadecimal
 * numbers, clamping each field when it is left, building the per-channel rate line, checking the
 * resolution against the zero code, forcing the virtual card, and choosing a replay file. The
 * later tests drive the whole OK path through ApplyFields, which reads every field with
 * ReadConfADFields and calls StoreConfADValues only when nothing was refused, so a refusal leaves
 * the LiveConfig as it was. The driver's rate entry is supplied as plain functions of the
 * AdChannelFrqFn shape.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "acquisition/ReplayFileForTest.h"
#include "records/record_file_support.h"
#include "setup/ConfADSettings.h"

namespace {

using namespace quelvar;

// A driver whose per-channel rate is the nominal one shared by the channels;
// it remembers what it was asked.
int32_t askedChannels = -1;
int32_t askedFrequency = -1;
// Divides the nominal frequency evenly over the channels, so 8000 Hz on 4 channels gives 2000 Hz
// per channel.
float SharedRate(int32_t analogNum, int32_t frqSamp) {
  askedChannels = analogNum;
  askedFrequency = frqSamp;
  return static_cast<float>(frqSamp) / static_cast<float>(analogNum);
}
// Neither result can be shown as a rate, and the cases below expect 1 Hz for both.
float NanRate(int32_t, int32_t) { return std::numeric_limits<float>::quiet_NaN(); }
float NegativeRate(int32_t, int32_t) { return -5.0f; }

// ParseDialogInteger accepts surrounding spaces, a leading sign and the full int32 range.
// ParseDialogHex takes only bare hex digits, at most 8 of them, with no sign and no 0x prefix.
// Both refuse empty text, a lone sign and a space inside the digits. "140" therefore reads as 140
// in decimal and as 0x140 = 320 in hex.
TEST(ConfADSettings, EditTextsAreReadAsWholeOrHexadecimalNumbers) {
  struct Case {
    const char* text;
    std::optional<int32_t> integer;
    std::optional<uint32_t> hex;
  } cases[] = {
      {"140", 140, 0x140},
      {"  -7 ", -7, std::nullopt},
      {"+12", 12, std::nullopt},
      {"2147483647", INT32_MAX, std::nullopt},
      {"-2147483648", INT32_MIN, std::nullopt},
      {"2147483648", std::nullopt, std::nullopt},  // beyond 32 bits as a decimal, and 9 hex digits
      {"d8000", std::nullopt, 0xD8000},
      {"FFFFFFFF", std::nullopt, 0xFFFFFFFFu},
      {"100000000", 100000000, std::nullopt},  // 9 hex digits do not fit
      {"0x10", std::nullopt, std::nullopt},    // no prefixes
      {"", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
      {"1 2", std::nullopt, std::nullopt},
  };
  // Every text goes through both parsers, so each row shows where decimal and hexadecimal
  // acceptance part.
  for (const Case& c : cases) {
    EXPECT_EQ(ParseDialogInteger(c.text), c.integer) << '"' << c.text << '"';
    EXPECT_EQ(ParseDialogHex(c.text), c.hex) << '"' << c.text << '"';
  }
  // HexText writes upper-case digits with no prefix and no leading zeros, so 320 gives "140" and
  // zero gives "0".
  EXPECT_EQ(HexText(320), "140");
  EXPECT_EQ(HexText(0xD8000), "D8000");
  EXPECT_EQ(HexText(0), "0");
  EXPECT_EQ(HexText(0xFFFFFFFFu), "FFFFFFFF");
}

// A channel count of 0 or a non-number becomes 1. The sample count is raised until samples times
// channels reaches the card's minimum block, rounding up: 1024 / 3 = 341.33 becomes 342.
TEST(ConfADSettings, FieldExitsWriteBackTheirClampedValues) {
  EXPECT_EQ(ChannelCountFromText("6"), 6);
  EXPECT_EQ(ChannelCountFromText("0"), 1);
  EXPECT_EQ(ChannelCountFromText("x"), 1);
  // 341 x 3 = 1023 is one short of the card's minimum block.
  EXPECT_EQ(SamplesPerChannelFromTexts("300", "3", 1024), 342);
  // 300 x 4 = 1200 already reaches 1024, so the typed count stands.
  EXPECT_EQ(SamplesPerChannelFromTexts("300", "4", 1024), 300);
  EXPECT_EQ(SamplesPerChannelFromTexts("600", "4", 1024), 600);
  // With a minimum block of 1, the negative count is held at the floor of 1.
  EXPECT_EQ(SamplesPerChannelFromTexts("-5", "4", 1), 1);
  EXPECT_EQ(SamplesPerChannelFromTexts("x", "4", 1024), 512);     // taken as 1 sample of 2 channels
  EXPECT_EQ(SamplesPerChannelFromTexts("300", "0", 1024), 1024);  // no channels counts as one, never a division by 0
  // One text feeds both readers. FilterCoeFromText falls back to 950 and holds to 1..999.
  // ResampNumFromText falls back to 2 and holds to 2..1000, so "1" gives 1 and 2.
  struct Case {
    const char* text;
    int32_t filterCoe, resampNum;
  } cases[] = {{"x", 950, 2},       {"0", 1, 2},       {"-4", 1, 2}, {"1000", 999, 1000},
               {"1001", 999, 1000}, {"500", 500, 500}, {"1", 1, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(FilterCoeFromText(c.text), c.filterCoe) << c.text;
    EXPECT_EQ(ResampNumFromText(c.text), c.resampNum) << c.text;
  }
  // The hint uses truncated division, 1024 / 3 = 341, one below the 342 the clamp stores. With no
  // channels it is empty.
  EXPECT_EQ(MinimumSamplesHint(1024, 3), "最小值=341");
  EXPECT_EQ(MinimumSamplesHint(1024, 0), "");
}

// DialogChannelRate starts from the nominal frequency, or 100 Hz when the text is no number. It
// asks the driver's entry for the rate at the channel count, or at one channel under PID. It
// divides by the resampling factor only when the factor is at least 1. A lent configuration or a
// missing entry gives the nominal rate undivided. Any result that is not finite or not positive
// ends at 1 Hz.
TEST(ConfADSettings, FrequencyLineFollowsTheDriverTheLentConfigurationAndTheResampling) {
  struct Case {
    const char* frq;
    bool temporary, pid, resampling;
    int32_t factor;
    AdChannelFrqFn driver;
    float expected;
  } cases[] = {
      {"8000", false, false, false, 4, SharedRate, 2000.0f},
      {"8000", false, false, true, 4, SharedRate, 500.0f},   // divided by the dialog's factor
      {"8000", true, false, true, 4, SharedRate, 8000.0f},   // a lent configuration: the nominal rate
      {"8000", false, false, true, 4, nullptr, 8000.0f},     // no rate entry: the nominal rate
      {"8000", false, true, false, 4, SharedRate, 8000.0f},  // PID: asked for one channel
      {"x", false, false, false, 4, SharedRate, 25.0f},      // no number: 100 Hz
      {"8000", false, false, true, 0, SharedRate, 2000.0f},  // a factor below 1 does not divide
      {"8000", false, false, false, 4, NanRate, 1.0f},
      {"8000", false, false, false, 4, NegativeRate, 1.0f},
      {"-50", true, false, false, 4, SharedRate, 1.0f},
  };
  for (const Case& c : cases) {
    // The channel count is 4 in every case, so SharedRate gives a quarter of the nominal rate
    // unless PID asks for a single channel.
    DialogRateInputs in;
    in.frqSampText = c.frq;
    in.temporaryConfig = c.temporary;
    in.analogNum = 4;
    in.pidEnable = c.pid;
    in.resampling = c.resampling;
    in.resampFactor = c.factor;
    in.channelFrq = c.driver;
    EXPECT_FLOAT_EQ(DialogChannelRate(in), c.expected) << c.frq << " temporary " << c.temporary;
  }
  // ChannelRateLine drops the decimals for a whole rate and otherwise shows three.
  // OpenerChannelRateLine always shows three decimals.
  EXPECT_EQ(ChannelRateLine(10000.0f), "每通道采样频率=10000 Hz");
  EXPECT_EQ(ChannelRateLine(10000.0f / 3.0f), "每通道采样频率=3333.333 Hz");
  EXPECT_EQ(OpenerChannelRateLine(2500.0f), "每通道采样频率=2500.000 Hz");
  EXPECT_EQ(OpenerChannelRateLine(10000.0f / 3.0f), "每通道采样频率=3333.333 Hz");
}

// The zero code, with its fraction cut off, must equal 2^(bits-1): 2048 for 12 bits and 32768 for
// 16 bits. A zero resolution and NaN never match.
TEST(ConfADSettings, ResolutionMustMatchTheZeroCode) {
  EXPECT_TRUE(VZeroMatchesADBit(2048.0f, 12));
  EXPECT_TRUE(VZeroMatchesADBit(2048.9f, 12));  // the fraction is cut off
  EXPECT_FALSE(VZeroMatchesADBit(2048.0f, 16));
  EXPECT_TRUE(VZeroMatchesADBit(32768.0f, 16));
  EXPECT_FALSE(VZeroMatchesADBit(65536.0f, 17));  // 16 bits cannot hold 2^16
  EXPECT_FALSE(VZeroMatchesADBit(1.0f, 0));
  EXPECT_FALSE(VZeroMatchesADBit(std::numeric_limits<float>::quiet_NaN(), 12));
}

// The box is forced when the driver is unusable or the resolution exceeds 16 bits. The
// missing-driver notice is checked first, so when both apply the resolution notice replaces it.
TEST(ConfADSettings, VirtualCardIsForcedWithoutDriverOrForWideSamples) {
  struct Case {
    int32_t usable, adBit;
    bool forced;
    const char* notice;
  } cases[] = {
      {1, 12, false, ""},
      {0, 12, true, "提示：无驱动程序"},
      {1, 17, true, "提示：要求AD位数<=16,但实际为17"},
      {0, 20, true, "提示：要求AD位数<=16,但实际为20"},  // the later notice stays
  };
  for (const Case& c : cases) {
    const SimulateSwitchRule rule = SimulateSwitchFor(c.usable, c.adBit);
    EXPECT_EQ(rule.forceTicked, c.forced) << c.adBit;
    EXPECT_EQ(rule.notice, c.notice) << c.adBit;
  }
}

// An integer answer is taken, and a negative one is raised to 0. Any other answer keeps the
// previous interval, itself floored at 0. The caption shows the interval in ms.
TEST(ConfADSettings, ReplayDelayTakesIntegersOnlyAndNeverGoesNegative) {
  EXPECT_EQ(SimulateIntervalFromAnswer("40", 10), 40);
  EXPECT_EQ(SimulateIntervalFromAnswer("-5", 10), 0);
  EXPECT_EQ(SimulateIntervalFromAnswer("fast", 10), 10);
  EXPECT_EQ(SimulateIntervalFromAnswer("fast", -3), 0);
  EXPECT_EQ(SimulateIntervalCaption(40), "仿真数据块时延(40ms)");
}

// A real record file and a file of plain text are written side by side. A refused file still
// leaves its name in SimulateFile but keeps SimulateType at 0. Only a readable record sets
// SimulateType to 1, and a later refusal does not reset it.
TEST(ConfADSettings, OnlyAValidRecordFileBecomesTheReplaySource) {
  test::RecordDir dir;
  const std::string good = dir.File("F1.DAT");
  const RecordPackage package = test::ReplayablePackage(2);
  const WriteResult written = WriteRecordFileAs(good, package);
  // Stops the test here if the record file could not be written, so the replay checks never run
  // against a missing source.
  ASSERT_TRUE(written.ok) << written.error;
  const std::string bad = dir.File("bad.DAT");
  test::WriteBytes(bad, "not a record");

  LiveConfig live;
  EXPECT_FALSE(ChooseReplayFile(bad, live));
  EXPECT_EQ(live.SimulateFile, bad);  // the name stays
  EXPECT_EQ(live.SimulateType, 0);
  EXPECT_TRUE(ChooseReplayFile(good, live));
  EXPECT_EQ(live.SimulateFile, good);
  EXPECT_EQ(live.SimulateType, 1);
  EXPECT_FALSE(ChooseReplayFile(dir.File("missing.DAT"), live));
  EXPECT_EQ(live.SimulateType, 1);  // a refusal keeps the source
}

// The texts of a dialog showing the start-up settings.
ConfADFields StartupFields() {
  ConfADFields f;
  f.ioBase = "140";
  f.physAddr = "D8000";
  f.irqNum = "5";
  f.begChn = "0";
  f.numChn = "4";
  f.numBuf = "10";
  f.numSamp = "300";
  // With 4 channels and 300 samples, a block holds 1200 samples, above UsableDriver's 1024
  // minimum. These start-up texts therefore pass without any clamp.
  f.frqSamp = "10000";
  f.ampGain = "1";
  f.adBit = "12";
  f.filterCoe = "950";
  f.resampNum = "2";
  return f;
}

// Its 16 channels and 1024-sample minimum block set the limits in the clamp cases: a channel count
// of 40 becomes 16, and 300 samples on 3 channels become 342.
DriverState UsableDriver() {
  DriverState d;
  d.DriverUsable = 1;
  d.CardMaxChannels = 16;
  d.CardMinBlockSamples = 1024;
  return d;
}

// OK as the dialog does it: read every field, store only what was accepted.
ConfADOutcome ApplyFields(const ConfADFields& f, const DriverState& driver, float keptRate, LiveConfig& live) {
  const ConfADOutcome out = ReadConfADFields(f, driver, keptRate, live);
  // Storing only after an accepted read is what lets the refusal tests expect the LiveConfig to be
  // unchanged.
  if (!out.refused()) StoreConfADValues(out.values, live);
  return out;
}

// Every field differs from the start-up texts. The hex fields are read as hexadecimal, so "2a0"
// becomes 0x2A0. The ticked filter and resampling boxes store 1. An unticked keepLastPoint gives
// ResampMode 0. VZero and ADMax follow from 14 bits: 2^13 = 8192 and 2^14 - 1 = 16383.
TEST(ConfADSettings, OkWritesEveryFieldIntoTheLiveSettings) {
  ConfADFields f = StartupFields();
  f.ioBase = "2a0";
  f.physAddr = "C8000";
  f.irqNum = "7";
  f.begChn = "3";
  f.numChn = "6";
  f.numBuf = "20";
  f.numSamp = "500";
  f.frqSamp = "20000";
  f.ampGain = "8";
  f.adBit = "14";
  f.filter = true;
  f.filterCoe = "900";
  f.resampling = true;
  f.resampNum = "5";
  f.keepLastPoint = false;
  f.randomSpikes = true;
  LiveConfig live;
  live.VZero = 2000.0f;  // a driver's own values give way to the resolution
  live.ADMax = 4000.0f;
  // With a kept rate of 0 there is no block rate high enough to ask for confirmation, so
  // askBlockRate stays false.
  const ConfADOutcome out = ApplyFields(f, UsableDriver(), 0.0f, live);
  EXPECT_FALSE(out.refused());
  EXPECT_FALSE(out.simulateTicked);
  EXPECT_FALSE(out.askBlockRate);
  EXPECT_EQ(live.SimulateAD, 0);
  EXPECT_EQ(live.SimulateRandom, 1);
  EXPECT_EQ(live.IOBase, 0x2A0);
  EXPECT_EQ(live.PhysAddr, 0xC8000u);
  EXPECT_EQ(live.IRQNum, 7);
  EXPECT_EQ(live.BegChn, 3);
  EXPECT_EQ(live.NumChn, 6);
  EXPECT_EQ(live.NumBuf, 20);
  EXPECT_EQ(live.NumSamp, 500);
  EXPECT_EQ(live.FrqSamp, 20000);
  EXPECT_EQ(live.AmpGain, 8);
  EXPECT_EQ(live.ADBit, 14);
  EXPECT_FLOAT_EQ(live.VZero, 8192.0f);
  EXPECT_FLOAT_EQ(live.ADMax, 16383.0f);
  EXPECT_EQ(live.OnlineFilter, 1);
  EXPECT_EQ(live.FilterCoe, 900);
  EXPECT_EQ(live.OnlineResamp, 1);
  EXPECT_EQ(live.ResampNum, 5);
  EXPECT_EQ(live.ResampMode, 0);
}

// Each case edits one or two start-up texts, applies them with a usable driver and checks the
// stored result. IRQ values 16 and -1 fall back to 5. A first channel of 40 becomes 0. Buffer
// counts are held between 5 and 65535. Out-of-range resolutions are held to 8..16 bits, and VZero
// and ADMax are derived from the held value.
TEST(ConfADSettings, OkClampsOutOfRangeFields) {
  struct Case {
    const char* what;
    void (*edit)(ConfADFields&);
    bool (*check)(const LiveConfig&);
  } cases[] = {
      {"IRQ 16 is 5", [](ConfADFields& f) { f.irqNum = "16"; }, [](const LiveConfig& l) { return l.IRQNum == 5; }},
      {"IRQ -1 is 5", [](ConfADFields& f) { f.irqNum = "-1"; }, [](const LiveConfig& l) { return l.IRQNum == 5; }},
      {"first channel 40 is 0", [](ConfADFields& f) { f.begChn = "40"; },
       [](const LiveConfig& l) { return l.BegChn == 0; }},
      {"buffer count 1 is 5", [](ConfADFields& f) { f.numBuf = "1"; },
       [](const LiveConfig& l) { return l.NumBuf == 5; }},
      {"buffer count beyond 16 bits saturates", [](ConfADFields& f) { f.numBuf = "70000"; },
       [](const LiveConfig& l) { return l.NumBuf == 65535; }},
      {"channel count 0 is 1", [](ConfADFields& f) { f.numChn = "0"; },
       [](const LiveConfig& l) { return l.NumChn == 1 && l.NumSamp == 1024; }},
      {"channel count above the card's is the card's", [](ConfADFields& f) { f.numChn = "40"; },
       [](const LiveConfig& l) { return l.NumChn == 16; }},
      {"300 samples of 3 channels are 342", [](ConfADFields& f) { f.numChn = "3"; },
       [](const LiveConfig& l) { return l.NumSamp == 342; }},
      {"samples at least 1",
       [](ConfADFields& f) {
         // The negative count goes to the floor of 1, then rises to the block minimum: 1024 / 16 =
         // 64.
         f.numSamp = "-9";
         f.numChn = "16";
       },
       [](const LiveConfig& l) { return l.NumSamp == 64; }},
      {"gain without a number is 1", [](ConfADFields& f) { f.ampGain = "big"; },
       [](const LiveConfig& l) { return l.AmpGain == 1; }},
      {"resolution 20 is 16", [](ConfADFields& f) { f.adBit = "20"; },
       [](const LiveConfig& l) { return l.ADBit == 16 && l.VZero == 32768.0f && l.ADMax == 65535.0f; }},
      {"resolution 4 is 8", [](ConfADFields& f) { f.adBit = "4"; },
       [](const LiveConfig& l) { return l.ADBit == 8 && l.VZero == 128.0f && l.ADMax == 255.0f; }},
      {"resolution without a number stays", [](ConfADFields& f) { f.adBit = "?"; },
       [](const LiveConfig& l) { return l.ADBit == 10 && l.VZero == 512.0f && l.ADMax == 1023.0f; }},
      {"filter and factor without numbers take their defaults",
       [](ConfADFields& f) {
         // Empty text and a non-number take the defaults, 950 and 2.
         f.filterCoe = "";
         f.resampNum = "x";
       },
       [](const LiveConfig& l) { return l.FilterCoe == 950 && l.ResampNum == 2; }},
      {"filter and factor clamped",
       [](ConfADFields& f) {
         // 0 is raised to the coefficient's floor of 1, and 5000 is cut to the factor's ceiling of
         // 1000.
         f.filterCoe = "0";
         f.resampNum = "5000";
       },
       [](const LiveConfig& l) { return l.FilterCoe == 1 && l.ResampNum == 1000; }},
      {"1 Hz is a nominal frequency", [](ConfADFields& f) { f.frqSamp = "1"; },
       [](const LiveConfig& l) { return l.FrqSamp == 1; }},
  };
  for (const Case& c : cases) {
    ConfADFields f = StartupFields();
    c.edit(f);
    LiveConfig live;
    // Setting a resolution of 10 beforehand gives a non-number something to keep: VZero 512 and
    // ADMax 1023 then follow from 10 bits.
    live.ADBit = 10;
    const ConfADOutcome out = ApplyFields(f, UsableDriver(), 0.0f, live);
    EXPECT_FALSE(out.refused()) << c.what;
    EXPECT_TRUE(c.check(live)) << c.what;
  }
}

// A field that is not a valid integer refuses OK with its caption, the text in quotes and the
// caption 警告. The hex fields reject a 0x prefix, and "9999999999" overflows int32. A nominal
// frequency of 0 or below has its own message under 不允许退出.
TEST(ConfADSettings, FieldWithoutAValueRefusesOkByItsCaption) {
  struct Case {
    std::string ConfADFields::*field;
    const char* text;
    const char* refusal;
    const char* caption;
  } cases[] = {
      {&ConfADFields::ioBase, "x", "IO基地址(Hex): 'x' 不是有效的整数值", "警告"},
      {&ConfADFields::physAddr, "0xD8000", "内存地址(Hex): '0xD8000' 不是有效的整数值", "警告"},
      {&ConfADFields::irqNum, "", "占用IRQ号: '' 不是有效的整数值", "警告"},
      {&ConfADFields::begChn, "two", "起始通道号: 'two' 不是有效的整数值", "警告"},
      {&ConfADFields::numChn, "4.5", "采样通道数: '4.5' 不是有效的整数值", "警告"},
      {&ConfADFields::numBuf, "many", "中断缓冲区数: 'many' 不是有效的整数值", "警告"},
      {&ConfADFields::numSamp, "9999999999", "每通道采样数(每块): '9999999999' 不是有效的整数值", "警告"},
      {&ConfADFields::frqSamp, "x", "名义采样频率(Hz): 'x' 不是有效的整数值", "警告"},
      {&ConfADFields::frqSamp, "0", "名义采样频率(Hz)必须大于0！", "不允许退出"},
      {&ConfADFields::frqSamp, "-5", "名义采样频率(Hz)必须大于0！", "不允许退出"},
  };
  for (const Case& c : cases) {
    ConfADFields f = StartupFields();
    f.ioBase = "300";  // fields before the bad one hold new values too
    // 2048 is a value the clamps keep, so if anything had been stored it would reach NumSamp
    // unchanged.
    f.numSamp = c.field == &ConfADFields::numSamp ? c.text : "2048";
    // The bad text goes into the field under test through the member pointer, after every other
    // field was set.
    f.*c.field = c.text;
    f.resampNum = "7";  // and so do fields after it
    LiveConfig live;
    const ConfADOutcome out = ApplyFields(f, UsableDriver(), 0.0f, live);
    EXPECT_EQ(out.refusal, c.refusal) << c.text;
    EXPECT_EQ(out.refusalCaption, c.caption) << c.text;
    // Nothing of the dialog reached the settings.
    const LiveConfig untouched;
    EXPECT_EQ(live.IOBase, untouched.IOBase) << c.text;
    EXPECT_EQ(live.NumSamp, untouched.NumSamp) << c.text;
    EXPECT_EQ(live.FrqSamp, untouched.FrqSamp) << c.text;
    EXPECT_EQ(live.ResampNum, untouched.ResampNum) << c.text;
  }
}

// A value-initialized DriverState makes the outcome report a forced tick, and SimulateAD 1 is
// stored even though the box was left unticked.
TEST(ConfADSettings, WithoutADriverOkKeepsTheVirtualCard) {
  ConfADFields f = StartupFields();
  f.simulate = false;
  LiveConfig live;
  const ConfADOutcome out = ApplyFields(f, DriverState{}, 0.0f, live);
  EXPECT_TRUE(out.simulateTicked);
  EXPECT_EQ(live.SimulateAD, 1);

  // The box is ticked even when a field then refuses OK; nothing is stored.
  f.irqNum = "none";
  LiveConfig refused;
  EXPECT_TRUE(ApplyFields(f, DriverState{}, 0.0f, refused).simulateTicked);
  EXPECT_EQ(refused.SimulateAD, 0);

  f = StartupFields();
  f.simulate = true;
  // simulateTicked reports only a forced tick. With a usable driver the user's own tick still
  // stores SimulateAD 1 into the reused config.
  EXPECT_FALSE(ApplyFields(f, UsableDriver(), 0.0f, live).simulateTicked);
  EXPECT_EQ(live.SimulateAD, 1);
}

// The check asks only on the real card. It looks at the kept rate over the samples per block:
// 10000 / 100 = 100 blocks per second asks, 50 does not, and 10000 / 300 ≈ 33 does not.
TEST(ConfADSettings, FastBlocksOnTheRealCardAskForConfirmation) {
  struct Case {
    float keptRate;
    const char* numSamp;
    bool simulate;
    bool ask;
  } cases[] = {
      {10000.0f, "100", false, true},  // 100 blocks per second
      {10000.0f, "100", true, false},  // the virtual card paces itself
      {5000.0f, "100", false, false},  // 50 per second is still fine
      {10000.0f, "300", false, false},
  };
  for (const Case& c : cases) {
    ConfADFields f = StartupFields();
    f.numSamp = c.numSamp;
    f.numChn = "1";
    f.simulate = c.simulate;
    DriverState d = UsableDriver();
    // A one-sample minimum keeps 100 samples on one channel at 100. A minimum of 1024 would raise
    // the block and lower its rate below the point where the dialog asks.
    d.CardMinBlockSamples = 1;
    const LiveConfig live;
    EXPECT_EQ(ReadConfADFields(f, d, c.keptRate, live).askBlockRate, c.ask) << c.keptRate << " " << c.numSamp;
  }
}

// The third value is scaled by the first over the second: 9000 x 20000 / 10000 = 18000. A zero
// divisor gives the first value as it is. A negative result is floored at 1 Hz, while 0 stays 0.
TEST(ConfADSettings, LentConfigurationScalesTheRememberedRate) {
  EXPECT_FLOAT_EQ(ScaledChannelRate(20000, 10000, 9000.0f), 18000.0f);
  EXPECT_FLOAT_EQ(ScaledChannelRate(5000, 0, 9000.0f), 5000.0f);  // nothing to scale from
  EXPECT_FLOAT_EQ(ScaledChannelRate(-20000, 10000, 9000.0f), 1.0f);
  EXPECT_FLOAT_EQ(ScaledChannelRate(0, 10000, 9000.0f), 0.0f);  // 0 stays 0
}

}  // namespace
