/*
 * Checks the live display switch two ways: a table of events says whether each one turns the
 * display on, off or leaves it, and SwitchLiveDisplay is run on states built by WithRing to check
 * where it points the display descriptor. The outcome depends on the run state and on whether the
 * ring's buffer layout is valid. The descriptor starts out pointing at a word outside the ring
 * with stale sizes, so each case can tell whether the switch moved it, kept it or emptied it.
 */
#include <gtest/gtest.h>

#include <string>

#include "view/LiveDisplay.h"

namespace {

using namespace quelvar;

TEST(LiveDisplayAfter, EachEventSetsTheSwitchOrLeavesIt) {
  using E = LiveDisplayEvent;
  struct Case {
    E event;
    bool before;
    // std::nullopt means the event leaves the switch as it was; in this table only
    // ContinuousSaveClosed with the display on expects that.
    std::optional<bool> after;
  } cases[] = {
      {E::Menu, true, false},
      {E::Menu, false, true},
      {E::RecorderStart, true, true},
      {E::RecorderStart, false, true},
      {E::ArmedRecorderStart, true, false},
      {E::ArmedRecorderStart, false, true},
      {E::OscilloscopeStart, true, true},
      {E::OscilloscopeStart, false, true},
      {E::RecordShown, true, false},
      {E::RecordShown, false, false},
      {E::ContinuousSaveClosed, true, std::nullopt},
      {E::ContinuousSaveClosed, false, true},
  };
  for (const Case& c : cases) {
    // The event is printed as its integer value, together with the prior state, so a failing row
    // can be identified.
    EXPECT_EQ(LiveDisplayAfter(c.event, c.before), c.after) << static_cast<int>(c.event) << " from " << c.before;
  }
}

// A state whose ring holds 4 blocks of 10 rows of 3 words at 2 points a row,
// with a descriptor that still points at something else.
AppState WithRing(int32_t runState, int32_t bufferLayoutValid) {
  AppState s;
  s.RunState = runState;
  LiveConfig& c = s.config;
  c.NumSamp = 10;
  c.NumChn = 3;
  c.MaxMultiFreq = 2;
  c.CompressRatio = 20;
  c.CompressType = 1;
  c.WinTitle = "Q";
  s.acq.RingBlocks = 4;
  // One word more than the 4 blocks of 10 rows of 3 words, which take 120.
  s.acq.RingBuffer.assign(4 * 10 * 3 + 1, 0);
  s.acq.BufferLayoutValid = bufferLayoutValid;
  s.acq.RingWriteBlock = 2;
  s.acq.RingCompressing = 1;
  s.acq.RingCompressStart = 3;
  s.record.ViewBlock = 1;
  s.record.ViewPoint = 7;
  // DispData starts at this word so that the check on DispData == RingBuffer.data() shows whether
  // the switch moved it onto the ring.
  static const uint16_t kElsewhere[1] = {};
  DisplayDescriptor& d = s.display;
  d.DispData = kElsewhere;
  d.DispValid = 1;
  // The stale sizes keep the 10-rows-a-block and 2-points-a-row ratios (9 blocks, 90 rows, 180
  // points), so cases that keep them still pass the row and point checks.
  d.DispBlocks = 9;
  d.DispRows = 90;
  d.DispPoints = 180;
  d.DispFirstBlock = 5;
  d.DispCompressed = 1;
  d.DispCompressRatio = 1;
  d.SelectFault = 1;
  s.history.Comment = "试验记录";
  s.wave.Options.Monitor = true;
  return s;
}

TEST(SwitchLiveDisplay, PointsTheDisplayByRunStateAndRing) {
  using A = LiveDisplayAim;
  using L = MarkLabelsAfter;
  // One row per run state with the switch on or off; the no-ring row has bufferLayoutValid 0.
  struct Case {
    const char* what;
    bool on;
    int32_t runState;
    int32_t bufferLayoutValid;
    A aim;
    const char* title;
    const char* comment;  // the record comment after the switch
    bool drawIdle, rebuild, repaint;
    L labels;
    // valid and blocks are expected on the descriptor after the switch; rows and points are
    // derived from blocks.
    int32_t valid, blocks;  // the descriptor afterwards
    bool atRing;
  } cases[] = {
      {"off idle", false, kRunIdle, 1, A::Nothing, "--无显示", "试验记录", true, false, false, L::Unchanged, 0, 9,
       false},
      {"off recording", false, kRunRecording, 1, A::Nothing, "--无显示", "试验记录", true, false, false, L::Unchanged,
       0, 9, false},
      {"off oscilloscope", false, kRunOscilloscope, 1, A::OscilloscopeKept, "--无显示", "试验记录", false, false, false,
       L::Unchanged, 1, 9, false},
      {"on recording", true, kRunRecording, 1, A::RecorderRing, "--实时波形", "实时波形", false, true, false, L::Hidden,
       1, 4, true},
      {"on oscilloscope", true, kRunOscilloscope, 1, A::OscilloscopeBlock, "--双踪示波器", "双踪示波器波形", false,
       true, false, L::Unchanged, 1, 1, true},
      {"on idle with a ring", true, kRunIdle, 1, A::LastRun, "--实时波形", "实时波形", false, true, true,
       L::ShownWithTrace, 1, 4, true},
      {"on idle without a ring", true, kRunIdle, 0, A::Unchanged, "--实时波形", "实时波形", false, false, false,
       L::Unchanged, 1, 9, false},
  };
  for (const Case& c : cases) {
    AppState s = WithRing(c.runState, c.bufferLayoutValid);
    const LiveDisplayStep step = SwitchLiveDisplay(s, c.on);
    const DisplayDescriptor& d = s.display;
    EXPECT_EQ(step.aim, c.aim) << c.what;
    // LiveDisplayAimOf must pick the same aim as the switch reports, from the flag, run state and
    // layout validity alone.
    EXPECT_EQ(LiveDisplayAimOf(c.on, c.runState, c.bufferLayoutValid), c.aim) << c.what;
    EXPECT_EQ(step.on, c.on) << c.what;
    EXPECT_EQ(s.wave.Options.Monitor, c.on) << c.what;
    EXPECT_EQ(std::string(step.caption), c.on ? "实时监控波形" : "实时波形隐藏") << c.what;
    EXPECT_EQ(std::string(step.statusText), c.on ? "实时" : "无") << c.what;
    EXPECT_EQ(std::string(step.titleSuffix), c.title) << c.what;
    EXPECT_EQ(s.history.Comment, c.comment) << c.what;
    // Switching on leaves the history view; switching off does not touch it.
    EXPECT_EQ(step.uncheckSelectFault, c.on) << c.what;
    EXPECT_EQ(d.SelectFault, c.on ? 0 : 1) << c.what;
    EXPECT_EQ(step.drawIdleScreen, c.drawIdle) << c.what;
    EXPECT_EQ(step.rebuildLayout, c.rebuild) << c.what;
    EXPECT_EQ(step.repaintNow, c.repaint) << c.what;
    EXPECT_EQ(step.labels, c.labels) << c.what;
    EXPECT_EQ(d.DispValid, c.valid) << c.what;
    EXPECT_EQ(d.DispBlocks, c.blocks) << c.what;
    // With 10 rows a block and 2 points a row, the 4 ring blocks give 40 rows and 80 points; the
    // kept 9 give 90 and 180.
    EXPECT_EQ(d.DispRows, c.blocks * 10) << c.what;
    EXPECT_EQ(d.DispPoints, c.blocks * 20) << c.what;
    EXPECT_EQ(d.DispData == s.acq.RingBuffer.data(), c.atRing) << c.what;
    // Mended: back on the ring while recording after a record had been
    // shown, the data still counted as stored ones, so the views did not
    // follow the ring's end through a compressed tail.
    EXPECT_EQ(d.DataSourceMode, c.aim == A::RecorderRing ? 1 : 0) << c.what;
  }
}

TEST(SwitchLiveDisplay, OnPointsTheTimeOriginAndCompressionAtTheRing) {
  AppState s = WithRing(kRunIdle, 1);
  SwitchLiveDisplay(s, true);
  const DisplayDescriptor& d = s.display;
  // From idle the first block comes from RingWriteBlock (2) and the trigger from the record view's
  // block 1, point 7.
  EXPECT_EQ(d.DispFirstBlock, 2);
  EXPECT_EQ(d.DispTriggerBlock, 1);
  EXPECT_EQ(d.DispTriggerPoint, 7);
  // Compression is taken from the config's ratio 20 and type 1, with its start taken from
  // RingCompressStart (3).
  EXPECT_EQ(d.DispCompressRatio, 20);
  EXPECT_EQ(d.DispCompressType, 1);
  EXPECT_EQ(d.DispCompressed, 1);
  EXPECT_EQ(d.DispCompressStart, 3);

  // While recording the origin is left to the blocks; the oscilloscope's
  // block is never compressed.
  s = WithRing(kRunRecording, 1);
  SwitchLiveDisplay(s, true);
  // Recording keeps the stale first block 5 but still takes the ring's compression.
  EXPECT_EQ(s.display.DispFirstBlock, 5);
  EXPECT_EQ(s.display.DispCompressRatio, 20);
  EXPECT_EQ(s.display.DispCompressed, 1);
  s = WithRing(kRunOscilloscope, 1);
  SwitchLiveDisplay(s, true);
  EXPECT_EQ(s.display.DispCompressed, 0);
  EXPECT_EQ(s.display.DispCompressRatio, 1);
}

TEST(SwitchLiveDisplay, NeverPointsAtMoreBlocksThanTheRingHolds) {
  // The settings grew since the ring was allocated (two blocks of the new
  // layout fit), or the ring is gone.
  for (const auto& [rows, blocks] : {std::pair{15, 2}, std::pair{10000, 0}}) {
    // 15 rows of 3 words make 45-word blocks, and the 121-word ring holds two of them (90 words);
    // 10000 rows fit none, so zero blocks.
    AppState s = WithRing(kRunIdle, 1);
    s.config.NumSamp = rows;
    SwitchLiveDisplay(s, true);
    EXPECT_EQ(s.display.DispBlocks, blocks) << rows;
    EXPECT_EQ(s.display.DispRows, blocks * rows) << rows;
  }
  AppState s = WithRing(kRunRecording, 1);
  // An emptied ring must give zero blocks and points even while recording.
  s.acq.RingBuffer.clear();
  SwitchLiveDisplay(s, true);
  EXPECT_EQ(s.display.DispBlocks, 0);
  EXPECT_EQ(s.display.DispPoints, 0);
}

}  // namespace
