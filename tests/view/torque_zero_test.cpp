/*
 * Tests the torque-zeroing routine on a three-channel live configuration with a short block of
 * acquired words. BlockRun fills the configuration, computes the sample layout from it, then
 * builds the block, whose row length depends on that layout. Each test runs ZeroTorqueChannels and
 * checks three things: the outcome, its message text, and whether coefficient A of a channel was
 * rewritten. Mean recomputes the engineering average from the same block, so a mean of zero after
 * the call shows the stored coefficients now cancel that block. The cases cover stored data, no
 * torque channel, too few words, zero rows and refused coefficients.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acquisition/ChannelLayout.h"
#include "units/EngineeringUnits.h"
#include "view/TorqueZero.h"

namespace {

using namespace quelvar;

// Channels 0 (DC), 1 (torque 1, rate 2) and 2 (torque 3 with a scaled,
// non-linear curve) and a block of 5 rows whose words vary.
struct BlockRun {
  LiveConfig config;
  TorqueTables torque;
  SampleLayout layout;
  std::vector<uint16_t> block;

  // With torqueTypes 0, channel 1 becomes DC and channel 2 Period, so no torque channel is left.
  explicit BlockRun(int32_t torqueTypes = 1) {
    config.Analog_Num = 3;
    config.SW_Num = 0;
    config.NumSamp = 5;
    config.VZero = 2048.0f;
    config.ADMax = 4096.0f;
    config.AnalogChannelTable[0].ChnIDDC = kChannelDC;
    config.AnalogChannelTable[0].ChnCoeA = 0.25f;
    config.AnalogChannelTable[1].ChnIDDC = torqueTypes ? kChannelTorque1 : kChannelDC;
    config.AnalogChannelTable[1].ChnCoeA = 9.0f;
    config.AnalogChannelTable[1].MultiFreq = 2;
    config.AnalogChannelTable[2].ChnIDDC = torqueTypes ? kChannelTorque3 : kChannelPeriod;
    config.AnalogChannelTable[2].ChnCoeA = -4.0f;
    config.AnalogChannelTable[2].ChnCoeB = 3.0f;
    // Entry i is (i - 10)² × 0.1. For example, indices 7 and 13 both give 0.9, so channel 2's
    // curve is not monotonic.
    for (int i = 0; i < kTorqueCurvePoints; ++i) torque.TorqueTableT3[i] = (i - 10) * (i - 10) * 0.1;
    // The layout must exist before the block is filled, because each row is layout.NumChn words
    // long, including the extra slot channel 1 gets for rate 2.
    ComputeChannelLayout(config, layout, 0, true, {});
    // Rows start at index 1 after this word, which is why Mean offsets by 1.
    block.push_back(77);  // sequence word
    // Every word lies in 2048..2947. For example, row 1, word 2 gives 2048 + 239 = 2287.
    for (int32_t row = 0; row < config.NumSamp; ++row)
      for (int32_t word = 0; word < layout.NumChn; ++word)
        block.push_back(static_cast<uint16_t>(2048 + (row * 37 + word * 101) % 900));
  }
  // Mean engineering value of channel c over the block, every sub-sample.
  double Mean(int32_t c) const {
    const AnalogChannel& channel = config.AnalogChannelTable[c];
    double sum = 0;
    int n = 0;
    for (int32_t row = 0; row < config.NumSamp; ++row) {
      // Row r starts at word 1 + r × NumChn.
      const uint16_t* r = block.data() + 1 + row * layout.NumChn;
      // The channel's main slot is word c. Its extra sub-samples follow in
      // ExtraSlotFirst..ExtraSlotLast.
      sum += RawToEngineering(config, torque, channel, r[c]), ++n;
      for (int32_t w = layout.ExtraSlotFirst[c]; w < layout.ExtraSlotLast[c]; ++w)
        sum += RawToEngineering(config, torque, channel, r[w]), ++n;
    }
    // n is at least NumSamp, which is 5 here, so the division is never by zero.
    return sum / n;
  }
};

TEST(TorqueZero, TorqueChannelsAverageZeroOnTheSameBlockAfterwards) {
  BlockRun run;
  // Channel 1 at rate 2 has exactly one extra slot, so its mean covers 10 values.
  ASSERT_EQ(run.layout.ExtraSlotLast[1] - run.layout.ExtraSlotFirst[1], 1);
  // The block must start away from zero, or the near-zero checks below would prove nothing.
  ASSERT_GT(std::abs(run.Mean(1)), 0.1);
  const TorqueZeroResult result = ZeroTorqueChannels(run.config, run.torque, run.layout, {}, 1, run.block);
  EXPECT_EQ(result.outcome, TorqueZeroOutcome::Zeroed);
  EXPECT_EQ(TorqueZeroMessage(result), "提示：扭矩置0成功!");
  EXPECT_NEAR(run.Mean(1), 0.0, 1e-5);
  EXPECT_NEAR(run.Mean(2), 0.0, 1e-5);
  // Zeroing rewrites A of a torque channel.
  EXPECT_NE(run.config.AnalogChannelTable[1].ChnCoeA, 9.0f);
  // B of the curved channel is kept as loaded.
  EXPECT_EQ(run.config.AnalogChannelTable[2].ChnCoeB, 3.0f);
  EXPECT_EQ(run.config.AnalogChannelTable[0].ChnCoeA, 0.25f);  // not a torque channel
}

TEST(TorqueZero, OscilloscopeDataIsAcquiredDataToo) {
  BlockRun run;
  // Data source mode 2 counts as acquired data, like mode 1.
  EXPECT_EQ(ZeroTorqueChannels(run.config, run.torque, run.layout, {}, 2, run.block).outcome,
            TorqueZeroOutcome::Zeroed);
}

TEST(TorqueZero, WarnsAndChangesNothingWithoutAcquiredDataOrTorqueChannels) {
  struct Case {
    const char* what;
    int32_t torqueTypes;
    int32_t dataSourceMode;
    size_t blockWords;  // 0: the whole block
    TorqueZeroOutcome expected;
    const char* message;
  } cases[] = {
      {"stored data on display", 1, 0, 0, TorqueZeroOutcome::NoAcquisitionData, "警告：无采集结果。扭矩置0无法完成!"},
      {"no torque channel", 0, 1, 0, TorqueZeroOutcome::NoTorqueChannel, "警告：无扭矩通道!"},
      {"no block in hand yet", 1, 1, 1, TorqueZeroOutcome::NoAcquisitionData, "警告：无采集结果。扭矩置0无法完成!"},
      {"a block short of its last word", 1, 1, 5 * 4, TorqueZeroOutcome::NoAcquisitionData,
       "警告：无采集结果。扭矩置0无法完成!"},
  };
  for (const Case& c : cases) {
    BlockRun run(c.torqueTypes);
    // This copy lets every case check that no channel's A moved.
    const LiveConfig before = run.config;
    std::span<const uint16_t> block(run.block);
    // A span of blockWords - 1 words is kept. For example, 1 leaves an empty span.
    if (c.blockWords != 0) block = block.first(c.blockWords - 1);
    const TorqueZeroResult result = ZeroTorqueChannels(run.config, run.torque, run.layout, {}, c.dataSourceMode, block);
    EXPECT_EQ(result.outcome, c.expected) << c.what;
    EXPECT_EQ(TorqueZeroMessage(result), c.message) << c.what;
    for (int32_t ch = 0; ch < 3; ++ch)
      EXPECT_EQ(run.config.AnalogChannelTable[ch].ChnCoeA, before.AnalogChannelTable[ch].ChnCoeA) << c.what;
  }
}

TEST(TorqueZero, NoRowsInABlockIsNoDataNotADivisionByZero) {
  BlockRun run;
  // The full block is still passed, but zero rows must report no data and leave A untouched.
  run.config.NumSamp = 0;
  EXPECT_EQ(ZeroTorqueChannels(run.config, run.torque, run.layout, {}, 1, run.block).outcome,
            TorqueZeroOutcome::NoAcquisitionData);
  EXPECT_EQ(run.config.AnalogChannelTable[1].ChnCoeA, 9.0f);
}

// Mended: with a torque channel's B refused at load, the zero was worked out
// from B's stand-in and the A it gave stored as the user's. Refused, naming
// the channel and the field, and no channel's A changes. A refused A is no
// input (it is replaced), nor is a refused B of a channel that is no torque
// channel.
TEST(TorqueZero, MendedAZeroFromAStandInCoefficientBIsRefusedAndStoresNothing) {
  struct Case {
    const char* what;
    int32_t channel;
    uint8_t flags;
    TorqueZeroOutcome expected;
    const char* message;
  } cases[] = {
      {"torque 1's B", 1, kRefusedCoeB, TorqueZeroOutcome::StandInCoefficient,
       "警告：通道1系数B不是有效的数值，未读入，扭矩置0无法完成!"},
      {"torque 3's A and B", 2, kRefusedCoeA | kRefusedCoeB, TorqueZeroOutcome::StandInCoefficient,
       "警告：通道2系数B不是有效的数值，未读入，扭矩置0无法完成!"},
      {"torque 3's A alone", 2, kRefusedCoeA, TorqueZeroOutcome::Zeroed, "提示：扭矩置0成功!"},
      {"the DC channel's B", 0, kRefusedCoeB, TorqueZeroOutcome::Zeroed, "提示：扭矩置0成功!"},
  };
  for (const Case& c : cases) {
    BlockRun run;
    const LiveConfig before = run.config;
    RefusedSettings refused;
    // Flags are set on one channel only, so the other channels keep valid coefficients.
    refused.Channel[c.channel] = c.flags;
    const TorqueZeroResult result = ZeroTorqueChannels(run.config, run.torque, run.layout, refused, 1, run.block);
    EXPECT_EQ(result.outcome, c.expected) << c.what;
    EXPECT_EQ(TorqueZeroMessage(result), c.message) << c.what;
    const bool zeroed = c.expected == TorqueZeroOutcome::Zeroed;
    // Only torque channels 1 and 2 are checked. On success both A values change, and otherwise
    // neither does.
    for (int32_t ch : {1, 2}) {
      EXPECT_EQ(run.config.AnalogChannelTable[ch].ChnCoeA != before.AnalogChannelTable[ch].ChnCoeA, zeroed)
          << c.what << " channel " << ch;
    }
  }
}

}  // namespace
