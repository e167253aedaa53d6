/*
 * Checks how a derived data set is built from the shown part of a history record. ScreenSpan picks
 * the whole blocks under the screen, and the Propose functions pick divisors that keep results
 * within the code range. IntegralColumn and DifferenceColumn turn one channel's codes into new
 * 16-bit columns about the zero code. DefaultDerivedDef and BuildDerivedSet turn per-channel
 * definitions into interleaved samples, output channels and pages. MakeRecord and Channel make
 * small records and channel tables, and each test builds its own, so no state is shared between
 * tests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/DerivedChannels.h"
#include "analysis/DerivedSetCommand.h"
#include "common/AppState.h"
#include "units/EngineeringUnits.h"

namespace {

using namespace quelvar;

// Zero code 2048 and top code 4095: results are written as 2048 plus the value and clamped to
// 0..4095, as the difference cases show.
constexpr CodeRange kCodes{2048, 4095};

// A record of `blocks` blocks of `numSamp` rows; words 0 .. analog - 1 are
// analog channels filled by `code(row, channel)`, one switch word follows.
HistoryRecord MakeRecord(int32_t blocks, int32_t numSamp, int32_t analog,
                         const std::function<uint16_t(int64_t, int32_t)>& code) {
  HistoryRecord h;
  h.BlockCount = blocks;
  h.NumSamp = numSamp;
  h.AnalogCount = analog;
  h.NumChn = analog + 1;
  std::vector<uint16_t> words;
  for (int64_t r = 0; r < int64_t{blocks} * numSamp; ++r) {
    for (int32_t c = 0; c < analog; ++c) words.push_back(code(r, c));
    words.push_back(0xFFFF);
  }
  words.push_back(0);
  h.Samples = std::move(words);
  h.Valid = 1;
  return h;
}

// Every channel gets A 0.5, B 0.25 and unit V, which the defaults test checks against. ChnIDDC
// decides whether the channel is on by default (1, 0) or off (2, 3).
AnalogChannel Channel(const std::string& name, int32_t type) {
  AnalogChannel c;
  c.ChnName = name;
  c.ChnUnits = "V";
  c.ChnIDDC = type;
  c.ChnCoeA = 0.5f;
  c.ChnCoeB = 0.25f;
  return c;
}

// The record has 4 blocks of 100 rows. Rows 150..249 touch blocks 1 and 2, and rows 99..100 touch
// blocks 0 and 1. A screen from 350 of width 500 is cut to the last block 3, one from 900 lies
// past the end and also gets block 3, and a negative start with no width gets block 0.
TEST(DerivedSpan, CoversTheWholeBlocksOfTheScreenWithinTheRecord) {
  const HistoryRecord h = MakeRecord(4, 100, 1, [](int64_t, int32_t) { return uint16_t{0}; });
  struct Case {
    int32_t x, width, first, blocks;
  };
  for (const Case& c : {Case{0, 100, 0, 1}, Case{150, 100, 1, 2}, Case{99, 2, 0, 2}, Case{350, 500, 3, 1},
                        Case{900, 10, 3, 1}, Case{-5, 0, 0, 1}}) {
    const DerivedSpan s = ScreenSpan(h, c.x, c.width);
    EXPECT_EQ(s.firstBlock, c.first) << c.x;
    EXPECT_EQ(s.blocks, c.blocks) << c.x;
  }
  HistoryRecord shortOne = h;
  // 300 words of two-word rows are 150 rows, which is one whole block of 100, so a screen at 150
  // falls back to block 0.
  shortOne.Samples = std::vector<uint16_t>(150 * 2);  // holds one whole block only
  EXPECT_EQ(ScreenSpan(shortOne, 150, 100).blocks, 1);
  EXPECT_EQ(ScreenSpan(shortOne, 150, 100).firstBlock, 0);
}

// The cases pin the rule at its edges. An empty range gives 1, a zero code at or above the top
// code gives the same 11 for both ranges, and a range of 2^50 stays at INT32_MAX.
TEST(DerivedDivisor, FollowsTheProposalRuleAndNeverDividesByZero) {
  struct Case {
    int64_t vmin, vmax;
    CodeRange codes;
    int32_t divisor;
  };
  for (const Case& c : {Case{0, 0, kCodes, 1}, Case{-2048, 2047, kCodes, 2}, Case{-10000, 0, kCodes, 6},
                        Case{0, 10000, kCodes, 5}, Case{-3, 10, {0, 4095}, 3}, Case{-5, 10, {4095, 4095}, 11},
                        Case{-5, 10, {4095, 100}, 11}, Case{0, int64_t{1} << 50, kCodes, 2147483647}}) {
    EXPECT_EQ(ProposeDivisor(c.vmin, c.vmax, c.codes), c.divisor) << c.vmin << " " << c.vmax;
  }
}

TEST(DerivedIntegral, SumsLongFullScaleDataIn64Bits) {
  // 40000 rows at full scale about a zero code of 0: the running sum passes
  // 2^31 after 32769 rows.
  constexpr int32_t kRows = 40000;
  const CodeRange codes{0, 65535};
  const HistoryRecord h = MakeRecord(1, kRows, 1, [](int64_t, int32_t) { return uint16_t{65535}; });
  const DerivedSpan span = ScreenSpan(h, 0, kRows);
  ASSERT_EQ(span.Rows(), kRows);
  // v_j = 65535 j, largest 65535 x 39999.
  const int32_t divisor = ProposeIntegralDivisor(h, span, 0, codes);
  EXPECT_EQ(divisor, 40000);
  // With the mean removed, row j's sum 65535 (j + 1) loses its running mean 65535, leaving 65535
  // j. The divisor 40000 keeps that below the top: 65535 x 39999 / 40000 = 65533.
  const std::vector<uint16_t> y = IntegralColumn(h, span, 0, divisor, true, codes);
  for (int64_t j : {int64_t{0}, int64_t{1}, int64_t{32768}, int64_t{32769}, int64_t{kRows - 1}})
    EXPECT_EQ(y[static_cast<size_t>(j)], 65535 * j / 40000) << j;
  // Without a divisor the sum is clamped to full scale, never wrapped.
  const std::vector<uint16_t> raw = IntegralColumn(h, span, 0, 1, false, codes);
  // Row 0's sum of 65535 already reaches the top code, so every row reads 65535.
  EXPECT_EQ(raw, std::vector<uint16_t>(kRows, 65535));
}

TEST(DerivedIntegral, FollowsTheRunningSumAndClampsBelow) {
  const std::vector<uint16_t> x{2058, 2038, 2048, 2148, 0, 0};
  const HistoryRecord h = MakeRecord(1, 6, 1, [&](int64_t r, int32_t) { return x[static_cast<size_t>(r)]; });
  // The codes less 2048 are 10, -10, 0, 100, -2048, -2048. Without the mean, 2048 + S is clamped,
  // so -3996 becomes 0. With the mean removed, quotients truncate toward zero: row 3's 75 / 2 is
  // 37, and row 4's -1559 / 2 is -779.
  const DerivedSpan span = ScreenSpan(h, 0, 6);
  // S = 10, 0, 0, 100, -1948, -3996.
  EXPECT_EQ(IntegralColumn(h, span, 0, 1, false, kCodes), (std::vector<uint16_t>{2058, 2048, 2048, 2148, 100, 0}));
  // S - S / (j + 1) = 10 - 10, 0, 0, 100 - 25, -1948 + 389, -3996 + 666; halved.
  EXPECT_EQ(IntegralColumn(h, span, 0, 2, true, kCodes),
            (std::vector<uint16_t>{2048, 2048, 2048, 2048 + 37, 2048 - 779, 2048 - 1665}));
}

TEST(DerivedDifference, HoldsTheZeroCodeForTheFirstLagRowsThenTheDividedDifference) {
  const std::vector<uint16_t> x{100, 4000, 4095, 0, 0, 4095};
  const HistoryRecord h = MakeRecord(1, 6, 1, [&](int64_t r, int32_t) { return x[static_cast<size_t>(r)]; });
  const DerivedSpan span = ScreenSpan(h, 0, 6);
  // Lag 2, divisor 1: row 2 is 2048 + (4095 - 100) = 6043, clamped to 4095, and row 3 is 2048 -
  // 4000, clamped to 0.
  EXPECT_EQ(DifferenceColumn(h, span, 0, 2, 1, kCodes), (std::vector<uint16_t>{2048, 2048, 4095, 0, 0, 4095}));
  // Lag 1, divisor 3: row 1 adds 3900 / 3 = 1300, and row 2 adds 95 / 3 = 31.
  EXPECT_EQ(DifferenceColumn(h, span, 0, 1, 3, kCodes),
            (std::vector<uint16_t>{2048, 2048 + 1300, 2048 + 31, 2048 - 1365, 2048, 2048 + 1365}));
  // A lag of 9 is longer than the 6 rows, so every row holds the zero code.
  EXPECT_EQ(DifferenceColumn(h, span, 0, 9, 1, kCodes), std::vector<uint16_t>(6, 2048));
  // Differences from -4095 to 4095 need a divisor of 3 about the zero code.
  EXPECT_EQ(ProposeDifferenceDivisor(h, span, 0, 1, kCodes), 3);
}

TEST(DerivedDefaults, CounterAndRawChannelsAreOffWithDivisorsOfOne) {
  const HistoryRecord h = MakeRecord(1, 10, 1, [](int64_t r, int32_t) { return static_cast<uint16_t>(r * 400); });
  const DerivedSpan span = ScreenSpan(h, 0, 10);
  // Types 2 and 3 start off with divisors of 1, so IntegralB stays the source's B of 0.25.
  for (int32_t type : {2, 3}) {
    const DerivedChannelDef d = DefaultDerivedDef(h, span, 0, Channel("cnt", type), kCodes);
    EXPECT_EQ(d.SourceUsed, 0);
    EXPECT_EQ(d.IntegralDivisor, 1);
    EXPECT_EQ(d.DifferenceDivisor, 1);
    EXPECT_FLOAT_EQ(d.IntegralB, 0.25f);
  }
  const DerivedChannelDef d = DefaultDerivedDef(h, span, 0, Channel("压力通道一二三四", 1), kCodes);
  EXPECT_EQ(d.SourceUsed, 1);
  EXPECT_EQ(d.IntegralUsed, 0);
  EXPECT_EQ(d.DifferenceUsed, 0);
  EXPECT_EQ(d.IntegralRemoveMean, 1);
  EXPECT_EQ(d.DifferenceOrder, 1);
  EXPECT_EQ(d.IntegralDivisor, ProposeIntegralDivisor(h, span, 0, kCodes));
  EXPECT_GT(d.IntegralDivisor, 1);
  // The integral's B is the source's B times the divisor, so a sum divided down is scaled back by
  // the same factor.
  EXPECT_FLOAT_EQ(d.IntegralB, d.IntegralDivisor * 0.25f);
  // 15 GBK bytes at most (the record's field), never half a character:
  // seven two-byte characters.
  EXPECT_EQ(d.SourceName, "压力通道一二三");
  // The two-character prefix takes 4 bytes, so five characters of the name fit: 14 of the 15
  // bytes.
  EXPECT_EQ(d.IntegralName, "积分压力通道一");
  EXPECT_EQ(DerivedText("abcdefghijklmnopqrst"), "abcdefghijklmno");
  // Six characters are 12 GBK bytes: the name stays whole.
  const DerivedChannelDef six = DefaultDerivedDef(h, span, 0, Channel("压力通道一二", 1), kCodes);
  EXPECT_EQ(six.SourceName, "压力通道一二");
  EXPECT_EQ(six.IntegralName, "积分压力通道一");
  EXPECT_EQ(six.DifferenceName, "差分压力通道一");
}

TEST(DerivedBuild, DefaultsReproduceTheShownBlocksOfUsableChannels) {
  const HistoryRecord h = MakeRecord(3, 4, 3, [](int64_t r, int32_t c) { return static_cast<uint16_t>(r * 10 + c); });
  const DerivedSpan span = ScreenSpan(h, 3, 3);  // rows 3..5 span blocks 0 and 1
  ASSERT_EQ(span.Rows(), 8);
  // Only "a" (type 1) and "c" (type 0) are on by default; "b" (type 2) is left out, so two outputs
  // remain.
  const std::vector<AnalogChannel> sources{Channel("a", 1), Channel("b", 2), Channel("c", 0)};
  std::vector<DerivedChannelDef> defs;
  for (int32_t c = 0; c < 3; ++c) defs.push_back(DefaultDerivedDef(h, span, c, sources[c], kCodes));
  DerivedSet set;
  ASSERT_EQ(BuildDerivedSet(h, span, defs, sources, kCodes, set), DerivedBuildResult::Built);
  ASSERT_EQ(set.channels.size(), 2u);
  EXPECT_EQ(set.pages, 2);
  // Source outputs copy the raw codes, two words per row: row j holds 10 j for channel 0 and 10 j
  // + 2 for channel 2.
  for (int32_t j = 0; j < 8; ++j) {
    EXPECT_EQ(set.samples[j * 2], j * 10);
    EXPECT_EQ(set.samples[j * 2 + 1], j * 10 + 2);
  }
  EXPECT_EQ(set.channels[1].ChnName, "c");
  // Each source channel gets its own page, so "c" is on page 1 and in group 1.
  EXPECT_EQ(set.channels[1].ChnGroupNo, 1);
  EXPECT_EQ(set.channels[1].ChnPageNo, 1);
}

TEST(DerivedBuild, NumbersOutputsChannelByChannelWithAPagePerChannel) {
  const HistoryRecord h =
      MakeRecord(1, 5, 2, [](int64_t r, int32_t c) { return static_cast<uint16_t>(2048 + r * (c + 1)); });
  const DerivedSpan span = ScreenSpan(h, 0, 5);
  const std::vector<AnalogChannel> sources{Channel("a", 1), Channel("b", 1)};
  std::vector<DerivedChannelDef> defs(2);
  defs[0].IntegralUsed = 1;
  defs[0].IntegralName = "ia";
  defs[0].IntegralA = 3.0f;
  defs[1].SourceUsed = 0;
  defs[1].DifferenceUsed = 1;  // only its difference: a page of its own
  defs[1].DifferenceOrder = 2;
  defs[1].DifferenceName = "db";
  DerivedSet set;
  ASSERT_EQ(BuildDerivedSet(h, span, defs, sources, kCodes, set), DerivedBuildResult::Built);
  ASSERT_EQ(set.channels.size(), 3u);
  EXPECT_EQ(set.pages, 2);
  EXPECT_EQ(set.channels[1].ChnName, "ia");
  EXPECT_FLOAT_EQ(set.channels[1].ChnCoeA, 3.0f);
  EXPECT_EQ(set.channels[2].ChnName, "db");
  const std::vector<int32_t> pages{set.channels[0].ChnPageNo, set.channels[1].ChnPageNo, set.channels[2].ChnPageNo};
  // a and its integral share page 0; b's difference is on page 1 because b's own source is off.
  EXPECT_EQ(pages, (std::vector<int32_t>{0, 0, 1}));
  // The set used b's DifferenceOrder 2 as the lag and the default divisor of 1. b's codes rise by
  // 2 a row, so row 2 is 2048 + 4 = 2052.
  const std::vector<uint16_t> diff = DifferenceColumn(h, span, 1, 2, 1, kCodes);
  // The integral is compared against a mean-removed column with divisor 1, the values a default
  // DerivedChannelDef produces.
  const std::vector<uint16_t> integral = IntegralColumn(h, span, 0, 1, true, kCodes);
  for (size_t j = 0; j < 5; ++j) {
    EXPECT_EQ(set.samples[j * 3 + 1], integral[j]);
    EXPECT_EQ(set.samples[j * 3 + 2], diff[j]);
  }
  EXPECT_EQ(diff[0], 2048);
  EXPECT_EQ(diff[1], 2048);
  EXPECT_EQ(diff[2], 2052);
}

TEST(DerivedBuild, RefusesNoOutputsAndMoreThanAHundred) {
  const HistoryRecord h = MakeRecord(1, 2, 34, [](int64_t, int32_t) { return uint16_t{1}; });
  const DerivedSpan span = ScreenSpan(h, 0, 2);
  std::vector<AnalogChannel> sources(34, Channel("x", 1));
  std::vector<DerivedChannelDef> defs(34);
  for (auto& d : defs) d.SourceUsed = 0;
  DerivedSet set;
  // pages starts at 77 so that a refused build can be seen to leave it alone.
  set.pages = 77;
  // With every source off and nothing else on, no output remains.
  EXPECT_EQ(BuildDerivedSet(h, span, defs, sources, kCodes, set), DerivedBuildResult::NoOutputs);
  for (auto& d : defs) d.SourceUsed = d.IntegralUsed = d.DifferenceUsed = 1;
  defs[0].SourceUsed = 0;
  // 34 channels with all three outputs make 102. Turning channel 0's source off leaves 101, one
  // past the limit of 100.
  ASSERT_EQ(CountDerivedOutputs(defs).outputs, 101);
  EXPECT_EQ(BuildDerivedSet(h, span, defs, sources, kCodes, set), DerivedBuildResult::TooManyOutputs);
  EXPECT_EQ(set.pages, 77);  // left as it was
  defs[1].SourceUsed = 0;
  EXPECT_EQ(BuildDerivedSet(h, span, defs, sources, kCodes, set), DerivedBuildResult::Built);
  EXPECT_EQ(set.channels.size(), 100u);
  // With 100 outputs, each of the 34 channels still has one, so each gets a page.
  EXPECT_EQ(set.pages, 34);
}

// A channel whose values rest on a stand-in is offered, and read into the
// set, as raw codes: no output carries the stand-in as a coefficient (the
// lent set has no refusals to say so). Sound channels are as they were.
TEST(DerivedStandIn, AStandInChannelIsOfferedAndBuiltAsRawCodes) {
  AppState state;
  state.history = MakeRecord(2, 20, 3, [](int64_t r, int32_t c) { return static_cast<uint16_t>(2048 + r * (c + 1)); });
  state.config.Analog_Num = 3;
  state.config.VZero = 2048.0f;
  state.config.ADMax = 4095.0f;
  for (size_t k = 0; k < 3; ++k) {
    state.config.AnalogChannelTable[k] = Channel("U" + std::to_string(k), 1);
    state.config.AnalogChannelTable[k].ChnCoeB = 1.0f;  // channel 1's is the stand-in
  }
  // Channel 1's B coefficient is marked refused. Its table value of 1.0 is the same as the
  // others', so only the mark sets it apart.
  state.refused.Channel[1] = kRefusedCoeB;
  // Position 5 and width 10 lie inside block 0 of the 20-row blocks.
  state.wave.XPosition = 5;
  state.wave.DisplayWidth = 10;
  std::vector<DerivedChannelDef> defs = DefaultDerivedDefs(state);
  ASSERT_EQ(defs.size(), 3u);
  for (const size_t k : {size_t{0}, size_t{2}}) {
    EXPECT_EQ(defs[k].SourceA, 0.5f) << k;
    EXPECT_EQ(defs[k].SourceUnit, "V") << k;
    EXPECT_EQ(defs[k].SourceUsed, 1) << k;
  }
  // The refused channel is offered with A 0, B 1 and no unit, and is off by default. Its
  // integral's B is its divisor times that B of 1.
  EXPECT_EQ(defs[1].SourceA, 0.0f);
  EXPECT_EQ(defs[1].SourceB, 1.0f);
  EXPECT_EQ(defs[1].SourceUnit, "");
  EXPECT_EQ(defs[1].SourceUsed, 0);  // codes, offered as a raw channel is
  EXPECT_EQ(defs[1].IntegralB, static_cast<float>(defs[1].IntegralDivisor));
  defs[1].SourceUsed = 1;
  DerivedSet set;
  // An empty result means the build went through, even with the refused channel turned on.
  ASSERT_FALSE(BuildShownDerivedSet(state, defs, set).has_value());
  ASSERT_EQ(set.channels.size(), 3u);
  // The refused channel is written as raw codes (kChannelRawCode) with A 0 and no unit, while
  // channel 2 keeps its 0.5 and V.
  EXPECT_EQ(set.channels[1].ChnIDDC, kChannelRawCode);
  EXPECT_EQ(set.channels[1].ChnCoeA, 0.0f);
  EXPECT_EQ(set.channels[1].ChnUnits, "");
  EXPECT_EQ(set.channels[2].ChnCoeA, 0.5f);
  EXPECT_EQ(set.channels[2].ChnUnits, "V");
  // A lent configuration has no refusals: its channel is offered as it is.
  state.configInForce.TempConfigActive = 1;
  EXPECT_EQ(DefaultDerivedDefs(state)[1].SourceA, 0.5f);
}

}  // namespace
