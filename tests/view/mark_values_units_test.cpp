#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "MarkDataForTest.h"
#include "units/EngineeringUnits.h"
#include "view/MarkValues.h"

namespace quelvar::test {
namespace {

// Five channels of 200 rows, 20 rows a cycle, 400 codes a volt: two straight
// lines in volts (DC and AC), a torque sensor on a 21-point table, a K
// thermocouple compensated by the program (at 20 degC) and a room
// temperature.
constexpr int32_t kStraightDC = 0;
constexpr int32_t kStraightAC = 1;
constexpr int32_t kTorque = 2;
constexpr int32_t kThermocouple = 3;
constexpr int32_t kRoom = 4;  // the room temperature (raw code = degC), when asked for

double Cycle(int64_t row) { return 2.0 * std::numbers::pi * static_cast<double>(row) / 20.0; }

// The torque table, N.m at the whole volts -10 .. 10: no straight line.
double TableTorque(int32_t volts) { return 14.0 * volts + 2.5 * volts * std::abs(volts); }

// The torque channel's volts at `row` are whole, so its codes lie on the
// table's points (2048 + 400 x volts) and its torque is the table's own.
int32_t TorqueVolts(int64_t row) { return static_cast<int32_t>(std::lround(4.0 * std::sin(Cycle(row) + 0.3))) + 1; }
double TorqueAt(int64_t row) { return TableTorque(TorqueVolts(row)); }

int32_t ThermocoupleCode(int64_t row) {
  return 2048 + 44 + static_cast<int32_t>(std::lround(10.0 * std::sin(Cycle(row))));
}
int32_t RoomAt(int64_t row) { return 20 + static_cast<int32_t>(row % 17); }

// The K thermocouple's emf in mV every 10 degC from 0 degC.
const std::vector<double> kKEmf = {0, 0.4, 0.8, 1.2, 1.61, 2.02, 2.43, 2.85, 3.26, 3.68};
double KTemp(double emf) {
  for (size_t i = 1; i < kKEmf.size(); ++i)
    if (emf <= kKEmf[i]) return 10.0 * (i - 1) + 10.0 * (emf - kKEmf[i - 1]) / (kKEmf[i] - kKEmf[i - 1]);
  return NAN;
}
double KEmf(double temp) {
  const size_t i = static_cast<size_t>(temp / 10.0);
  return kKEmf[i] + (temp - 10.0 * i) / 10.0 * (kKEmf[i + 1] - kKEmf[i]);
}
// Signal volts x B (0.01) in mV, plus the cold junction's emf.
double ThermocoupleAt(int64_t row, double coldJunction) {
  return KTemp((ThermocoupleCode(row) - 2048) / 400.0 * 0.01 * 1000.0 + KEmf(coldJunction));
}

uint16_t EveryShapeCode(int32_t row, int32_t word) {
  switch (word) {
    case kStraightDC:
    case kStraightAC:
      return Round(2048.0 + 300.0 + 600.0 * std::sin(Cycle(row) + word) + 100.0 * std::sin(3.0 * Cycle(row)));
    case kTorque:
      return static_cast<uint16_t>(2048 + 400 * TorqueVolts(row));
    case kThermocouple:
      return static_cast<uint16_t>(ThermocoupleCode(row));
    default:
      return static_cast<uint16_t>(RoomAt(row));
  }
}

struct EveryShape : MarkData {
  // With `roomChannel` the cold junction takes channel 4's temperature.
  explicit EveryShape(bool roomChannel = false);
};

EveryShape::EveryShape(bool roomChannel) : MarkData({1, 1, 1, 1, 1}, 200, 0, EveryShapeCode) {
  MarkData& d = *this;
  d.config.ADMax = 4048.0f;
  AnalogChannel* c = d.config.AnalogChannelTable.data();
  c[kStraightDC].ChnCoeA = 0.5f;
  c[kStraightDC].ChnCoeB = 2.0f;
  c[kStraightAC].ChnIDDC = kChannelAC;
  c[kStraightAC].ChnCoeB = 10.0f;
  c[kStraightAC].ChnUnits = "A";
  c[kStraightAC].ChnDigiPoint = 3;
  c[kTorque].ChnIDDC = kChannelTorque1;
  c[kTorque].ChnUnits = "N·m";
  c[kTorque].ChnDigiPoint = 2;
  c[kThermocouple].ChnIDDC = kChannelKType;
  c[kThermocouple].ChnCoeB = 0.01f;
  c[kThermocouple].ChnUnits = "℃";
  c[kThermocouple].ChnDigiPoint = 1;
  c[kRoom].ChnIDDC = kChannelRawCode;
  if (roomChannel) d.config.EnvTemp = -100.0f - kRoom;
  d.config.ColdJunctionTemp = 20.0f;
  for (int32_t v = -10; v <= 10; ++v) d.torque.TorqueTableT1[static_cast<size_t>(v + 10)] = TableTorque(v);
  // Mark kinds' parameters; the marks frame points 30 .. 69.
  d.view.XPosition = 0;
  d.view.Mark1X = 31;
  d.view.Mark2X = 70;
  d.view.MarkHarmonics1 = 1;
  d.view.MarkHarmonics2 = 3;
  d.view.MarkRatioN2 = 5;
  d.view.MarkRatioRN2 = 5;
  d.view.MarkPeriodN2 = 5;
  d.view.MarkInc1 = 2;
  d.view.MarkInc2 = 1;
  d.view.MarkAnalSpeedThresholdV = 2400;
  d.view.MarkAnalSpeedNumP1 = 2;
  d.view.MarkAnalSpeedNumP2 = 3;
  d.view.MarkAnalSpeedScale = 60.0f;
}

// The number of a value text that ends in `suffix`; NaN when it does not.
double NumberBefore(const std::string& text, const std::string& suffix) {
  if (text.size() <= suffix.size() || text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0) return NAN;
  size_t used = 0;
  const std::string number = text.substr(0, text.size() - suffix.size());
  const double value = std::stod(number, &used);
  return used == number.size() ? value : NAN;
}

// What a mark at row 117 (its cycle the rows 98 .. 117) and the marks' span
// (rows 30 .. 69) make of a channel whose value at each row is `at`(row),
// computed here straight from the rows' values.
struct Expected {
  int32_t kind;
  int32_t mark;
  std::string suffix;
  double value;
  double tolerance;
};

template <typename At>
std::vector<Expected> ExpectedAtRow117(const At& at, const std::string& units, int32_t decimals) {
  constexpr int64_t kMark = 117;
  constexpr int64_t kCycle = 20;
  double sum = 0.0, squares = 0.0;
  for (int64_t r = kMark - kCycle + 1; r <= kMark; ++r) {
    sum += at(r);
    squares += at(r) * at(r);
  }
  const auto harmonic = [&](int32_t order) {
    double c = 0.0, s = 0.0;
    for (int64_t r = kMark - kCycle + 1; r <= kMark; ++r) {
      c += std::cos(Cycle(r) * order) * at(r);
      s += std::sin(Cycle(r) * order) * at(r);
    }
    return std::sqrt((c * c + s * s) / 2.0) * 2.0 / kCycle;
  };
  const double rate = (at(kMark) - at(kMark - 5)) * 1000.0 / 5.0;
  const double relative = rate / at(kMark - 5) * 100.0;
  double between = 0.0;
  for (int64_t r = 30; r <= 69; ++r) between += at(r);
  // Fixed decimals, of at most 7 significant digits.
  const auto fixed = [](double v, int32_t places) {
    const double digits = std::pow(10.0, std::floor(std::log10(std::abs(v) + 1e-300)) - 6.0);
    return 0.5 * std::max(std::pow(10.0, -places), digits) + 1e-9;
  };
  // Three significant digits.
  const auto sci = [](double v) { return std::abs(v) * 0.006; };
  return {
      {kMarkMean, 1, units, sum / kCycle, fixed(sum / kCycle, 4)},
      {kMarkRms, 1, units, std::sqrt(squares / kCycle), fixed(std::sqrt(squares / kCycle), 4)},
      {kMarkHarmonic, 1, units, harmonic(1), fixed(harmonic(1), 4)},
      {kMarkHarmonic, 2, units, harmonic(3), fixed(harmonic(3), 4)},
      {kMarkRate, 1, units + "/s", rate, sci(rate)},
      {kMarkRelativeRate, 1, " %/s", relative, sci(relative)},
      {kMarkPeriod, 1, "s", rate, sci(rate)},
      {kMarkIncrement, 1, units, at(kMark) - at(kMark - 40), fixed(at(kMark) - at(kMark - 40), decimals)},
      {kMarkIncrement, 2, units, at(kMark) - at(kMark - 20), fixed(at(kMark) - at(kMark - 20), decimals)},
      {kMarkSumBetween, 1, units, between, fixed(between, decimals)},
      {kMarkMeanBetween, 2, units, between / 40.0, fixed(between / 40.0, decimals)},
  };
}

void ExpectValues(MarkData& d, int32_t channel, const std::vector<Expected>& expected, const char* what) {
  for (const Expected& e : expected) {
    const std::string text = d.Value(117, channel, e.kind, e.mark);
    EXPECT_NEAR(NumberBefore(text, e.suffix), e.value, e.tolerance)
        << what << " kind " << e.kind << " mark " << e.mark << ": " << text;
  }
}

// Regression: the kinds that average or difference took lin() of the codes
// whatever the channel type, so a 21-point torque channel's RMS read
// "0.1769N·m" for 167 N·m and a thermocouple's a few thousandths of a degree.
TEST(CurvedChannelMarkValues, RmsAndTheOtherAveragesOfACurvedChannelAreInItsUnit) {
  EveryShape d;
  ExpectValues(d, kTorque, ExpectedAtRow117(TorqueAt, "N·m", 2), "torque");
  ExpectValues(d, kThermocouple, ExpectedAtRow117([](int64_t r) { return ThermocoupleAt(r, 20.0); }, "℃", 1),
               "thermocouple");
  // A straight line in the code (a raw-code channel) is averaged in its own
  // value A + B x code too, not in volts x B, and its increment is the
  // change of that value.
  EveryShape raw;
  AnalogChannel& line = raw.config.AnalogChannelTable[kTorque];
  line.ChnIDDC = kChannelRawCode;
  line.ChnCoeA = 1.0f;
  line.ChnCoeB = 0.5f;
  ExpectValues(raw, kTorque,
               ExpectedAtRow117([](int64_t r) { return 1.0 + 0.5 * (2048 + 400 * TorqueVolts(r)); }, "N·m", 2),
               "raw code");
  // The RMS of a torque that lies between -63 and 135 N.m, far from lin()'s
  // few tenths.
  EXPECT_GT(NumberBefore(d.Value(117, kTorque, kMarkRms), "N·m"), 60.0);
  EXPECT_GT(NumberBefore(d.Value(117, kThermocouple, kMarkRms), "℃"), 40.0);
}

TEST(CurvedChannelMarkValues, ThermocouplePointsAreCompensatedAtTheirOwnInstantAndTheMarksIsKept) {
  // The room temperature (channel 4, 20 .. 36 degC) changes from row to row.
  EveryShape d(true);
  ExpectValues(d, kThermocouple, ExpectedAtRow117([](int64_t r) { return ThermocoupleAt(r, RoomAt(r)); }, "℃", 1),
               "thermocouple");
  d.Value(117, kThermocouple, kMarkSumBetween);
  EXPECT_FLOAT_EQ(d.config.ColdJunctionTemp, static_cast<float>(RoomAt(117)));
}

TEST(CurvedChannelMarkValues, KindsThatDoNotPrintTheUnitReadTheCodesWhateverTheType) {
  // Phase, frequency, code and speed of the torque channel are those of a
  // straight-line channel with the same codes.
  EveryShape d;
  EveryShape same;
  AnalogChannel& line = same.config.AnalogChannelTable[kTorque];
  line.ChnIDDC = kChannelDC;
  for (int32_t kind : {kMarkPhase, kMarkFrequency1, kMarkFrequency2, kMarkFrequency4, kMarkHexCode, kMarkSpeed})
    EXPECT_EQ(d.Value(117, kTorque, kind), same.Value(117, kTorque, kind)) << "kind " << kind;
}

// The straight lines in volts keep every text they had: the values below were
// written by the mark values before curved channels were averaged in their
// units. (Their increment, which read "-9.7400V" for no change, is the change
// of the value now: see IncrementIsTheChangeOfTheValue.)
TEST(CurvedChannelMarkValues, StraightLineChannelsKeepTheirTextsByteForByte) {
  EveryShape d;
  struct Case {
    int32_t channel;
    int32_t kind;
    int32_t mark;
    int64_t point;
    const char* text;
  } cases[] = {
      {kStraightDC, kMarkMean, 1, 117, "2.0000V"},
      {kStraightDC, kMarkMean, 1, 7, "2.0000V"},
      {kStraightDC, kMarkRms, 1, 117, "2.9367V"},
      {kStraightDC, kMarkRms, 1, 7, "2.9367V"},
      {kStraightDC, kMarkHarmonic, 1, 117, "2.1212V"},
      {kStraightDC, kMarkHarmonic, 1, 7, "2.1212V"},
      {kStraightDC, kMarkRate, 1, 117, "-6.80E+1V/s"},
      {kStraightDC, kMarkRelativeRate, 1, 117, "2.83E+4 %/s"},
      {kStraightDC, kMarkPeriod, 1, 117, "-6.80E+1s"},
      {kStraightDC, kMarkSumBetween, 1, 117, "80.0000V"},
      {kStraightDC, kMarkMeanBetween, 1, 117, "2.0000V"},
      {kStraightDC, kMarkHarmonic, 2, 117, "0.3532V"},
      {kStraightDC, kMarkHarmonic, 2, 7, "0.3532V"},
      {kStraightAC, kMarkMean, 1, 117, "7.5000A"},
      {kStraightAC, kMarkMean, 1, 7, "7.5000A"},
      {kStraightAC, kMarkRms, 1, 117, "13.1103A"},
      {kStraightAC, kMarkRms, 1, 7, "13.1103A"},
      {kStraightAC, kMarkHarmonic, 1, 117, "10.6073A"},
      {kStraightAC, kMarkHarmonic, 1, 7, "10.6073A"},
      {kStraightAC, kMarkRate, 1, 117, "3.49E+3A/s"},
      {kStraightAC, kMarkRelativeRate, 1, 117, "-3.54E+4 %/s"},
      {kStraightAC, kMarkPeriod, 1, 117, "3.49E+3s"},
      {kStraightAC, kMarkSumBetween, 1, 117, "300.000A"},
      {kStraightAC, kMarkMeanBetween, 1, 117, "7.500A"},
      {kStraightAC, kMarkHarmonic, 2, 117, "1.7646A"},
      {kStraightAC, kMarkHarmonic, 2, 7, "1.7646A"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(d.Value(c.point, c.channel, c.kind, c.mark), c.text)
        << "channel " << c.channel << " kind " << c.kind << " mark " << c.mark << " at " << c.point;
}

}  // namespace
}  // namespace quelvar::test
