/*
 * Checks that RawToEngineering and VoltsToEngineering turn a raw card code or a voltage into an
 * engineering value for each channel type. Every test starts from CardConfig, builds a channel
 * with ChannelOf and uses default TorqueTables. The table-driven tests share RawCase, whose raw
 * field is a code for RawToEngineering and a voltage for VoltsToEngineering.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "units/EngineeringUnits.h"

namespace {

using namespace quelvar;

// A 12-bit card whose 0 V lies at half scale.
LiveConfig CardConfig() {
  LiveConfig config;
  // The cases bear out volts = (raw - VZero) * 5 / (ADMax - VZero), so code 4096 reads 5 V and
  // 3072 reads 2.5 V.
  config.VZero = 2048.0f;
  config.ADMax = 4096.0f;
  config.ChannelRate = 1000.0f;
  // AmpGain 0 leaves counters undivided; the cases set it per row.
  config.AmpGain = 0;
  // Uncompensated K and J channels at 0 V read this junction temperature, 20 degC.
  config.ColdJunctionTemp = 20.0f;
  return config;
}

// Most cases fit A + B * converted value; for example, DC at code 3072 gives 1 + 2 * 2.5 V = 6.
AnalogChannel ChannelOf(int32_t type, float a, float b) {
  AnalogChannel channel;
  channel.ChnIDDC = type;
  channel.ChnCoeA = a;
  channel.ChnCoeB = b;
  return channel;
}

struct RawCase {
  const char* what;
  int32_t type;
  float a, b;
  uint16_t ampGain;
  float raw;
  // The raw-code case uses tolerance 0, so that conversion must be exact.
  double expected;
  double tolerance;
};

TEST(RawToEngineering, ConvertsEachChannelType) {
  const RawCase cases[] = {
      {"DC at VZero is 0 V", kChannelDC, 0, 1, 0, 2048, 0.0, 1e-12},
      {"DC at ADMax is 5 V", kChannelDC, 0, 1, 0, 4096, 5.0, 1e-12},
      {"DC scaled", kChannelDC, 1, 2, 0, 3072, 6.0, 1e-12},
      {"AC like DC", kChannelAC, -1, 10, 0, 1024, -26.0, 1e-12},
      {"raw code itself", kChannelRawCode, 0, 1, 0, 1234, 1234.0, 0},
      {"raw scaled", kChannelRawCode, 3, 0.5f, 0, 100, 53.0, 1e-12},
      {"counter without divisor", kChannelCounter, 2, 3, 0, 5, 17.0, 1e-12},
      {"counter with divisor", kChannelCounter, 0, 1, 10, 5, 500.0, 1e-9},
      {"counter with signed divisor", kChannelCounter, 1, 1, 0xFFF6, 5, -499.0, 1e-9},
      {"period", kChannelPeriod, 0, 1, 0, 500, 0.5, 1e-12},
      {"period scaled", kChannelPeriod, 1, 1000, 0, 500, 501.0, 1e-9},
      {"compensated K at 0 V", kChannelKTypeCompensated, 0, 1, 0, 2048, 0.0, 1e-9},
      {"K at 0 V reads the cold junction", kChannelKType, 0, 1, 0, 2048, 20.0, 1e-6},
      {"compensated K above the table", kChannelKTypeCompensated, 0.06f, 1, 0, 2048, 1370.0, 1e-9},
      {"compensated K below the table", kChannelKTypeCompensated, -0.002f, 1, 0, 2048, -50.0, 1e-9},
      {"K of 0.2 mV plus the junction", kChannelKType, 0.0002f, 1, 0, 2048, 25.0, 1e-4},
      {"compensated J", kChannelJTypeCompensated, 0, 0.001f, 0, 3072, 75.0, 1e-4},
      {"J at 0 V reads the cold junction", kChannelJType, 0, 1, 0, 2048, 20.0, 1e-4},
      {"Pt at 100 ohms", kChannelPlatinum, 100, 1, 0, 2048, 0.0, 1e-9},
      {"Pt at 138.51 ohms", kChannelPlatinum, 138.51f, 1, 0, 2048, 100.0, 1e-4},
      {"Pt below the table", kChannelPlatinum, 50, 1, 0, 2048, -110.0, 1e-9},
      {"Pt from volts", kChannelPlatinum, 100, 38.51f, 0, 4096, 249.0, 1e-9},
      {"torque 1 identity at 3 V", kChannelTorque1, 0, 1, 0, 3276.8f, 3.0, 1e-5},
      {"torque 2 scaled after the curve", kChannelTorque2, 1, 2, 0, 3276.8f, 7.0, 1e-5},
      {"torque 3 at 0 V", kChannelTorque3, 0.5f, 1, 0, 2048, 0.5, 1e-9},
      {"torque power's own word", kChannelTorquePower, 1, 2, 0, 7, 15.0, 1e-12},
      {"unknown type 14", 14, 1, 2, 0, 7, 15.0, 1e-12},
      {"unknown type -1", -1, 1, 2, 0, 7, 15.0, 1e-12},
  };
  // Default tables make every torque curve the identity, so torque 1 at 3276.8 reads 3 V. Torque 2
  // reads 1 + 2 * 3 = 7, so B scales after the curve.
  const TorqueTables torque;
  for (const RawCase& c : cases) {
    LiveConfig config = CardConfig();
    // Counters divide by AmpGain as a signed 16-bit word: 5 * 1000 / 10 = 500, and 0xFFF6 is -10,
    // giving 1 - 500 = -499.
    config.AmpGain = c.ampGain;
    EXPECT_NEAR(RawToEngineering(config, torque, ChannelOf(c.type, c.a, c.b), c.raw), c.expected, c.tolerance)
        << c.what;
  }
}

// The period rows are raw / ChannelRate: 500 / 1000 = 0.5 s, and scaled 1 + 1000 * 0.5 = 501.
TEST(RawToEngineering, TorqueBeyondTheCurveIsExtendedNotClamped) {
  LiveConfig config = CardConfig();
  config.VZero = 0.0f;
  // With VZero 0 and ADMax 5000 each code is 1 mV, so 12000 is 12 V, outside the curve's points.
  config.ADMax = 5000.0f;  // 1 mV a code
  const TorqueTables torque;
  EXPECT_NEAR(RawToEngineering(config, torque, ChannelOf(kChannelTorque1, 0, 1), 12000.0f), 12.0, 1e-9);
}

// A compensated K channel ignores the junction and stays at 0, while K and J read the 100 degC
// junction at 0 V.
TEST(RawToEngineering, ThermocouplesCompensateWithTheCurrentColdJunction) {
  LiveConfig config = CardConfig();
  const TorqueTables torque;
  config.ColdJunctionTemp = 100.0f;
  EXPECT_NEAR(RawToEngineering(config, torque, ChannelOf(kChannelKType, 0, 1), 2048), 100.0, 1e-5);
  EXPECT_NEAR(RawToEngineering(config, torque, ChannelOf(kChannelJType, 0, 1), 2048), 100.0, 1e-4);
  EXPECT_NEAR(RawToEngineering(config, torque, ChannelOf(kChannelKTypeCompensated, 0, 1), 2048), 0.0, 1e-9);
}

// Volts are first turned back into a code as (v + 5) / 10 * ADMax, which ignores VZero. So -5 V
// gives code 0 and counts 0, and 0 V gives 2048, hence 2048 * 1000 / 1024 = 2000 and 2048 / 1000 =
// 2.048 s.
TEST(VoltsToEngineering, ConvertsAVoltageByTheSameTable) {
  const RawCase cases[] = {
      {"DC", kChannelDC, 1, 2, 0, 2.5f, 6.0, 1e-12},
      {"raw type at 0 V is half of ADMax", kChannelRawCode, 0, 1, 0, 0, 2048.0, 1e-9},
      {"raw type at -5 V is 0", kChannelRawCode, 0, 1, 0, -5, 0.0, 1e-9},
      {"raw type at +5 V is ADMax", kChannelRawCode, 0, 1, 0, 5, 4096.0, 1e-9},
      {"counter from the code", kChannelCounter, 0, 1, 10, -5, 0.0, 1e-9},
      {"counter with divisor", kChannelCounter, 0, 1, 1024, 0, 2000.0, 1e-6},
      {"period from the code", kChannelPeriod, 0, 1, 0, 0, 2.048, 1e-9},
      {"unknown type from the code", 20, 1, 1, 0, 0, 2049.0, 1e-9},
      {"compensated K", kChannelKTypeCompensated, 0, 1, 0, 0.0008f, 20.0, 1e-4},
      {"Pt", kChannelPlatinum, 100, 1, 0, 38.51f, 100.0, 1e-4},
      {"torque extended", kChannelTorque1, 0, 1, 0, 12, 12.0, 1e-9},
  };
  const TorqueTables torque;
  for (const RawCase& c : cases) {
    LiveConfig config = CardConfig();
    config.AmpGain = c.ampGain;
    EXPECT_NEAR(VoltsToEngineering(config, torque, ChannelOf(c.type, c.a, c.b), c.raw), c.expected, c.tolerance)
        << c.what;
  }
}

TEST(VoltsToEngineering, CodeOfAVoltageIgnoresVZero) {
  LiveConfig config = CardConfig();
  config.VZero = 0.0f;
  config.ADMax = 4095.0f;
  // Half of ADMax 4095 is 2047.5, whatever VZero is.
  EXPECT_NEAR(VoltsToEngineering(config, TorqueTables{}, ChannelOf(kChannelRawCode, 0, 1), 0.0), 2047.5, 1e-9);
}

// Only when VZero is half of ADMax does the code rebuilt from VoltsOfRaw equal raw, so both paths
// must match for every type from -1 to 14.
TEST(VoltsToEngineering, AgreesWithRawToEngineeringWhenZeroIsHalfScale) {
  const TorqueTables torque;
  for (int32_t type = -1; type <= 14; ++type) {
    LiveConfig config = CardConfig();
    config.AmpGain = 7;
    // Platinum gets A = 120 ohms so its values stay inside the resistance table; AmpGain 7
    // exercises the counter divisor.
    const AnalogChannel channel = ChannelOf(type, type == kChannelPlatinum ? 120.0f : 0.001f, 1.5f);
    for (float raw : {0.0f, 1000.0f, 2048.0f, 2500.5f, 4096.0f}) {
      const double volts = VoltsOfRaw(raw, config.VZero, config.ADMax);
      EXPECT_NEAR(VoltsToEngineering(config, torque, channel, volts), RawToEngineering(config, torque, channel, raw),
                  1e-6)
          << "type " << type << " raw " << raw;
    }
  }
}

TEST(EngineeringUnits, ZeroDivisorsDropTheirTermInsteadOfDividingByZero) {
  const TorqueTables torque;
  LiveConfig config = CardConfig();
  config.VZero = 2048.0f;
  // With ADMax equal to VZero the volts term is dropped, leaving A = 1.
  config.ADMax = 2048.0f;
  EXPECT_DOUBLE_EQ(RawToEngineering(config, torque, ChannelOf(kChannelDC, 1, 2), 3000), 1.0);
  config = CardConfig();
  // A zero ChannelRate drops the period term, leaving A = 4 on both paths.
  config.ChannelRate = 0.0f;
  EXPECT_DOUBLE_EQ(RawToEngineering(config, torque, ChannelOf(kChannelPeriod, 4, 1), 500), 4.0);
  EXPECT_DOUBLE_EQ(VoltsToEngineering(config, torque, ChannelOf(kChannelPeriod, 4, 1), 1.0), 4.0);
}

TEST(EngineeringUnits, NaNPassesThroughWithoutHarm) {
  const TorqueTables torque;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  LiveConfig config = CardConfig();
  for (int32_t type = 0; type <= 13; ++type)
    EXPECT_TRUE(std::isnan(RawToEngineering(config, torque, ChannelOf(type, 0, 1), nan))) << type;
  // A NaN junction temperature must reach the K result.
  config.ColdJunctionTemp = nan;
  EXPECT_TRUE(std::isnan(RawToEngineering(config, torque, ChannelOf(kChannelKType, 0, 1), 2048)));
}

}  // namespace
