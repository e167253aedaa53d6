#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include "common/DialogNumbers.h"
#include "setup/AnalogSpeedSettings.h"

namespace {

using namespace quelvar;

constexpr float kVZero = 2048.0f;
constexpr float kADMax = 4095.0f;

TEST(AnalogSpeedSettings, TheEditsShowTheMarksOwnCountsAndTheSharedValues) {
  WaveViewState v;
  v.MarkAnalSpeedNumP1 = 2;
  v.MarkAnalSpeedNumP2 = 3;
  v.MarkAnalSpeedNumS1 = 4;
  v.MarkAnalSpeedNumS2 = 5;
  v.MarkAnalSpeedThresholdV = 3000;
  v.MarkAnalSpeedScale = 0.125f;
  const AnalogSpeedEdits one = AnalogSpeedEditsOf(v, 1);
  const AnalogSpeedEdits two = AnalogSpeedEditsOf(v, 2);
  EXPECT_EQ(one.NumP, "2");
  EXPECT_EQ(one.NumS, "4");
  EXPECT_EQ(two.NumP, "3");
  EXPECT_EQ(two.NumS, "5");
  EXPECT_EQ(one.ThresholdV, "3000");
  EXPECT_EQ(one.Scale, "0.125");  // two decimals would read back as 0.13
  EXPECT_EQ(one.Units, "r/min");
  v.MarkAnalSpeedScale = 60.0f;
  EXPECT_EQ(AnalogSpeedEditsOf(v, 1).Scale, "60.00");
}

// The stored values before each edit: mark 1's periods 3 and points 7, mark
// 2's periods 11, threshold 3000, scale 60, unit "r/min".
WaveViewState Before() {
  WaveViewState v;
  v.MarkAnalSpeedNumP1 = 3;
  v.MarkAnalSpeedNumS1 = 7;
  v.MarkAnalSpeedNumP2 = 11;
  v.MarkAnalSpeedThresholdV = 3000;
  v.MarkAnalSpeedScale = 60.0f;
  return v;
}

uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

void ExpectSameValues(const WaveViewState& a, const WaveViewState& b) {
  EXPECT_EQ(a.MarkAnalSpeedNumP1, b.MarkAnalSpeedNumP1);
  EXPECT_EQ(a.MarkAnalSpeedNumS1, b.MarkAnalSpeedNumS1);
  EXPECT_EQ(a.MarkAnalSpeedNumP2, b.MarkAnalSpeedNumP2);
  EXPECT_EQ(a.MarkAnalSpeedNumS2, b.MarkAnalSpeedNumS2);
  EXPECT_EQ(a.MarkAnalSpeedThresholdV, b.MarkAnalSpeedThresholdV);
  EXPECT_EQ(Bits(a.MarkAnalSpeedScale), Bits(b.MarkAnalSpeedScale));
  EXPECT_EQ(a.MarkSpeedUnit, b.MarkSpeedUnit);
}

TEST(AnalogSpeedSettings, TypedValuesAreReadWithTheirLimits) {
  // One edit typed at a time; what mark 1 keeps.
  const struct {
    std::string AnalogSpeedEdits::*edit;
    const char* typed;
    int32_t periods, points, threshold;
    float scale;
  } cases[] = {
      {&AnalogSpeedEdits::NumP, "0", 1, 7, 3000, 60.0f},
      {&AnalogSpeedEdits::NumP, " 6 ", 6, 7, 3000, 60.0f},
      {&AnalogSpeedEdits::NumS, "-2", 3, 1, 3000, 60.0f},
      {&AnalogSpeedEdits::ThresholdV, "100", 3, 7, 2048, 60.0f},  // below the zero code
      {&AnalogSpeedEdits::ThresholdV, "5000", 3, 7, 4095, 60.0f},
      {&AnalogSpeedEdits::ThresholdV, "3071", 3, 7, 3071, 60.0f},
      {&AnalogSpeedEdits::Scale, "2.5", 3, 7, 3000, 2.5f},
      {&AnalogSpeedEdits::Scale, "-1e3", 3, 7, 3000, -1000.0f},
      {&AnalogSpeedEdits::Scale, "0.004", 3, 7, 3000, 0.004f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    WaveViewState v = Before();
    const AnalogSpeedEdits shown = AnalogSpeedEditsOf(v, 1);
    AnalogSpeedEdits typed = shown;
    typed.*c.edit = c.typed;
    typed.Units = "rpm";
    EXPECT_EQ(ApplyAnalogSpeedEdits(shown, typed, kVZero, kADMax, 1, v), std::nullopt);
    EXPECT_EQ(v.MarkAnalSpeedNumP1, c.periods);
    EXPECT_EQ(v.MarkAnalSpeedNumS1, c.points);
    EXPECT_EQ(v.MarkAnalSpeedThresholdV, c.threshold);
    EXPECT_EQ(v.MarkAnalSpeedScale, c.scale);
    EXPECT_EQ(v.MarkSpeedUnit, "rpm");
    EXPECT_EQ(v.MarkAnalSpeedNumP2, 11);  // the other mark's count is untouched
  }
}

// Reading back what was only shown used to turn a scale of 0.004 into 0 (two
// decimals), so every speed read 0, and to lift the threshold to the zero code.
TEST(AnalogSpeedSettings, UntouchedEditsKeepTheStoredValuesBitForBit) {
  const struct {
    float scale;
    int32_t threshold, periods, points;
    const char* shownScale;
  } cases[] = {
      {1e-7f, 0, 1, 1, "1E-7"},     {4e-5f, -7, 0, -3, "0.00004"},
      {0.004f, 100, 3, 7, "0.004"}, {123456.789f, 100000, INT32_MIN, INT32_MAX, "123456.79"},
      {-2.5f, 3000, 2, 2, "-2.50"}, {0.0f, 2048, 1, 1, "0.00"},
      {-0.0f, 4095, 1, 1, "0.00"},  {std::numeric_limits<float>::max(), 1, 1, 1, "3.4028234663852886E38"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shownScale);
    WaveViewState v;
    v.MarkAnalSpeedScale = c.scale;
    v.MarkAnalSpeedThresholdV = c.threshold;
    v.MarkAnalSpeedNumP2 = c.periods;
    v.MarkAnalSpeedNumS2 = c.points;
    v.MarkSpeedUnit = "";
    const AnalogSpeedEdits shown = AnalogSpeedEditsOf(v, 2);
    EXPECT_EQ(shown.Scale, c.shownScale);
    // Typing the shown scale again gives the stored factor.
    ASSERT_TRUE(ParseDialogReal(shown.Scale));
    EXPECT_EQ(static_cast<float>(*ParseDialogReal(shown.Scale)), c.scale);
    const WaveViewState before = v;
    EXPECT_EQ(ApplyAnalogSpeedEdits(shown, shown, kVZero, kADMax, 2, v), std::nullopt);
    ExpectSameValues(v, before);
  }
}

// A text that is no number used to keep the old value or, for the scale,
// become 1 without a word.
TEST(AnalogSpeedSettings, AnEditThatIsNoNumberIsRefusedByNameAndNothingIsStored) {
  const struct {
    std::string AnalogSpeedEdits::*edit;
    const char* typed;
    std::string message;
  } cases[] = {
      {&AnalogSpeedEdits::NumP, "abc", FieldNotAnIntegerMessage("模拟量通道测转速所需周期数", "abc")},
      {&AnalogSpeedEdits::NumS, "x", FieldNotAnIntegerMessage("计数通道测转速需要的采样点数", "x")},
      {&AnalogSpeedEdits::ThresholdV, "1.5", FieldNotAnIntegerMessage("脉冲模拟量的中间电平(AD值)", "1.5")},
      {&AnalogSpeedEdits::ThresholdV, "", FieldNotAnIntegerMessage("脉冲模拟量的中间电平(AD值)", "")},
      {&AnalogSpeedEdits::Scale, "abc", FieldNotANumberMessage("测得频率到实际转速的变换系数", "abc")},
      {&AnalogSpeedEdits::Scale, "", FieldNotANumberMessage("测得频率到实际转速的变换系数", "")},
      // A factor beyond a float's range would make every speed infinite.
      {&AnalogSpeedEdits::Scale, "1e300", FieldNotANumberMessage("测得频率到实际转速的变换系数", "1e300")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    WaveViewState v = Before();
    const WaveViewState before = v;
    const AnalogSpeedEdits shown = AnalogSpeedEditsOf(v, 1);
    // Valid edits beside the bad one, which must not go in either.
    AnalogSpeedEdits typed{"9", "9", "3500", "7.5", "rpm"};
    typed.*c.edit = c.typed;
    EXPECT_EQ(AnalogSpeedRefusal(shown, typed), c.message);
    EXPECT_EQ(ApplyAnalogSpeedEdits(shown, typed, kVZero, kADMax, 1, v), c.message);
    ExpectSameValues(v, before);
  }
}

TEST(AnalogSpeedSettings, TheThresholdReadsAsAVoltage) {
  const struct {
    const char* typed;
    const char* shown;
  } cases[] = {{"3071", "等价电压2.5V"}, {"5000", "等价电压5.0V"}, {"abc", "等价电压0.0V"},
               {"2048", "等价电压0.0V"}, {"-7", "等价电压-5.0V"},  {"0", "等价电压-5.0V"}};
  for (const auto& c : cases) EXPECT_EQ(ThresholdVoltText(c.typed, kVZero, kADMax), c.shown) << c.typed;
  // Without a span between zero and full scale there is no voltage to show.
  EXPECT_EQ(ThresholdVoltText("3000", 2048.0f, 2048.0f), "等价电压0.0V");
}

}  // namespace
