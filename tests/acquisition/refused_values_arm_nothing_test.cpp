// A coefficient or set point the settings tree held as no number is kept as
// a stand-in (RefusedSettings) that must arm nothing: the algorithms reading
// it are left out of the run and named, the others record as configured.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AlgorithmRunForTest.h"
#include "acquisition/AlgorithmPreparation.h"
#include "common/FiniteFields.h"
#include "units/EngineeringUnits.h"

namespace {

using namespace quelvar;
using quelvar::test::AlgorithmRun;

bool Logged(const std::vector<std::string>& log, const std::string& line) {
  return std::find(log.begin(), log.end(), line) != log.end();
}

// Stand-ins a refused load leaves: B 1, set points 0. Before the mend each
// armed its trigger: a peak on channel 0 read with B 1, an over-current with
// set point 0, and a frequency set point 0 that refused the whole plan.
TEST(RefusedValues, AlgorithmsReadingARefusedValueAreLeftOutAndNamedTheOthersRecord_MendedStandInArmedTrigger) {
  AlgorithmRun run(4, 1200.0f, 240);
  run.Add(1, {0}, {1.0f});         // 0: peak above 1 on channel 0, whose B was refused
  run.Add(5, {1}, {0.0f});         // 1: over-current, its set point refused
  run.Add(15, {3}, {0.0f, 1.0f});  // 2: frequency, its first set point refused
  run.Add(3, {2}, {0.5f});         // 3: DC above 0.5 on a sound channel
  run.s.refused.Channel[0] = kRefusedCoeB;
  run.s.refused.SetPoints[1] = 1;
  run.s.refused.SetPoints[2] = 1;
  ASSERT_TRUE(run.Start());

  EXPECT_EQ(run.s.acq.ThresholdTriggerActive, 0);  // the only peak is out
  EXPECT_EQ(run.s.acq.AnalogTriggerActive, 1);     // the rest is planned
  const std::string sp1 = AlgorithmSetPointName(1, 5, 0), sp2 = AlgorithmSetPointName(2, 15, 0);
  EXPECT_TRUE(Logged(run.log, "\r\n 警告: 启动算法0: 设置中的通道0系数B未读入(不是有效的数值),此算法本次不投入!"));
  EXPECT_TRUE(Logged(run.log, "\r\n 警告: 启动算法1: 设置中的" + sp1 + "未读入(不是有效的数值),此算法本次不投入!"));
  EXPECT_TRUE(Logged(run.log, "\r\n 警告: 启动算法2: 设置中的" + sp2 + "未读入(不是有效的数值),此算法本次不投入!"));
  EXPECT_EQ(run.s.plan.LeftOutText,
            "警告：未投入启动算法0(通道0系数B未读入)、1(" + sp1 + "未读入)、2(" + sp2 + "未读入)");

  // Every channel is beyond what the left-out algorithms would test with
  // their stand-ins; channel 2 rises above 0.5 after two blocks.
  run.Feed(
      [&](int32_t ch, int64_t row) {
        if (ch == 0) return run.Dc(3.0);
        if (ch == 2) return run.Dc(row >= 480 ? 1.0 : 0.0);
        return run.Sine(2.0, 50.0, 0.0, row);
      },
      30);
  ASSERT_FALSE(run.firedAlgorithms.empty());
  for (int32_t algorithm : run.firedAlgorithms) EXPECT_EQ(algorithm, 3);
  EXPECT_GT(run.records, 0);
}

// A foreign configuration lent for a while (a replay, another card's file)
// brings its own values: the own configuration's refusals do not speak of it.
TEST(RefusedValues, ALentConfigurationIsArmedWhateverTheOwnOneRefused) {
  AlgorithmRun run(2, 1200.0f, 240);
  run.Add(1, {0}, {1.0f});
  run.s.refused.Channel[0] = kRefusedCoeB;
  run.s.configInForce.TempConfigActive = 1;
  ASSERT_TRUE(run.Start());
  EXPECT_EQ(run.s.acq.ThresholdTriggerActive, 1);
  EXPECT_TRUE(run.s.plan.LeftOutText.empty());
}

// Which refused value an algorithm reads: its set points, A and B of each
// channel it reads, and a compensated thermocouple's cold junction.
TEST(RefusedValues, TheValueAnAlgorithmReadsIsNamed) {
  struct Case {
    const char* what;
    int32_t type;
    std::vector<int32_t> channels;
    void (*refuse)(RefusedSettings&, LiveConfig&);
    std::string expected;
  } cases[] = {
      {"nothing refused", 5, {0}, [](RefusedSettings&, LiveConfig&) {}, ""},
      {"a set point",
       19,
       {0, 1},
       [](RefusedSettings& r, LiveConfig&) { r.SetPoints[0] = 2; },
       AlgorithmSetPointName(0, 19, 1)},
      {"a set point beyond the type's own is not read",
       5,
       {0},
       [](RefusedSettings& r, LiveConfig&) { r.SetPoints[0] = 4; },
       ""},
      {"A of the channel read",
       3,
       {1},
       [](RefusedSettings& r, LiveConfig&) { r.Channel[1] = kRefusedCoeA; },
       "通道1系数A"},
      {"B of the third channel of a three-phase type",
       8,
       {0, 1, 2},
       [](RefusedSettings& r, LiveConfig&) { r.Channel[2] = kRefusedCoeB; },
       "通道2系数B"},
      {"a channel the algorithm does not read",
       5,
       {0},
       [](RefusedSettings& r, LiveConfig&) { r.Channel[1] = kRefusedCoeB; },
       ""},
      {"the display gain feeds no trigger",
       5,
       {0},
       [](RefusedSettings& r, LiveConfig&) { r.Channel[0] = kRefusedPreAmp; },
       ""},
      {"a K thermocouple's cold-junction temperature",
       1,
       {0},
       [](RefusedSettings& r, LiveConfig& c) {
         c.AnalogChannelTable[0].ChnIDDC = kChannelKType;
         r.EnvTemp = true;
       },
       kEnvTempField},
      {"a K thermocouple's room channel",
       1,
       {0},
       [](RefusedSettings& r, LiveConfig& c) {
         c.AnalogChannelTable[0].ChnIDDC = kChannelKType;
         c.EnvTemp = -103.0f;  // channel 3 gives the room temperature
         r.Channel[3] = kRefusedCoeA;
       },
       "通道3系数A"},
      {"a DC channel reads no cold junction", 1, {0}, [](RefusedSettings& r, LiveConfig&) { r.EnvTemp = true; }, ""},
      {"a channel outside the table is left to the channel check",
       1,
       {9},
       [](RefusedSettings& r, LiveConfig&) { r.Channel[9] = kRefusedCoeB; },
       ""},
  };
  for (const Case& k : cases) {
    LiveConfig c;
    c.Analog_Num = 4;
    AlgorithmConfig& a = c.AlgorithmTable[0];
    a.Type = k.type;
    a.UsedChn = static_cast<int32_t>(k.channels.size());
    for (size_t j = 0; j < k.channels.size(); ++j) a.Channel[j] = k.channels[j];
    c.Algorithm_Num = 1;
    RefusedSettings refused;
    k.refuse(refused, c);
    EXPECT_EQ(AlgorithmRefusedValue(c, refused, 0), k.expected) << k.what;
  }
}

}  // namespace
