// Where a channel's conversion crosses a value, in codes: every code on one
// side reads more than the value, every code on the other less, for each
// kind of conversion a set point can be typed against, rising or falling
// (a coefficient B below zero: a sensor mounted the other way).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "units/CodeThresholds.h"
#include "units/EngineeringUnits.h"

namespace {

using namespace quelvar;

// A 12-bit card with 0 V at half scale; codes above ADMax still convert.
LiveConfig CardConfig(float coldJunction) {
  LiveConfig config;
  config.VZero = 2048.0f;
  config.ADMax = 4095.0f;
  config.ChannelRate = 1000.0f;
  config.ColdJunctionTemp = coldJunction;
  return config;
}

// A calibrated torque curve: increasing, bent (not a straight line).
TorqueTables BentTorque() {
  TorqueTables t;
  for (int i = 0; i < kTorqueCurvePoints; ++i) {
    const double v = i - 10.0;
    t.TorqueVTableT1[static_cast<size_t>(i)] = v;
    t.TorqueTableT1[static_cast<size_t>(i)] = 30.0 * v + 2.0 * v * std::abs(v);
  }
  return t;
}

struct Case {
  const char* what;
  int32_t type;
  float a, b;
  float coldJunction;
  bool rising;
};

class CodeThresholdsTest : public ::testing::TestWithParam<Case> {};

// Every code is checked against the split for values across the channel's
// range: inside it, at a code's own value, and beyond both ends.
TEST_P(CodeThresholdsTest, EveryCodeReadsOnTheSideOfTheSplitItLiesOn) {
  const Case c = GetParam();
  const LiveConfig config = CardConfig(c.coldJunction);
  const TorqueTables torque = BentTorque();
  AnalogChannel channel;
  channel.ChnIDDC = c.type;
  channel.ChnCoeA = c.a;
  channel.ChnCoeB = c.b;
  std::vector<double> at(65536);
  for (int32_t x = 0; x < 65536; ++x) at[static_cast<size_t>(x)] = RawToEngineering(config, torque, channel, x);
  const double lo = std::min(at.front(), at.back()), hi = std::max(at.front(), at.back());
  const std::vector<double> values{lo - 1.0, lo, at[1000], (at[2047] + at[2048]) / 2.0, at[3000] + 1e-9, hi, hi + 1.0};
  for (double value : values) {
    SCOPED_TRACE(std::string(c.what) + " value " + std::to_string(value));
    const CodeCrossing split = CodesWhereValueCrosses(config, torque, channel, value);
    int wrong = 0;
    for (int32_t x = 0; x < 65536 && wrong < 3; ++x) {
      const double v = at[static_cast<size_t>(x)];
      const bool beyond = c.rising ? v > value : v < value;
      const bool shortOf = c.rising ? v < value : v > value;
      if (beyond != (x > split.UpTo) || shortOf != (x < split.From)) {
        ADD_FAILURE() << "code " << x << " reads " << v << ", split " << split.UpTo << "/" << split.From;
        ++wrong;
      }
    }
  }
}

// The code test of "above" and "below" a value hits exactly the codes whose
// values are above or below it, on either slope: on a falling conversion
// "above" is a test of codes below the crossing.
TEST_P(CodeThresholdsTest, TheCodeTestOfAboveAndBelowHitsTheCodesWhoseValueIsSo_MendedFallingConversions) {
  const Case c = GetParam();
  const LiveConfig config = CardConfig(c.coldJunction);
  const TorqueTables torque = BentTorque();
  AnalogChannel channel;
  channel.ChnIDDC = c.type;
  channel.ChnCoeA = c.a;
  channel.ChnCoeB = c.b;
  std::vector<double> at(65536);
  for (int32_t x = 0; x < 65536; ++x) at[static_cast<size_t>(x)] = RawToEngineering(config, torque, channel, x);
  const std::vector<double> values{at[0] - 1.0, at[1000], (at[2047] + at[2048]) / 2.0, at[3000], at[65535] + 1.0};
  for (double value : values) {
    const CodeCrossing split = CodesWhereValueCrosses(config, torque, channel, value);
    EXPECT_EQ(split.Rising, c.rising);
    for (bool valueAbove : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (valueAbove ? " above " : " below ") + std::to_string(value));
      const CodeTest test = CodesBeyondValue(split, valueAbove);
      int wrong = 0;
      for (int32_t x = 0; x < 65536 && wrong < 3; ++x) {
        const double v = at[static_cast<size_t>(x)];
        const bool wanted = valueAbove ? v > value : v < value;
        const bool hit = test.CodeAbove ? x > test.Code : x < test.Code;
        if (hit != wanted) {
          ADD_FAILURE() << "code " << x << " reads " << v << ", test " << (test.CodeAbove ? ">" : "<") << test.Code;
          ++wrong;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, CodeThresholdsTest,
    ::testing::Values(Case{"torque 1, bent curve", kChannelTorque1, 0.0f, 1.0f, 20.0f, true},
                      Case{"K thermocouple, cold junction 20", kChannelKType, 0.0f, 0.01f, 20.0f, true},
                      Case{"K thermocouple, cold junction 35", kChannelKType, 0.0f, 0.01f, 35.0f, true},
                      Case{"compensated J thermocouple", kChannelJTypeCompensated, 0.0f, 0.001f, 20.0f, true},
                      Case{"platinum thermometer", kChannelPlatinum, 100.0f, 10.0f, 20.0f, true},
                      Case{"raw code, falling", kChannelRawCode, 5.0f, -0.5f, 20.0f, false},
                      Case{"DC line", kChannelDC, 1.0f, 2.0f, 20.0f, true},
                      Case{"torque 1 mounted the other way", kChannelTorque1, 0.0f, -1.0f, 20.0f, false},
                      Case{"DC line, B -20", kChannelDC, 0.0f, -20.0f, 20.0f, false},
                      Case{"K thermocouple, falling", kChannelKType, 0.02f, -0.001f, 20.0f, false},
                      Case{"platinum thermometer, falling", kChannelPlatinum, 150.0f, -10.0f, 20.0f, false}),
    [](const ::testing::TestParamInfo<Case>& info) { return "Case" + std::to_string(info.index); });

TEST(CodeThresholds, TheColdJunctionMovesTheSplitOfAThermocouple) {
  const TorqueTables torque;
  AnalogChannel channel;
  channel.ChnIDDC = kChannelKType;
  channel.ChnCoeB = 0.01f;
  const CodeCrossing cool = CodesWhereValueCrosses(CardConfig(20.0f), torque, channel, 80.0);
  const CodeCrossing warm = CodesWhereValueCrosses(CardConfig(35.0f), torque, channel, 80.0);
  // A warmer junction adds to every reading: fewer volts reach 80 degC.
  EXPECT_LT(warm.UpTo, cool.UpTo);
  EXPECT_EQ(cool.From, cool.UpTo + 1);
}

TEST(CodeThresholds, ANaNValueIsCrossedByNoCode) {
  AnalogChannel channel;
  channel.ChnIDDC = kChannelPlatinum;
  channel.ChnCoeA = 100.0f;
  channel.ChnCoeB = 10.0f;
  const CodeCrossing split =
      CodesWhereValueCrosses(CardConfig(20.0f), TorqueTables{}, channel, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(split.UpTo, 65535);
  EXPECT_EQ(split.From, 0);
}

// A coefficient that is no number (from a damaged file) makes no value of
// any code: no code stands for any set point, above or below, on any
// conversion. The fault: it was searched as a falling conversion, so every
// code was "below" every value and a valley fired at every point.
TEST(CodeThresholds, AConversionWithoutFiniteValuesHitsNoCode_MendedEveryCodeBelow) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Coefficients {
    int32_t type;
    float a, b;
  };
  for (const Coefficients& k : {Coefficients{kChannelTorque1, 0.0f, nan}, Coefficients{kChannelTorque1, nan, 1.0f},
                                Coefficients{kChannelKType, 0.0f, nan}, Coefficients{kChannelPlatinum, nan, 10.0f},
                                Coefficients{kChannelDC, 0.0f, -inf}, Coefficients{kChannelRawCode, nan, 1.0f}}) {
    SCOPED_TRACE(std::to_string(k.type) + " " + std::to_string(k.a) + " " + std::to_string(k.b));
    AnalogChannel channel;
    channel.ChnIDDC = k.type;
    channel.ChnCoeA = k.a;
    channel.ChnCoeB = k.b;
    const CodeCrossing split = CodesWhereValueCrosses(CardConfig(20.0f), TorqueTables{}, channel, 10.0);
    const CodeTest above = CodesBeyondValue(split, true), below = CodesBeyondValue(split, false);
    EXPECT_TRUE(above.CodeAbove && above.Code == 65535);
    EXPECT_TRUE(!below.CodeAbove && below.Code == 0);
  }
}

}  // namespace
