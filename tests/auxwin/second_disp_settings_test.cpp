/*
 * Checks the second display window's settings. This covers reading and writing them under the
 * SeconDisp registry key, clamping stored values to the card's analog and switch counts, and
 * mapping stored scope codes. It also covers the default image width against overlapping time
 * labels, and the page tables on a card without analog channels. ClampSecondDispSettings, given
 * the analog and switch counts, replaces out-of-range values. Most tests therefore call Read and
 * then Clamp in that order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "auxwin/SecondDispSettings.h"
#include "common/UniversalPages.h"
#include "common/WaveViewState.h"
#include "platform/MemoryRegistry.h"
#include "platform/RecordedTextBoxes.h"
#include "platform/RecordingCanvas.h"
#include "view/DisplayLayout.h"
#include "view/XAxis.h"

namespace quelvar {
namespace {

const char* const kAppKey = "QuelvarTorque";
// This is the key the settings live under, spelled as here; tests write raw values to it to feed
// ReadSecondDispSettings.
const char* const kKey = "\\SOFTWARE\\QuelvarTorque\\SeconDisp";

TEST(SecondDispSettings, NoKeyGivesTheStartValues) {
  platform::MemoryRegistry registry;
  SecondDispSettings s = ReadSecondDispSettings(registry, kAppKey);
  // The clamp gets 8 analog channels and 4 switch inputs, which bound VPAnalog, VPBin and the page
  // entries.
  ClampSecondDispSettings(s, 8, 4);
  EXPECT_EQ(s.IDTrace, 1);
  EXPECT_EQ(s.IDTraceTrans, 1);
  EXPECT_EQ(s.IDPhase, 0);
  EXPECT_EQ(s.IdAutoView, 1);
  EXPECT_EQ(s.SecondDispTopMost, 0);
  EXPECT_EQ(StoredSecondDispScope(s.IDScope), ChannelScope::Channel);
  EXPECT_EQ(s.WhiteBG, 0);
  EXPECT_EQ(s.DispScale, 5);
  EXPECT_EQ(s.XAxialTime, 1);
  EXPECT_EQ(s.XZoom, 4);
  EXPECT_EQ(s.YZoom, 1);
  EXPECT_EQ(s.IDDC, 0);
  EXPECT_EQ(s.IDViewXScale, 1);
  EXPECT_EQ(s.IDViewGridLine, 0);
  EXPECT_EQ(s.IDViewGridPoint, 0);
  EXPECT_EQ(s.VPAnalog, 1);
  EXPECT_EQ(s.VPBin, 0);
  EXPECT_EQ(s.VP[0], 0);
}

// Each case holds one stored value, the member it lands in and that member's value after clamping.
struct ClampCase {
  const char* name;
  int32_t stored;
  int32_t SecondDispSettings::*field;
  int32_t expected;
};

TEST(SecondDispSettings, StoredValuesAreClamped) {
  const ClampCase cases[] = {
      {"DispScale", 2, &SecondDispSettings::DispScale, 5},
      {"DispScale", 3, &SecondDispSettings::DispScale, 3},
      {"DispScale", -7, &SecondDispSettings::DispScale, 5},
      {"XZoom", 3, &SecondDispSettings::XZoom, 32},
      {"XZoom", 16, &SecondDispSettings::XZoom, 16},
      {"XZoom", 0, &SecondDispSettings::XZoom, 32},
      {"YZoom", 3, &SecondDispSettings::YZoom, 2000},
      {"YZoom", 500, &SecondDispSettings::YZoom, 500},
      {"YZoom", -1, &SecondDispSettings::YZoom, 2000},
      {"VPAnalog", 0, &SecondDispSettings::VPAnalog, 1},
      {"VPAnalog", 99, &SecondDispSettings::VPAnalog, 8},
      {"VPBin", 9, &SecondDispSettings::VPBin, 4},
      {"VPBin", -2, &SecondDispSettings::VPBin, 0},
      // A width below two points would leave the screen without a span.
      {"DisplayWidth", 0, &SecondDispSettings::DisplayWidth, 2},
      {"DisplayWidth", -50, &SecondDispSettings::DisplayWidth, 2},
      {"DisplayWidth", 777, &SecondDispSettings::DisplayWidth, 777},
  };
  for (const ClampCase& c : cases) {
    platform::MemoryRegistry registry;
    // Only this value is stored; every other field keeps its start value.
    registry.WriteInt32(kKey, c.name, c.stored);
    SecondDispSettings s = ReadSecondDispSettings(registry, kAppKey);
    ClampSecondDispSettings(s, 8, 4);
    EXPECT_EQ(s.*c.field, c.expected) << c.name << " stored as " << c.stored;
  }
}

// Codes 0 and 1 both mean one channel, and any code outside the listed ones, negative or large,
// means Page.
TEST(SecondDispSettings, StoredScopes) {
  const std::pair<int32_t, ChannelScope> cases[] = {
      {0, ChannelScope::Channel}, {1, ChannelScope::Channel}, {2, ChannelScope::Four},  {5, ChannelScope::All},
      {6, ChannelScope::Overall}, {7, ChannelScope::Page},    {-3, ChannelScope::Page}, {42, ChannelScope::Page}};
  for (const auto& [stored, scope] : cases) EXPECT_EQ(StoredSecondDispScope(stored), scope) << stored;
}

// The first VPAnalog entries are analog channel numbers held in 0..7, and the next VPBin are
// switch inputs held in 0..3. So 500 becomes 7, 17 becomes 3, and negatives become 0.
TEST(SecondDispSettings, PageEntriesAreClampedToTheirTables) {
  platform::MemoryRegistry registry;
  SecondDispSettings stored;
  stored.VPAnalog = 2;
  stored.VPBin = 2;
  stored.VP[0] = -5;
  stored.VP[1] = 500;
  stored.VP[2] = 17;
  stored.VP[3] = -1;
  WriteSecondDispSettings(registry, kAppKey, stored);
  SecondDispSettings s = ReadSecondDispSettings(registry, kAppKey);
  ClampSecondDispSettings(s, 8, 4);
  EXPECT_EQ(s.VP[0], 0);
  EXPECT_EQ(s.VP[1], 7);
  EXPECT_EQ(s.VP[2], 3);
  EXPECT_EQ(s.VP[3], 0);
}

TEST(SecondDispSettings, APageStoredForOtherCountsIsNotTaken) {
  // Stored with 10 analog entries and 2 switch inputs; the card now has 4
  // analog channels: the clamped counts no longer fit the stored block, so
  // its entries (which would put analog numbers at switch positions) are
  // not taken.
  platform::MemoryRegistry registry;
  SecondDispSettings stored;
  stored.VPAnalog = 10;
  stored.VPBin = 2;
  // Entries count down 9..0 and then 9, 8, so VP[11] holds 8.
  for (int i = 0; i < 12; ++i) stored.VP[static_cast<size_t>(i)] = 9 - i % 10;
  WriteSecondDispSettings(registry, kAppKey, stored);
  SecondDispSettings s = ReadSecondDispSettings(registry, kAppKey);
  // Four analog channels cut VPAnalog to 4, so 4 + 2 entries no longer match the 12 stored, and
  // all six keep their start values.
  ClampSecondDispSettings(s, 4, 4);
  EXPECT_EQ(s.VPAnalog, 4);
  EXPECT_EQ(s.VPBin, 2);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(s.VP[static_cast<size_t>(i)], SecondDispSettings{}.VP[static_cast<size_t>(i)]) << i;
  // With counts that still fit, the stored page is taken.
  s = ReadSecondDispSettings(registry, kAppKey);
  // With 16 channels, 10 + 2 still matches; VP[11] = 8 is a switch entry and is held at 3.
  ClampSecondDispSettings(s, 16, 4);
  EXPECT_EQ(s.VP[0], 9);
  EXPECT_EQ(s.VP[9], 0);
  EXPECT_EQ(s.VP[11], 3);  // a switch position: clamped to the inputs
}

// Write then Read returns each field, VP entries included, with no clamp in between.
TEST(SecondDispSettings, AValueWrittenComesBack) {
  platform::MemoryRegistry registry;
  SecondDispSettings stored;
  stored.IDScope = 7;
  stored.XZoom = 32;
  stored.DisplayWidth = 333;
  stored.YZoom = 50;
  stored.VPAnalog = 3;
  stored.VP[0] = 2;
  stored.VP[1] = 0;
  stored.VP[2] = 1;
  WriteSecondDispSettings(registry, kAppKey, stored);
  const SecondDispSettings s = ReadSecondDispSettings(registry, kAppKey);
  EXPECT_EQ(s.IDScope, 7);
  EXPECT_EQ(s.XZoom, 32);
  EXPECT_EQ(s.DisplayWidth, 333);
  EXPECT_EQ(s.YZoom, 50);
  EXPECT_EQ(s.VPAnalog, 3);
  EXPECT_EQ(s.VP[0], 2);
  EXPECT_EQ(s.VP[2], 1);
}

TEST(SecondDispSettings, AVpBlockOfTheWrongSizeIsLeftAside) {
  platform::MemoryRegistry registry;
  registry.WriteInt32(kKey, "VPAnalog", 3);
  // Eight bytes hold two 4-byte entries while VPAnalog 3 asks for three, so the block is not taken
  // and VP keeps its zeros.
  const std::vector<uint8_t> shortBlock(8, 1);  // two entries for three
  registry.WriteBinary(kKey, "VP", shortBlock);
  const SecondDispSettings s = ReadSecondDispSettings(registry, kAppKey);
  EXPECT_EQ(s.VP[0], 0);
  EXPECT_EQ(s.VP[1], 0);
}

// The window's page tables on a card without analog channels: nothing
// names an analog channel that does not exist.
// The time axis the window draws at its default size keeps its labels
// apart; at the designed 314 pixels "0ms200ms400ms..." ran together.
TEST(SecondDispDefaultSize, TimeAxisLabelsAtTheDefaultWidthDoNotRunTogether) {
  struct Span {
    float rate;
    int32_t points;
  };
  const Span spans[] = {
      {1000.0f, 1000},   // 0ms .. 1000ms: eleven labels, the most the axis writes
      {1000.0f, 1500},   // 0ms .. 1400ms
      {10000.0f, 2500},  // 0ms .. 240ms
      {1000.0f, 100},    // 0ms .. 90ms
      {1000.0f, 5001},   // 0ms .. 5000ms
      {100000.0f, 100},  // 0ms .. 0.99ms, no microseconds here
      {1000.0f, 2501},   // 0ms .. 2500ms
      {111.0f, 1000},    // seconds
      {20000.0f, 1000},  // 0ms .. 50ms
  };
  // For both font sizes the default image must be wider than the designed width. Each span below
  // must then draw at least five time labels with none overprinting another.
  for (const int fontSize : {9, 12}) {
    platform::RecordingCanvas canvas(4000, 400);
    canvas.SetFont({"", fontSize, 0, platform::kBlack});
    const int labelWidth = canvas.TextWidth("Chn0");
    const int image = SecondDispDefaultImageWidth(canvas, labelWidth, 5);
    EXPECT_GT(image, kSecondDispDesignedWidth);
    for (const Span& span : spans) {
      SCOPED_TRACE(testing::Message() << "font " << fontSize << ", " << span.points << " points at " << span.rate);
      SampleLayout layout;
      layout.MaxChannelRate = span.rate;
      DisplayDescriptor display;
      display.DispPoints = span.points;
      display.DispValid = 1;
      XAxisInput input;
      input.Left = labelWidth;
      input.Top = canvas.TextHeight("1");
      input.TextH = input.Top;
      // The plot spans the image less the label column and one pixel, and the view starts at
      // XPosition 0 showing all of the span's points.
      input.N = image - labelWidth - 1;
      input.M = 300;
      input.Display = &display;
      input.Layout = &layout;
      input.NumSamp = 100;
      input.TimeAligned = true;
      input.ScaleCount = 5;
      input.MicrosecondUnit = false;
      WaveViewState view;
      view.XPosition = 0;
      view.DisplayWidth = span.points;
      canvas.Clear();
      DrawXAxis(canvas, input, view);
      const std::vector<platform::CanvasOp> texts = canvas.OpsOf(platform::CanvasOp::Kind::Text);
      EXPECT_GE(texts.size(), 5u);
      EXPECT_EQ(testing_boxes::Overprints(texts), std::vector<std::string>{});
    }
  }
}

// Clamping with zero analog channels and then rebuilding must give four pages whose entries all
// index existing switch inputs. This holds both for a card with no inputs at all and for one with
// three.
TEST(SecondDispPageTables, NoAnalogChannels) {
  for (const int32_t switches : {0, 3}) {
    LiveConfig c;
    c.Analog_Num = 0;
    c.SW_Num = switches;
    c.TotalPages = 2;
    SecondDispSettings s;
    s.VPAnalog = 4;
    s.VPBin = 2;
    s.VP[0] = 3;
    ClampSecondDispSettings(s, c.Analog_Num, c.SW_Num);
    UniversalPages page;
    page.VPAnalog = s.VPAnalog;
    page.VPBin = s.VPBin;
    page.VP = s.VP;
    PageTables tables;
    RebuildPageTables(c, page, tables);
    ASSERT_EQ(tables.PageChannels.size(), 4u) << switches;
    // The entry table is expected to hold 3 * switches numbers: none with no inputs, nine with
    // three.
    ASSERT_EQ(tables.Entries.size(), static_cast<size_t>(3 * switches)) << switches;
    // The universal page holds only switch inputs, numbered after the
    // (absent) analog channels; the trigger page stays empty.
    EXPECT_EQ(tables.PageSwitches[2], tables.PageChannels[2]) << switches;
    EXPECT_EQ(tables.PageChannels[3], 0) << switches;
    for (int32_t p = 0; p < 4; ++p) {
      const int32_t first = tables.PageFirst[static_cast<size_t>(p)];
      const int32_t count = tables.PageChannels[static_cast<size_t>(p)];
      // Each page's slice must lie inside the entry table before its numbers are checked.
      ASSERT_LE(first + count, static_cast<int32_t>(tables.Entries.size())) << "page " << p;
      for (int32_t i = first; i < first + count; ++i) {
        EXPECT_GE(tables.Entries[static_cast<size_t>(i)], 0);
        EXPECT_LT(tables.Entries[static_cast<size_t>(i)], switches);
      }
    }
  }
}

}  // namespace
}  // namespace quelvar
