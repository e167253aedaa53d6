/*
 * Checks the palette helpers against fixed expectations: the default colour of each slot in the
 * two scheme rows, the slot a channel key maps to for a given colour count, clamping of that
 * count, the choice of row, and restoring defaults into a palette. Slots 0 to 15 come from a fixed
 * table. Every later slot repeats the twelve curve colours of slots 4 to 15. A default LiveConfig
 * is expected to start from those same colours in every slot.
 */
#include "view/Palette.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/Canvas.h"

namespace {

using namespace quelvar;

// Builds each expected value through platform::Color's stored form, so it is compared in the same
// encoding that DefaultSlotColor returns.
constexpr uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) { return platform::Color{r, g, b}.ToStored(); }

// The built-in scheme by name, black background then white background.
TEST(Palette, DefaultTableHoldsTheNamedColoursOfBothSchemes) {
  const uint32_t green = Rgb(0, 128, 0), purple = Rgb(128, 0, 128), yellow = Rgb(255, 255, 0), red = Rgb(255, 0, 0),
                 white = Rgb(255, 255, 255), blue = Rgb(0, 0, 255), lime = Rgb(0, 255, 0), black = Rgb(0, 0, 0),
                 teal = Rgb(0, 128, 128), aqua = Rgb(0, 255, 255), fuchsia = Rgb(255, 0, 255), olive = Rgb(128, 128, 0),
                 navy = Rgb(0, 0, 128), maroon = Rgb(128, 0, 0);
  // Row 0 is the black-background scheme and row 1 the white one; entries 4 to 15 of each row are
  // the twelve curve colours that slots 16 and up repeat.
  const std::array<std::array<uint32_t, 16>, 2> expected = {{
      {green, yellow, red, yellow, white, lime, red, green, yellow, blue, aqua, fuchsia, olive, navy, maroon, purple},
      {purple, red, red, green, blue, black, red, green, teal, lime, aqua, fuchsia, olive, navy, maroon, purple},
  }};
  for (int row = 0; row < 2; ++row) {
    for (int slot = 0; slot < 16; ++slot) {
      EXPECT_EQ(DefaultSlotColor(row, slot), expected[row][slot]) << "row " << row << " slot " << slot;
    }
  }
}

TEST(Palette, CurveDefaultsRepeatEveryTwelveSlotsBeyondTheTable) {
  for (int row = 0; row < 2; ++row) {
    EXPECT_EQ(DefaultSlotColor(row, 16), DefaultSlotColor(row, 4));
    // Curve slots repeat as 4 + (slot - 4) mod 12: slot 29 gives 25 mod 12 = 1, so slot 5; slot 71
    // gives 67 mod 12 = 7, so slot 11.
    EXPECT_EQ(DefaultSlotColor(row, 29), DefaultSlotColor(row, 5));
    EXPECT_EQ(DefaultSlotColor(row, 71), DefaultSlotColor(row, 11));
  }
  // A fresh configuration starts from the same colours in all 72 slots.
  const LiveConfig fresh;
  for (int row = 0; row < 2; ++row) {
    for (int slot = 0; slot < kPaletteSlots; ++slot) {
      EXPECT_EQ(fresh.ColorPalette[row][slot], DefaultSlotColor(row, slot)) << row << "/" << slot;
    }
  }
}

TEST(Palette, ChannelKeysCycleOverTheCurveSlotsInUse) {
  struct Case {
    int32_t colorNum, key;
    int slot;
  };
  // A key lands on 4 + key mod (count - 4), wrapped to be non-negative. With count 16 there are 12
  // curve slots, so key 13 gives 5. With 20 there are 16, so key 16 gives 4. A count of 0 is
  // clamped to 16, so key 5 gives 9. A count of 100 is clamped to 72, so key 70 gives 4 + 70 mod
  // 68 = 6. Key -1 wraps to 11, giving 15.
  const Case cases[] = {
      {16, 0, 4},
      {16, 11, 15},
      {16, 12, 4},
      {16, 13, 5},
      {16, 24, 4},
      {20, 15, 19},
      {20, 16, 4},
      {72, 67, 71},
      {72, 68, 4},
      // Counts outside 16..72 are taken clamped; negative keys wrap.
      {0, 5, 9},
      {3, 12, 4},
      {100, 70, 6},
      {16, -1, 15},
      {16, -12, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChannelColorSlot(c.colorNum, c.key), c.slot) << "count " << c.colorNum << " key " << c.key;
  }
}

TEST(Palette, ChannelColorReadsTheRowOfTheScheme) {
  LiveConfig config;
  config.ColorNum = 16;
  config.ColorPalette[0][5] = 0x111111;
  config.ColorPalette[1][5] = 0x222222;
  // With ColorNum 16, key 13 maps to slot 5, which is why only slot 5 was set.
  EXPECT_EQ(ChannelColor(config, 13, kPaletteRowBlack), 0x111111u);
  EXPECT_EQ(ChannelColor(config, 13, kPaletteRowWhite), 0x222222u);
  // Any row argument other than the white row reads the black row.
  EXPECT_EQ(ChannelColor(config, 13, 7), 0x111111u);  // never outside the two rows

  EXPECT_EQ(PaletteRow(1), kPaletteRowWhite);
  // Only a setting of exactly 1 picks the white row; 0, 2 and -1 all pick black.
  for (int32_t other : {0, 2, -1}) EXPECT_EQ(PaletteRow(other), kPaletteRowBlack) << other;
}

TEST(Palette, ColorCountIsKeptBetweenSixteenAndSeventyTwo) {
  EXPECT_EQ(ClampColorNum(3), 16);
  EXPECT_EQ(ClampColorNum(16), 16);
  EXPECT_EQ(ClampColorNum(40), 40);
  EXPECT_EQ(ClampColorNum(72), 72);
  EXPECT_EQ(ClampColorNum(100), 72);
}

TEST(Palette, RestoringDefaultsCoversTheSlotsInUseAndKeepsTheRest) {
  PaletteRows palette{};
  for (auto& row : palette) row.fill(0x123456);
  // A count of 30 restores slots 0 to 29 of both rows, and slots 30 to 71 keep the fill value.
  RestoreDefaultColors(palette, 30);
  for (int row = 0; row < 2; ++row) {
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(palette[row][slot], DefaultSlotColor(row, slot));
    EXPECT_EQ(palette[row][16], DefaultSlotColor(row, 4));
    EXPECT_EQ(palette[row][29], DefaultSlotColor(row, 5));
    EXPECT_EQ(palette[row][30], 0x123456u);
    EXPECT_EQ(palette[row][71], 0x123456u);
  }
}

}  // namespace
