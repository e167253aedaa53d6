// Set points on a channel whose conversion is not the volts line A + B x V
// (torque tables, thermocouples, the resistance thermometer) are the values
// the user typed in the channel's own unit: the recorder fires just beyond
// them and not just short of them, the report at a point prints the value
// the engine compares in that unit, and a volts-line channel keeps its
// straight-line thresholds.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AlgorithmRunForTest.h"
#include "acquisition/AlgorithmPreparation.h"
#include "acquisition/AlgorithmReport.h"
#include "common/AlgorithmTypeTable.h"
#include "common/NumberFormat.h"
#include "units/EngineeringUnits.h"
#include "units/SensorCharacteristics.h"

namespace {

using namespace quelvar;
using quelvar::test::AlgorithmRun;

constexpr float kCurvedRate = 1200.0f;  // 24 rows a cycle at 50 Hz
constexpr int32_t kCurvedRows = 240;
constexpr int32_t kCurvedPeakCode = 3548;   // the sine's crest: VZero + 1500
constexpr int32_t kCurvedValleyCode = 548;  // its trough
constexpr int32_t kPeakRow = 6;             // a crest row of sin(pi r / 12)

// A calibrated torque sensor: increasing and bent, so no straight line
// through the set point gives its code.
void BendTorque1(TorqueTables& t) {
  for (int i = 0; i < kTorqueCurvePoints; ++i) {
    const double v = i - 10.0;
    t.TorqueVTableT1[static_cast<size_t>(i)] = v;
    t.TorqueTableT1[static_cast<size_t>(i)] = 30.0 * v + 2.0 * v * std::abs(v);
  }
}

struct CurvedChannelCase {
  const char* what;
  int32_t type;
  float a, b;
  float coldJunction;
  const char* name;
  const char* units;
};

const CurvedChannelCase kCurvedChannels[] = {
    {"torque, 21-point table", kChannelTorque1, 0.0f, 1.0f, 20.0f, "轴扭矩", "N·m"},
    // 3 mV of offset keep the trough inside the table (above -50 degC).
    {"K thermocouple, junction 20 degC", kChannelKType, 0.003f, 0.001f, 20.0f, "排气温度", "℃"},
    {"K thermocouple, junction 35 degC", kChannelKType, 0.003f, 0.001f, 35.0f, "排气温度", "℃"},
    {"platinum thermometer", kChannelPlatinum, 100.0f, 10.0f, 20.0f, "油温", "℃"},
    {"DC, volts line", kChannelDC, 0.0f, 1.0f, 20.0f, "直流", "V"},
};

// A run of one algorithm on channel 0, configured as the case says.
struct CurvedRun {
  AlgorithmRun run{2, kCurvedRate, kCurvedRows};

