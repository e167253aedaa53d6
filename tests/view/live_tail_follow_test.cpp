// A live view on the recorder ring shows its newest rows at every redraw,
// also while a record's compressed tail fills a ring block row by row: the
// main view, the second window's view and the text grid, with the live
// display on since the start and switched on again after a record was shown.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "acquisition/BlockIntake.h"
#include "acquisition/BlockProcessing.h"
#include "acquisition/ChannelLayout.h"
#include "acquisition/PrepareStart.h"
#include "acquisition/RecordCompletion.h"
#include "platform/CellGrid.h"
#include "platform/RecordingCanvas.h"
#include "units/DisplayReading.h"
#include "view/DisplayLayout.h"
#include "view/LiveDisplay.h"
#include "view/ScreenWaveformInput.h"
#include "view/TextGrid.h"
#include "view/WaveformRenderer.h"

namespace {

using namespace quelvar;

// One DC channel, 300 rows a block, a ring of 6 blocks. A manual record
// keeps its trigger block and one more, then a tail of 2 ring blocks at
// ratio 300: one compressed row an acquired block, so a ring block fills
// over 300 blocks. Channel 0 carries every acquired row's number (mod
// 2^16); a compressed row keeps the middle one of its 300.
constexpr int32_t kRows = 300;
constexpr int32_t kRatio = 300;
constexpr int32_t kRingBlocks = 6;
constexpr int32_t kGridColumns = 8;

class LiveTailFollow : public ::testing::Test {
 protected:
  AppState s;
  WaveViewState second;  // the second window's view
  platform::CellGrid grid;
  uint16_t sample = 0;
  bool live = true;       // menuMonitor
  int32_t gridShown = 0;  // the text grid's points at its last fill
  int records = 0;
  BlockReporter reporter{[](const std::string&) {},
                         [] { return size_t{0}; },
                         [] {},
                         [](const std::string&) {},
                         [](int, const std::string&) {},
                         [this] {
                           // The window shows the finished record; the live display goes off.
                           ++records;
                           live = false;
                           ASSERT_TRUE(ExtractHistoryRecord(s));
                         }};
  IntakeEnv env{[] { return 45000.5; },
                [this] {
                  uint16_t* rows = s.acq.CurrentBlock() + 1;
                  for (int32_t r = 0; r < kRows; ++r) rows[r * s.config.NumChn] = sample++;
                  ProcessBlock(s, 45000.5, reporter);
                },
                [] {}, [] {}, [] { return 0; }};

  void SetUp() override {
    LiveConfig& c = s.config;
    c.Analog_Num = 1;
    c.Total_Line = 1;
    c.LineTable[0].APhaseNum = 1;
    c.SW_Num = 0;
    c.NumSamp = kRows;
    c.MaxBlock = kRingBlocks;
    c.ChannelRate = 1000.0f;
    c.SimulateAD = 1;
    c.FaultBlockNum = 1;
    c.CompressFaultBlockNum = 2;
    c.CompressRatio = kRatio;
    c.AnalogChannelTable[0].ChnACompressType = 0;  // the middle sample
    c.AnalogChannelTable[0].ChnIDDC = 1;
    reporter.liveDisplay = [this] { return live; };
    ComputeChannelLayout(c, s.layout, 192, true, {});
    StartReporter quiet{[](const std::string&) {}, [](const std::string&) {},
                        [](const std::string&, const std::string&) {}, [](int, const std::string&) {}};
    ASSERT_TRUE(PrepareStart(s, true, quiet));
    s.acq.CurrentBlock()[0] = 0xFFFF;
    s.RunState = kRunRecording;
    // The window's start: the live display on the ring, at its end.
    s.display.DataSourceMode = 1;
    RebuildLineTables(s.config);
    BuildTextGridFrame(s.config, kGridColumns, false, grid);
    SwitchOnAndRebuild();
  }

  // The live display switched on and the layout rebuilt: both views and the
  // grid at the data's end.
  void SwitchOnAndRebuild() {
    live = true;
    SwitchLiveDisplay(s, true);
    s.wave.XZoom = second.XZoom = 4;
    FitPointsPerScreen(s.wave, s.display.DispPoints, false);
    FitPointsPerScreen(second, s.display.DispPoints, false);
    s.wave.GridColumns = kGridColumns;
    s.wave.GridFirstPoint = GridFirstPointFor(s.display.DispPoints, s.display.DispPoints, kGridColumns);
    gridShown = s.display.DispPoints;
  }

  // The window's grid fill: where it starts, then the fill's extent kept.
  void FillGrid() {
    s.wave.GridFirstPoint = FollowTheDataEndInGrid(s.wave.GridFirstPoint, kGridColumns, gridShown, s.display);
    gridShown = s.display.DispPoints;
  }

  // The newest acquired block's compressed row: the middle of its rows.
  uint16_t NewestCompressedCode() const { return static_cast<uint16_t>(sample - kRows + kRatio / 2); }
  // Outside a tail: the newest acquired row.
  uint16_t NewestRawCode() const { return static_cast<uint16_t>(sample - 1); }

