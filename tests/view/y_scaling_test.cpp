/*
 * Tests the Y-axis scaling helpers: the zoom preset table with each preset's index, offset half
 * range and neighbours, the refusal message for a Y step, rescaling the offset bar when the gain
 * changes, and parsing a graduation-count answer. Each test walks a table of cases and prints the
 * inputs on failure.
 */
#include <gtest/gtest.h>

#include <string>

#include "view/YScaling.h"

namespace {

using namespace quelvar;

// Per preset: its half range of the offset bar and its two neighbours.
struct PresetCase {
  int32_t gain;
  int32_t halfRange;
  int32_t smaller;
  int32_t larger;
};

TEST(YScaling, EachPresetHasItsRangeAndNeighbours) {
  const PresetCase cases[] = {
      {1, 1, 1, 2},
      {2, 3, 1, 5},
      {5, 10, 2, 10},
      {10, 23, 5, 20},
      {20, 48, 10, 50},
      {50, 123, 20, 100},
      {100, 248, 50, 200},
      {200, 498, 100, 500},
      {500, 1248, 200, 1000},
      {1000, 2498, 500, 2000},
      {2000, 4998, 1000, 2000},
  };
  // ASSERT stops the test on a length mismatch, so kYZoomPresets[i] below stays in bounds.
  ASSERT_EQ(std::size(cases), kYZoomPresets.size());
  for (size_t i = 0; i < std::size(cases); ++i) {
    const PresetCase& c = cases[i];
    // Tags every failure in this pass with the gain being checked.
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(kYZoomPresets[i], c.gain);
    EXPECT_EQ(YZoomPresetIndex(c.gain), static_cast<int>(i));
    EXPECT_EQ(YOffsetHalfRange(c.gain), c.halfRange);
    EXPECT_EQ(NextSmallerYZoom(c.gain), c.smaller);
    EXPECT_EQ(NextLargerYZoom(c.gain), c.larger);
  }
  // Zero, negatives and values between presets all give index -1.
  for (int32_t notAPreset : {0, 3, 2001, -1}) EXPECT_EQ(YZoomPresetIndex(notAPreset), -1) << notAPreset;
}

// Mended: a Y step at the end of the presets, or on the oscilloscope's
// picture, did nothing and said nothing.
TEST(YScaling, MendedAYStepThatDoesNothingSaysWhy) {
  // Sources 0 and 1 refuse only at the preset end they step towards; source 2 refuses both
  // directions even at a mid gain such as 500.
  const struct {
    int32_t source, gain;
    bool larger;
    const char* said;  // nullptr: the step acts
  } cases[] = {
      {0, 2000, true, "提示：Y方向已放大到最大(2000倍)"},
      {1, 1, false, "提示：Y方向已压缩到最小(1倍)"},
      {1, 2000, false, nullptr},
      {0, 1, true, nullptr},
      {1, 500, true, nullptr},
      {2, 500, true, "提示：双踪示波器的幅度在示波器操作面板中调整"},
      {2, 500, false, "提示：双踪示波器的幅度在示波器操作面板中调整"},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> said = YZoomStepRefusal(c.source, c.gain, c.larger);
    if (c.said == nullptr) {
      // gtest streams the message only on failure, so *said is dereferenced only when a refusal
      // came back.
      EXPECT_FALSE(said) << c.gain << " " << *said;
    } else {
      // An absent refusal compares as an empty string and fails against the expected text.
      EXPECT_EQ(said.value_or(""), c.said) << c.gain;
    }
  }
}

struct RescaleCase {
  int32_t position, newGain, oldGain, expected;
};

TEST(YScaling, TheOffsetBarKeepsItsPlaceInThePicture) {
  // Expected is position * newGain / oldGain, truncated: -7 * 5 / 10 = -35 / 10 gives -3.
  const RescaleCase cases[] = {
      {20, 20, 10, 40},          // enlarged
      {40, 10, 20, 20},          // reduced
      {-7, 5, 10, -3},           // integer division toward zero
      {7, 1, 2, 3},              //
      {4998, 2000, 2000, 4998},  // unchanged gain
      {0, 2000, 1, 0},           //
      {-1, 2000, 1, -2000},      // beyond int16, still exact
      {5, 10, 0, 5},             // no old gain: left as it is
  };
  for (const RescaleCase& c : cases) {
    EXPECT_EQ(RescaledYOffsetPosition(c.position, c.newGain, c.oldGain), c.expected)
        << c.position << " " << c.newGain << "/" << c.oldGain;
  }
}

TEST(YScaling, GraduationAnswersBelowThreeOrNotANumberGiveFive) {
  // Surrounding spaces and a leading plus are accepted; trailing text or a decimal gives 5;
  // anything above 1000, even past int range, caps at 1000.
  const std::pair<std::string, int32_t> cases[] = {
      {"8", 8},
      {"3", 3},
      {"2", 5},
      {"0", 5},
      {"-4", 5},
      {"", 5},
      {"abc", 5},
      {"7x", 5},
      {"4.5", 5},
      {" 12 ", 12},
      {"+6", 6},
      {"1000", 1000},
      {"1001", 1000},
      {"99999999999999999999", 1000},
      {"-99999999999999999999", 5},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(GraduationCountAnswer(text), expected) << "'" << text << "'";
}

}  // namespace