  explicit CurvedRun(const CurvedChannelCase& c) {
    LiveConfig& config = run.s.config;
    AnalogChannel& ch = config.AnalogChannelTable[0];
    ch.ChnIDDC = c.type;
    ch.ChnCoeA = c.a;
    ch.ChnCoeB = c.b;
    ch.ChnName = c.name;
    ch.ChnUnits = c.units;
    config.EnvTemp = c.coldJunction;
    config.ColdJunctionTemp = c.coldJunction;
    BendTorque1(run.s.torque);
  }
  double ValueOf(int32_t code) const {
    const LiveConfig& config = run.s.config;
    return RawToEngineering(config, run.s.torque, config.AnalogChannelTable[0], static_cast<float>(code));
  }
  // One and a half codes' worth of value beyond `code`, upwards or downwards:
  // the straight line's thresholds are truncated codes, so that is as close
  // as the volts line can tell; a curve's threshold is exact.
  double Beyond(int32_t code, int direction) const {
    return ValueOf(code) + 1.5 * (ValueOf(code + direction) - ValueOf(code));
  }
};

struct CurvedAlgorithmCase {
  int32_t type;
  bool sine;      // a sine with crest and trough; else a level at the crest code
  bool crest;     // the set point is taken at the crest (else at the trough)
  int direction;  // +1: the algorithm fires above its set point, -1 below
};

const CurvedAlgorithmCase kCurvedAlgorithms[] = {
    {1, true, true, +1},   // peak above
    {2, true, false, -1},  // valley below
    {3, false, true, +1},  // DC too large
    {4, false, true, -1},  // DC too small
    {9, false, true, +1},  // rotor over-current: a DC mean too
};

double SignalCode(const CurvedAlgorithmCase& a, int64_t row) {
  if (!a.sine) return kCurvedPeakCode;
  return 2048.0 + 1500.0 * std::sin(quelvar::test::kPi * static_cast<double>(row) / 12.0);
}

// Whether the algorithm makes a record on three blocks of the signal.
bool Fires(const CurvedChannelCase& c, const CurvedAlgorithmCase& a, double setPoint,
           std::vector<std::string>* log = nullptr) {
  CurvedRun r(c);
  r.run.Add(a.type, {0}, {static_cast<float>(setPoint)});
  if (!r.run.Start()) {
    ADD_FAILURE() << "start refused";
    return false;
  }
  r.run.Feed([&](int32_t ch, int64_t row) { return ch == 0 ? SignalCode(a, row) : 2048.0; }, 3);
  if (log != nullptr) *log = r.run.log;
  return !r.run.firedRows.empty();
}

TEST(CurvedChannelThresholds, ASetPointJustShortOfTheExtremeInTheChannelsUnitFiresOneJustBeyondDoesNot) {
  for (const CurvedChannelCase& c : kCurvedChannels) {
    for (const CurvedAlgorithmCase& a : kCurvedAlgorithms) {
      SCOPED_TRACE(std::string(c.what) + ", type " + std::to_string(a.type));
      const CurvedRun probe(c);
      const int32_t code = a.crest ? kCurvedPeakCode : kCurvedValleyCode;
      // The extreme lies beyond the set point the way the algorithm looks.
      const double reached = probe.Beyond(code, -a.direction);
      const double missed = probe.Beyond(code, a.direction);
      EXPECT_TRUE(Fires(c, a, reached)) << "set point " << reached << " short of " << probe.ValueOf(code);
      EXPECT_FALSE(Fires(c, a, missed)) << "set point " << missed << " beyond " << probe.ValueOf(code);
    }
  }
}

// The fault: a torque set point read on the volts line is a voltage. 120
// N.m lies beyond the whole 5 V range there and never fired; 4 N.m is 4 V
// there, above the crest's 3.66 V, and did not fire either, though the crest
// reads 137 N.m.
TEST(CurvedChannelThresholds, ATorqueSetPointIsNotTakenAsVolts_MendedVoltsLineOnCurvedChannels) {
  const CurvedChannelCase& torque = kCurvedChannels[0];
  const CurvedAlgorithmCase& peak = kCurvedAlgorithms[0];
  EXPECT_TRUE(Fires(torque, peak, 120.0));
  EXPECT_TRUE(Fires(torque, peak, 4.0));
}

TEST(CurvedChannelThresholds, AVoltsLineChannelKeepsTheStraightLinesThresholds) {
  CurvedRun r(kCurvedChannels[4]);
  r.run.Add(1, {0}, {2.5f});
  r.run.Add(3, {0}, {-1.25f});
  r.run.Add(17, {0, 0, 0, 0, 0, 0, 0}, {60.0f, 0.3f, 1.0f});
  ASSERT_TRUE(r.run.Start());
  const LiveConfig& c = r.run.s.config;
  const auto dc = [&](double v) {
    return static_cast<int64_t>(c.VZero + (v - 0.0) * (double{c.ADMax} - c.VZero) / (1.0 * 5.0));
  };
  EXPECT_EQ(r.run.s.triggers.ThresholdCode[0], dc(2.5f));
  EXPECT_EQ(r.run.s.plan.Thresholds[1].T[0], dc(-1.25f));
  EXPECT_EQ(r.run.s.plan.Thresholds[2].T[1], dc(0.3f));
  EXPECT_FALSE(r.run.s.triggers.ThresholdsFollowColdJunction);
}

// The excitation voltage of the loss-of-excitation type is a mean of
// samples too: on a curved channel its threshold is on the curve.
TEST(CurvedChannelThresholds, TheExcitationVoltageOfLossOfExcitationIsFoundOnTheCurve) {
  AlgorithmRun run(8, kCurvedRate, kCurvedRows);
  AnalogChannel& ch = run.s.config.AnalogChannelTable[3];
  ch.ChnIDDC = kChannelPlatinum;
  ch.ChnCoeA = 100.0f;
  ch.ChnCoeB = 10.0f;
  run.Add(17, {0, 1, 2, 3, 4, 5, 6}, {60.0f, 50.0f, 1.0f});
  ASSERT_TRUE(run.Start());
  const LiveConfig& c = run.s.config;
  const int64_t t1 = run.s.plan.Thresholds[0].T[1];
  // Codes below the threshold read below 50 degC, the threshold itself not.
  EXPECT_LT(RawToEngineering(c, run.s.torque, ch, static_cast<float>(t1 - 1)), 50.0);
  EXPECT_GE(RawToEngineering(c, run.s.torque, ch, static_cast<float>(t1)), 50.0);
}

// EnvTemp names a room-temperature channel: the thermocouple's threshold
// follows the junction block by block, as its readings do.
TEST(CurvedChannelThresholds, AThermocoupleThresholdFollowsTheRoomTemperatureChannel) {
  CurvedRun r(kCurvedChannels[1]);
  LiveConfig& config = r.run.s.config;
  AnalogChannel& room = config.AnalogChannelTable[1];
  room.ChnIDDC = kChannelDC;
  room.ChnCoeA = 0.0f;
  room.ChnCoeB = 10.0f;  // 10 degC a volt
  config.EnvTemp = -101.0f;
  config.ColdJunctionTemp = config.EnvTemp;  // as applying the configuration leaves it
  const double codesPerVolt = (double{config.ADMax} - config.VZero) / 5.0;
  const auto roomCode = [&](double degC) { return std::round(config.VZero + degC / 10.0 * codesPerVolt); };
  const auto reading = [&](double junction) {
    const AnalogChannel& tc = config.AnalogChannelTable[0];
    return KTypeVoltsToTemp(tc.ChnCoeA + tc.ChnCoeB * VoltsOfRaw(kCurvedPeakCode, config.VZero, config.ADMax) +
                            KTypeTempToVolts(junction));
  };
  const double cool = reading(RawToEngineering(config, r.run.s.torque, room, roomCode(20.0)));
  const double warm = reading(RawToEngineering(config, r.run.s.torque, room, roomCode(35.0)));
  ASSERT_GT(warm - cool, 10.0);
  r.run.Add(3, {0}, {static_cast<float>((cool + warm) / 2.0)});
  ASSERT_TRUE(r.run.Start());

  double junction = 20.0;
  const auto signal = [&](int32_t ch, int64_t) { return ch == 0 ? double{kCurvedPeakCode} : roomCode(junction); };
  r.run.Feed(signal, 3);
  EXPECT_TRUE(r.run.firedRows.empty()) << "fired at a 20 degC junction";
  EXPECT_NEAR(config.ColdJunctionTemp, 20.0, 0.05);
  junction = 35.0;
  r.run.Feed(signal, 1);
  EXPECT_EQ(r.run.firedRows.size(), 1u) << "did not fire once the junction warmed";
  EXPECT_NEAR(config.ColdJunctionTemp, 35.0, 0.05);
}

// Display rows of two channels: channel 0 at `code` in every row, channel 1
// at VZero.
std::vector<uint16_t> RowsAt(int32_t code, int32_t rows = 8) {
  std::vector<uint16_t> data(static_cast<size_t>(2 * rows), 2048);
  for (int32_t r = 0; r < rows; ++r) data[static_cast<size_t>(2 * r)] = static_cast<uint16_t>(code);
  return data;
}

TEST(CurvedChannelThresholds, TheReportAtAPointPrintsTheComparedValueInTheChannelsUnit_MendedVoltsLineValue) {
  for (const CurvedChannelCase& c : kCurvedChannels) {
    for (int32_t type : {1, 3}) {
      SCOPED_TRACE(std::string(c.what) + ", type " + std::to_string(type));
      CurvedRun r(c);
      const double value = r.ValueOf(kCurvedPeakCode);
      const double reached = r.Beyond(kCurvedPeakCode, -1);
      r.run.Add(type, {0}, {static_cast<float>(reached)});
      r.run.Add(type, {0}, {static_cast<float>(r.Beyond(kCurvedPeakCode, +1))});
      ASSERT_TRUE(r.run.Start());
      const std::vector<uint16_t> data = RowsAt(kCurvedPeakCode);
      const DisplayRows rows{data.data(), 8, 2};
      const std::string label = type == 1 ? " 瞬时值 = " : " 直流值 = ";
      const std::string line = std::string(c.name) + label + FormatScientific(value, 5, 1) + c.units;
      const AlgorithmReport fires = EvaluateAlgorithmAt(r.run.s.config, r.run.s.torque, r.run.s.layout, rows, 0, 5);
      EXPECT_NE(fires.text.find(line), std::string::npos) << fires.text;
      EXPECT_NE(fires.text.find("满足条件(>)"), std::string::npos) << fires.text;
      EXPECT_EQ(fires.fired, 1);
      const AlgorithmReport missed = EvaluateAlgorithmAt(r.run.s.config, r.run.s.torque, r.run.s.layout, rows, 1, 5);
      EXPECT_NE(missed.text.find(line), std::string::npos) << missed.text;
      EXPECT_NE(missed.text.find("不满足条件"), std::string::npos) << missed.text;
      EXPECT_EQ(missed.fired, 0);
      // The trigger-point list judges alike.
      EXPECT_EQ(TriggeredAlgorithmList(r.run.s.config, r.run.s.torque, r.run.s.layout, rows, 5),
                "\n\r触发算法列表：\n\r 0号: " + std::string(AlgorithmTypeTable[static_cast<size_t>(type)].Name));
    }
  }
}

// Cycle quantities stay on the coefficients' straight line: on a curved
// channel they are printed without a unit they are not in.
TEST(CurvedChannelThresholds, ACycleQuantityOfACurvedChannelCarriesNoSensorUnit) {
  for (const CurvedChannelCase& c : {kCurvedChannels[0], kCurvedChannels[4]}) {
    SCOPED_TRACE(c.what);
    CurvedRun r(c);
    r.run.Add(5, {0}, {1.0f});
    ASSERT_TRUE(r.run.Start());
    std::vector<uint16_t> data(2 * 48, 2048);
    for (int32_t row = 0; row < 48; ++row)
      data[static_cast<size_t>(2 * row)] = static_cast<uint16_t>(SignalCode({1, true, true, 1}, row));
    const DisplayRows rows{data.data(), 48, 2};
    const std::string text = EvaluateAlgorithmAt(r.run.s.config, r.run.s.torque, r.run.s.layout, rows, 0, 40).text;
    const size_t at = text.find(" 有效值 = ");
    ASSERT_NE(at, std::string::npos) << text;
    const std::string line = text.substr(at, text.find("\n\r", at) - at);
    const bool volts = ConvertsOnVoltsLine(c.type);
    EXPECT_EQ(line.find(c.units) != std::string::npos, volts) << line;
  }
}

// A torque-power channel is the product of two others: no code of its own
// stands for a set point. The start says so, nothing fires, and the report
// does not pretend to compare.
TEST(CurvedChannelThresholds, ATorquePowerInputNeverFiresAndIsSaid) {
  CurvedChannelCase power = kCurvedChannels[4];
  power.type = kChannelTorquePower;
  power.a = 1.0f;  // the product of channel 1 ...
  power.b = 1.0f;  // ... with itself
  std::vector<std::string> log;
  EXPECT_FALSE(Fires(power, kCurvedAlgorithms[0], -1e9, &log));
  bool said = false;
  for (const std::string& line : log) said = said || line.find("扭矩功率通道") != std::string::npos;
  EXPECT_TRUE(said);
  CurvedRun r(power);
  r.run.Add(1, {0}, {0.0f});
  ASSERT_TRUE(r.run.Start());
  const std::vector<uint16_t> data = RowsAt(kCurvedPeakCode);
  const AlgorithmReport report =
      EvaluateAlgorithmAt(r.run.s.config, r.run.s.torque, r.run.s.layout, DisplayRows{data.data(), 8, 2}, 0, 5);
  EXPECT_EQ(report.text, "算法类型: 峰值超过\n\r不能计算");
}

}  // namespace