  uint16_t CodeAt(int64_t point) const {
    uint16_t code = 0;
    EXPECT_TRUE(ReadDisplayWord(s.display, LocatePoint(s.display, s.layout, kRows, 0, point), code)) << point;
    return code;
  }

  // One redraw of every live view, then where each ends and what it shows
  // there.
  void RedrawAndCheck(const std::string& when, uint16_t newest) {
    const WaveformPaintInput input = ScreenWaveformInput(s);
    for (WaveViewState* view : {&s.wave, &second}) {
      platform::RecordingCanvas canvas{405, 303};
      PaintWaveform(canvas, input, *view);
      const char* which = view == &second ? "second window, " : "main view, ";
      const int64_t end = int64_t{view->XPosition} + view->DisplayWidth;
      ASSERT_EQ(end, s.display.DispPoints) << which << when;
      EXPECT_EQ(CodeAt(end - 1), newest) << which << when;
    }
    FillGrid();
    ChannelValueSource source{s.config, s.torque, s.display, s.layout};
    FillTextGrid(source, TextGridView{kGridColumns, s.wave.GridFirstPoint, GridMode::Hex}, grid);
    const int last = kGridColumns + 1;
    ASSERT_EQ(grid.Cell(last, 1), std::to_string(s.display.DispPoints)) << "text grid, " << when;
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", newest);
    EXPECT_EQ(grid.Cell(last, kTextGridFixedRows), hex) << "text grid, " << when;
  }

  // A manual record, up to its tail's first block.
  void StartATail() {
    s.acq.ManualTriggerRequest = 1;
    for (int i = 0; i < 5 && s.acq.RingCompressing != 1; ++i) IntakeBlocks(s, env);
    ASSERT_EQ(s.record.Recording, 1);
    ASSERT_EQ(s.acq.RingCompressing, 1);
  }

  // A manual record whose tail is followed block by block, redrawn after
  // each.
  void FollowARecordsTail(const std::string& what) {
    StartATail();
    if (HasFatalFailure()) return;
    int tailBlocks = 0, partial = 0;
    while (s.record.Recording == 1) {
      partial += s.record.CompressCarry > 0 ? 1 : 0;
      RedrawAndCheck(what + ", tail block " + std::to_string(++tailBlocks) + " (" +
                         std::to_string(s.record.CompressCarry) + " rows of the ring block filled)",
                     NewestCompressedCode());
      if (HasFatalFailure()) return;
      IntakeBlocks(s, env);
    }
    // The last block completed the record, which is on show.
    EXPECT_EQ(tailBlocks, 2 * kRatio - 1) << what;
    EXPECT_GT(partial, kRatio) << what;
  }
};

TEST_F(LiveTailFollow, EveryLiveViewEndsWithTheNewestRowAtEveryRedrawThroughATail) {
  // The ring wraps first, with the live views at its end.
  for (int i = 0; i < kRingBlocks + 2; ++i) {
    IntakeBlocks(s, env);
    RedrawAndCheck("before any record, block " + std::to_string(i), NewestRawCode());
  }
  FollowARecordsTail("live since the start");
  if (HasFatalFailure()) return;
  ASSERT_EQ(records, 1);
  ASSERT_EQ(s.display.DataSourceMode, 0);  // the record on show

  // Mended: switched on again after the record was shown, the views kept
  // ending at the first row of the ring block being filled until it was
  // full (the ring's data still counted as stored ones), and the text grid
  // wrapped round to the oldest points.
  IntakeBlocks(s, env);
  SwitchOnAndRebuild();
  IntakeBlocks(s, env);
  RedrawAndCheck("switched on again", NewestRawCode());
  FollowARecordsTail("switched on again after a record was shown");
  EXPECT_EQ(records, 2);
}

// A view or grid the user moved off the data's end stays where it is while
// the tail fills a block; only the data's end pulls it back.
TEST_F(LiveTailFollow, AViewOffTheEndStaysPut) {
  for (int i = 0; i < kRingBlocks + 2; ++i) IntakeBlocks(s, env);
  StartATail();
  if (HasFatalFailure()) return;
  while (s.record.CompressCarry < 10) IntakeBlocks(s, env);
  const WaveformPaintInput input = ScreenWaveformInput(s);
  platform::RecordingCanvas canvas{405, 303};
  PaintWaveform(canvas, input, s.wave);
  FillGrid();
  s.wave.XPosition = 100;
  s.wave.GridFirstPoint = 50;
  for (int i = 0; i < 20; ++i) {
    IntakeBlocks(s, env);
    PaintWaveform(canvas, input, s.wave);
    FillGrid();
    EXPECT_EQ(s.wave.XPosition, 100) << i;
    EXPECT_EQ(s.wave.GridFirstPoint, 50) << i;
  }
}

}  // namespace
