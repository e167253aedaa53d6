// A set point means the value the user typed on either slope of a channel's
// conversion. A coefficient B below zero (a sensor mounted the other way)
// makes the value fall as the code rises; the engine compares codes, so its
// tests must turn round there: a peak above 200 N.m is a code below the
// threshold. Magnitudes (RMS values) are no signed values and stay as they
// are; a rising straight line keeps the thresholds it always had.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "AlgorithmRunForTest.h"
#include "acquisition/AlgorithmPreparation.h"
#include "acquisition/AlgorithmReport.h"
#include "common/NumberFormat.h"
#include "units/EngineeringUnits.h"

namespace {

using namespace quelvar;
using quelvar::test::AlgorithmRun;

constexpr float kFallingRate = 1200.0f;  // 24 rows a cycle at 50 Hz
constexpr int32_t kFallingRows = 240;
constexpr int32_t kFallingPeakCode = 3548;   // the sine's crest: VZero + 1500
constexpr int32_t kFallingValleyCode = 548;  // its trough

// A torque sensor calibrated bent and steep: +-231 N.m at +-4.9 V.
void SteepTorque1(TorqueTables& t) {
  for (int i = 0; i < kTorqueCurvePoints; ++i) {
    const double v = i - 10.0;
    t.TorqueVTableT1[static_cast<size_t>(i)] = v;
    t.TorqueTableT1[static_cast<size_t>(i)] = 40.0 * v + 1.5 * v * std::abs(v);
  }
}

struct FallingChannelCase {
  const char* what;
  int32_t type;
  float a, b;
};

// Every kind of conversion, turned round by a negative B, and two rising
// ones beside them.
const FallingChannelCase kFallingChannels[] = {
    {"torque table, B -1", kChannelTorque1, 0.0f, -1.0f},
    {"DC line, B -20", kChannelDC, 0.0f, -20.0f},
    {"AC line, B -0.5", kChannelAC, 1.0f, -0.5f},
    {"raw code line, B -0.01", kChannelRawCode, 30.0f, -0.01f},
    {"K thermocouple, B -0.001", kChannelKType, 0.02f, -0.001f},
    {"platinum thermometer, B -10", kChannelPlatinum, 150.0f, -10.0f},
    {"torque table, B 1", kChannelTorque1, 0.0f, 1.0f},
    {"DC line, B 20", kChannelDC, 0.0f, 20.0f},
};

struct SlopeRun {
  AlgorithmRun run;

  SlopeRun(const FallingChannelCase& c, int32_t analog = 2) : run(analog, kFallingRate, kFallingRows) {
    AnalogChannel& ch = run.s.config.AnalogChannelTable[0];
    ch.ChnIDDC = c.type;
    ch.ChnCoeA = c.a;
    ch.ChnCoeB = c.b;
    ch.ChnName = "被测";
    ch.ChnUnits = "U";
    run.s.config.EnvTemp = 20.0f;
    run.s.config.ColdJunctionTemp = 20.0f;
    SteepTorque1(run.s.torque);
  }
  double ValueOf(double code) const {
    const LiveConfig& config = run.s.config;
    return RawToEngineering(config, run.s.torque, config.AnalogChannelTable[0], static_cast<float>(code));
  }
  // A value one and a half codes' worth beyond the value of `code`, upwards
  // (+1) or downwards (-1) in the channel's unit.
  double Beyond(int32_t code, int direction) const {
    const double step =
        std::max(std::abs(ValueOf(code + 1) - ValueOf(code)), std::abs(ValueOf(code) - ValueOf(code - 1)));
    return ValueOf(code) + 1.5 * step * direction;
  }
};

struct FallingAlgorithmCase {
  int32_t type;
  bool sine;      // a sine with crest and trough; else a level at the crest code
  int direction;  // +1: fires above its set point, -1 below
};

const FallingAlgorithmCase kFallingAlgorithms[] = {
    {1, true, +1},   // peak above
    {2, true, -1},   // valley below
    {3, false, +1},  // DC too large
    {4, false, -1},  // DC too small
    {9, false, +1},  // rotor over-current: a DC mean too
};

double SignalCode(bool sine, int64_t row) {
  if (!sine) return kFallingPeakCode;
  return 2048.0 + 1500.0 * std::sin(quelvar::test::kPi * static_cast<double>(row) / 12.0);
}

// The code at which the signal's value goes furthest the algorithm's way.
int32_t ExtremeCode(const SlopeRun& r, const FallingAlgorithmCase& a) {
  if (!a.sine) return kFallingPeakCode;
  const bool rising = r.ValueOf(kFallingPeakCode) > r.ValueOf(kFallingValleyCode);
  return (a.direction > 0) == rising ? kFallingPeakCode : kFallingValleyCode;
}

bool Fires(const FallingChannelCase& c, const FallingAlgorithmCase& a, double setPoint) {
  SlopeRun r(c);
  r.run.Add(a.type, {0}, {static_cast<float>(setPoint)});
  if (!r.run.Start()) {
    ADD_FAILURE() << "start refused";
    return false;
  }
  r.run.Feed([&](int32_t ch, int64_t row) { return ch == 0 ? SignalCode(a.sine, row) : 2048.0; }, 3);
  return !r.run.firedRows.empty();
}

// The fault: on a falling conversion "above" meant "below" and the reverse.
TEST(FallingConversionThresholds, ASetPointJustShortOfTheExtremeFiresOneJustBeyondDoesNot_MendedWrongSide) {
  for (const FallingChannelCase& c : kFallingChannels) {
    for (const FallingAlgorithmCase& a : kFallingAlgorithms) {
      SCOPED_TRACE(std::string(c.what) + ", type " + std::to_string(a.type));
      const SlopeRun probe(c);
      const int32_t code = ExtremeCode(probe, a);
      const double reached = probe.Beyond(code, -a.direction);
      const double missed = probe.Beyond(code, a.direction);
      EXPECT_TRUE(Fires(c, a, reached)) << "set point " << reached << ", extreme " << probe.ValueOf(code);
      EXPECT_FALSE(Fires(c, a, missed)) << "set point " << missed << ", extreme " << probe.ValueOf(code);
    }
  }
}

// As the fault was seen: a peak above 200 N.m on a torque sensor mounted the
// other way, and above 5 A on a DC line with B = -20, fired at values below
// their set points (-216.8 .. 198.7 N.m, -11.8 .. 4.84 A). Every record now
// starts at a value above the set point, and records are made.
TEST(FallingConversionThresholds, EveryPeakRecordStartsAboveTheSetPointInTheChannelsUnit_MendedWrongSide) {
  struct Case {
    FallingChannelCase channel;
    double amplitude;  // codes
    float setPoint;
  };
  for (const Case& c : {Case{{"torque, B -1", kChannelTorque1, 0.0f, -1.0f}, 2000.0, 200.0f},
                        Case{{"DC, B -20", kChannelDC, 0.0f, -20.0f}, 1200.0, 5.0f}}) {
    SCOPED_TRACE(c.channel.what);
    SlopeRun r(c.channel);
    r.run.Add(1, {0}, {c.setPoint});
    ASSERT_TRUE(r.run.Start());
    // A swing over both sides, 2.3 cycles a block so the peaks wander.
    const auto code = [&](int64_t row) {
      return std::round(2048.0 + c.amplitude * std::sin(2.0 * quelvar::test::kPi * static_cast<double>(row) / 104.0));
    };
    r.run.Feed([&](int32_t ch, int64_t row) { return ch == 0 ? code(row) : 2048.0; }, 60);
    ASSERT_GE(r.run.firedRows.size(), 3u);
    for (int64_t row : r.run.firedRows) EXPECT_GT(r.ValueOf(code(row)), c.setPoint) << "row " << row;
  }
}

// The excitation voltage of loss of excitation is a mean of samples: on a
// falling conversion its code hits exactly when its value is below the set
// point. (A rising straight line keeps its truncated code, checked below.)
TEST(FallingConversionThresholds, TheExcitationVoltageIsComparedInItsUnit) {
  for (const FallingChannelCase& c : {kFallingChannels[1], kFallingChannels[5]}) {
    SCOPED_TRACE(c.what);
    SlopeRun r(c, 8);
    AnalogChannel& excitation = r.run.s.config.AnalogChannelTable[3];
    excitation = r.run.s.config.AnalogChannelTable[0];
    r.run.s.config.AnalogChannelTable[0] = AnalogChannel{};
    r.run.Add(17, {0, 1, 2, 3, 4, 5, 6}, {60.0f, 1.0f, 1.0f});
    const double level =
        RawToEngineering(r.run.s.config, r.run.s.torque, excitation, static_cast<float>(kFallingPeakCode));
    r.run.s.config.AlgorithmTable[0].SetPoint[1] = static_cast<float>(level);
    ASSERT_TRUE(r.run.Start());
    const int64_t t1 = r.run.s.plan.Thresholds[0].T[1];
    const bool mirrored = r.run.s.plan.Thresholds[0].Mirrored[1];
    EXPECT_TRUE(mirrored);
    // Each code hits exactly when its value is below the set point.
    for (int32_t x = kFallingPeakCode - 40; x <= kFallingPeakCode + 40; ++x) {
      const double v = RawToEngineering(r.run.s.config, r.run.s.torque, excitation, static_cast<float>(x));
      const bool hit = mirrored ? x > t1 : x < t1;
      EXPECT_EQ(hit, v < static_cast<float>(level)) << "code " << x << " reads " << v;
    }
  }
}

// Reverse power is a signed product of a voltage and a current: a voltage
// channel with B < 0 turns the power in the unit round. The engine and the
// report at a point fire exactly when the power in the unit is below the
// set point.
TEST(FallingConversionThresholds, ReversePowerFiresOnThePowerInTheUnitWhateverTheSignOfB_MendedWrongSide) {
  struct Case {
    float voltageB;
    double currentDegrees;
    bool fires;  // power in the unit -1 W against a set point of -0.5 W
  };
  for (const Case& c :
       {Case{1.0f, 0.0, false}, Case{1.0f, 180.0, true}, Case{-1.0f, 0.0, true}, Case{-1.0f, 180.0, false}}) {
    SCOPED_TRACE("B " + std::to_string(c.voltageB) + ", current at " + std::to_string(c.currentDegrees));
    AlgorithmRun run(4, kFallingRate, kFallingRows);
    run.s.config.AnalogChannelTable[0].ChnCoeB = c.voltageB;
    run.Add(14, {0, 1, 2, 3}, {-0.5f});
    ASSERT_TRUE(run.Start());
    const auto signal = [&](int32_t ch, int64_t row) {
      if (ch == 0) return run.Sine(1.0, 50.0, 0.0, row);
      if (ch == 2) return run.Sine(1.0, 50.0, c.currentDegrees, row);
      return 2048.0;
    };
    run.Feed(signal, 3);
    EXPECT_EQ(!run.firedRows.empty(), c.fires);

    std::vector<uint16_t> data(4 * 48);
    for (int32_t row = 0; row < 48; ++row) {
      for (int32_t ch = 0; ch < 4; ++ch)
        data[static_cast<size_t>(4 * row + ch)] = static_cast<uint16_t>(std::round(signal(ch, row)));
    }
    const AlgorithmReport report =
        EvaluateAlgorithmAt(run.s.config, run.s.torque, run.s.layout, DisplayRows{data.data(), 48, 4}, 0, 40);
    EXPECT_EQ(report.fired, c.fires ? 1 : 0) << report.text;
  }
}

// Which prepared tests turn round: a signed product turns when its two
// coefficients differ in sign, a sample test when its channel falls, and no
// magnitude ever does.
TEST(FallingConversionThresholds, SignedProductsTurnWithTheirTwoCoefficientsAndMagnitudesNever) {
  struct Case {
    int32_t type;
    std::vector<int32_t> falling;  // channels with B = -1
    std::array<bool, 4> mirrored;
  };
  const Case cases[] = {
      {14, {0}, {true, false, false, false}},     {14, {2}, {true, false, false, false}},
      {14, {0, 2}, {false, false, false, false}}, {14, {1, 3}, {false, false, false, false}},
      {17, {0}, {false, false, true, false}},     {17, {4}, {false, false, true, false}},
      {17, {0, 4}, {false, false, false, false}}, {17, {3}, {false, true, false, false}},
      {22, {0}, {false, false, true, false}},     {22, {3}, {false, false, true, false}},
      {22, {0, 3}, {false, false, false, false}}, {22, {1, 2, 4, 5}, {false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + ", falling channel " + std::to_string(c.falling[0]));
    AlgorithmRun run(8, kFallingRate, kFallingRows);
    for (int32_t ch : c.falling) run.s.config.AnalogChannelTable[static_cast<size_t>(ch)].ChnCoeB = -1.0f;
    run.Add(c.type, {0, 1, 2, 3, 4, 5, 6}, {1.0f, 1.0f, 1.0f});
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.s.plan.Thresholds[0].Mirrored, c.mirrored);
  }
  AlgorithmRun run(8, kFallingRate, kFallingRows);
  for (auto& ch : run.s.config.AnalogChannelTable) ch.ChnCoeB = -1.0f;
  for (int32_t type : {5, 6, 7, 8, 10, 11, 12, 13, 15, 16, 18, 19, 20, 21})
    run.Add(type, {0, 1, 2, 3, 4, 5, 6}, {1.0f, 1.0f, 1.0f});
  ASSERT_TRUE(run.Start());
  for (int32_t i = 0; i < run.s.config.Algorithm_Num; ++i) {
    EXPECT_EQ(run.s.plan.Thresholds[static_cast<size_t>(i)].Mirrored, (std::array<bool, 4>{}))
        << "type " << run.s.config.AlgorithmTable[static_cast<size_t>(i)].Type;
  }
}

// An RMS value is a magnitude: B < 0 turns the wave round, not its size. The
// engine compared it squared all along; the report printed it negative and
// never found it above a set point.
TEST(FallingConversionThresholds, AnRmsValueIsNoSignedValue_MendedNegativeRmsInTheReport) {
  for (float b : {1.0f, -1.0f}) {
    SCOPED_TRACE("B " + std::to_string(b));
    AlgorithmRun run(2, kFallingRate, kFallingRows);
    run.s.config.AnalogChannelTable[0].ChnCoeB = b;
    run.s.config.AnalogChannelTable[0].ChnName = "电流";
    run.Add(5, {0}, {0.8f});
    ASSERT_TRUE(run.Start());
    const auto signal = [&](int32_t ch, int64_t row) { return ch == 0 ? run.Sine(1.0, 50.0, 0.0, row) : 2048.0; };
    run.Feed(signal, 3);
    EXPECT_FALSE(run.firedRows.empty());
    std::vector<uint16_t> data(2 * 48);
    for (int32_t row = 0; row < 48; ++row) {
      for (int32_t ch = 0; ch < 2; ++ch)
        data[static_cast<size_t>(2 * row + ch)] = static_cast<uint16_t>(std::round(signal(ch, row)));
    }
    const AlgorithmReport report =
        EvaluateAlgorithmAt(run.s.config, run.s.torque, run.s.layout, DisplayRows{data.data(), 48, 2}, 0, 40);
    EXPECT_EQ(report.fired, 1) << report.text;
    EXPECT_EQ(report.text.find("有效值 = -"), std::string::npos) << report.text;
  }
}

// A rising straight line keeps its thresholds bit for bit: the formula the
// preparation always used, over many channels and set points.
TEST(FallingConversionThresholds, RisingVoltsLineThresholdsAreTheStraightLinesBitForBit) {
  uint64_t seed = 0x9E3779B97F4A7C15u;
  const auto next = [&] {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return static_cast<double>(seed >> 11) / static_cast<double>(1ull << 53);
  };
  constexpr int32_t kTypes[] = {1, 2, 3, 4, 9, 17};
  for (int n = 0; n < 400; ++n) {
    AlgorithmRun run(8, kFallingRate, kFallingRows);
    LiveConfig& c = run.s.config;
    c.VZero = n % 2 ? 2048.0f : 32768.0f;
    c.ADMax = n % 2 ? 4095.0f : 65535.0f;
    for (int ch = 0; ch < 8; ++ch) {
      AnalogChannel& a = c.AnalogChannelTable[static_cast<size_t>(ch)];
      a.ChnIDDC = ch % 2 ? kChannelAC : kChannelDC;
      a.ChnCoeA = static_cast<float>((next() - 0.5) * 200.0);
      a.ChnCoeB = static_cast<float>(std::pow(10.0, next() * 6.0 - 3.0));
    }
    for (int32_t type : kTypes) {
      const auto setPoint = [&](int ch) {
        const AnalogChannel& a = c.AnalogChannelTable[static_cast<size_t>(ch)];
        return static_cast<float>(a.ChnCoeA + (next() - 0.5) * 14.0 * a.ChnCoeB);  // beyond full scale now and then
      };
      const int ch = static_cast<int>(next() * 8.0);
      if (type == 17) {
        run.Add(17, {0, 1, 2, ch, 4, 5, 6}, {1.0f, setPoint(ch), 1.0f});
      } else {
        run.Add(type, {ch}, {setPoint(ch)});
      }
    }
    ASSERT_TRUE(run.Start());
    const double span = double{c.ADMax} - double{c.VZero};
    const auto oldCode = [&](double v, int ch) {
      const AnalogChannel& a = c.AnalogChannelTable[static_cast<size_t>(ch)];
      return std::clamp<int64_t>(TruncToInt64(c.VZero + (v - a.ChnCoeA) * span / (a.ChnCoeB * 5.0)), 0, 65535);
    };
    for (int32_t i = 0; i < c.Algorithm_Num; ++i) {
      const AlgorithmConfig& a = c.AlgorithmTable[static_cast<size_t>(i)];
      SCOPED_TRACE("case " + std::to_string(n) + ", type " + std::to_string(a.Type));
      const PreparedThresholds& t = run.s.plan.Thresholds[static_cast<size_t>(i)];
      if (a.Type == 1 || a.Type == 2) {
        EXPECT_EQ(run.s.triggers.ThresholdCode[static_cast<size_t>(i)], oldCode(a.SetPoint[0], a.Channel[0]));
        EXPECT_FALSE(run.s.triggers.ThresholdMirrored[static_cast<size_t>(i)]);
      } else if (a.Type == 17) {
        EXPECT_EQ(t.T[1], oldCode(a.SetPoint[1], a.Channel[3]));
        EXPECT_FALSE(t.Mirrored[1] || t.Mirrored[2]);
      } else {
        EXPECT_EQ(t.T[0], oldCode(a.SetPoint[0], a.Channel[0]));
        EXPECT_FALSE(t.Mirrored[0]);
      }
    }
  }
}

}  // namespace
