// Picking and dragging the marks and the page channels, and stepping a mark
// from its label.
#include <gtest/gtest.h>

#include <cstdint>

#include "view/MarkMoves.h"

namespace {

using namespace quelvar;

// Holds a 504 by 403 paint box without scale labels, 100 points wide. Mark 1 starts at point 10,
// row 50, and mark 2 at point 90, row 300.
class MarkMoves : public ::testing::Test {
 protected:
  MarkMoves() {
    ViewOptions options;
    options.ScaleOut = false;
    plot = MarkPlotOf(options, ScaleLabelMetrics{}, 504, 403);  // L 4, T 2, W 499, H 400
    view.Options.ScaleOut = false;
    view.DisplayWidth = 100;
    view.Mark1X = 10;
    view.Mark2X = 90;
    view.Mark1Y = 50;
    view.Mark2Y = 300;
    // Without valid data, presses do nothing, as TheRightButtonAndMissingDataLeaveTheMarksAlone
    // shows.
    display.DispValid = 1;
  }
  // The column of screen point p (500 columns for 100 points).
  static int ColumnOf(int32_t p) { return 4 + (p - 1) * 5; }

  // Page 0 of `analog` analog and `switches` switch entries, painted with
  // row shares 2 per analog row and 1 per switch row.
  void SetPage(int32_t analog, int32_t switches) {
    // Example: SetPage(2, 2) gives shares 2, 2, 1, 1, starts 0, 2, 4, 5 and a total of 6.
    PageTables& t = view.PageLayout;
    const int32_t n = analog + switches;
    t.PageChannels = {n};
    t.PageSwitches = {switches};
    t.PageFirst = {0};
    t.Entries.assign(static_cast<size_t>(n), 0);
    // Zero offsets put each trace at the centre of its row share.
    t.EntryOffset.assign(static_cast<size_t>(n), 0.0f);
    int32_t start = 0;
    for (int32_t d = 0; d < n; ++d) {
      const int32_t share = d < analog ? 2 : 1;
      view.RowShare[static_cast<size_t>(d)] = share;
      view.RowShareStart[static_cast<size_t>(d)] = start;
      start += share;
    }
    view.RowShareTotal = start;
    view.BegDispChannel = 0;
    // Presses pick page channels only in page scope. The other tests leave the scope as it is.
    view.Options.Scope = ChannelScope::Page;
  }
  // Row of entry d's trace as the page-channel pick sees it.
  int TraceRow(int32_t d) const {
    // Example: for SetPage(2, 0), entry 1 has (1 + 2) * 400 / 4 = 300, plus T 2 = 302. The offset
    // is a fraction of H.
    const double share = view.RowShare[static_cast<size_t>(d)] * 0.5 + view.RowShareStart[static_cast<size_t>(d)];
    const int centre = static_cast<int>(share * plot.H / view.RowShareTotal);
    const double offset = view.PageLayout.EntryOffset[static_cast<size_t>(d)];
    return static_cast<int>(centre + plot.H * offset + plot.T);
  }
  bool Press(MarkButton button, int x, int y) { return PressWaveform(view, display, plot, kTextHeight, button, x, y); }

  static constexpr int32_t kTextHeight = 12;  // picks within 6 rows of a trace
  MarkPlot plot;
  WaveViewState view;
  DisplayDescriptor display;
  OscilToolSettings oscil;
};

// Ties go to mark 1: point 50 lies midway between points 10 and 90, and row 175 midway between
// rows 50 and 300.
TEST_F(MarkMoves, APressExactlyBetweenTheMarksPicksMark1) {
  struct Case {
    int32_t p;
    int y;
    int8_t nearerX, nearerY;
  } const cases[] = {
      {50, 175, 0, 0},  // midway in both directions: mark 1
      {51, 176, 1, 1}, {49, 174, 0, 0}, {95, 10, 1, 0}, {5, 400, 0, 1},
  };
  for (const Case& c : cases) {
    PickNearerMarks(view, c.p, c.y);
    EXPECT_EQ(view.NearerMarkX, c.nearerX) << "p " << c.p;
    EXPECT_EQ(view.NearerMarkY, c.nearerY) << "y " << c.y;
  }
}

TEST_F(MarkMoves, OneDragMovesMark1sCursorAndMark2sLevelTogether) {
  // Point 12 is nearer mark 1's cursor and row 290 nearer mark 2's level, so one press picks one
  // mark on each axis.
  ASSERT_TRUE(Press(MarkButton::Left, ColumnOf(12), 290));
  EXPECT_EQ(view.DragMode, 1);
  EXPECT_EQ(MoveMarkState(view, display, oscil, plot, view.NearerMarkX, view.NearerMarkY, ColumnOf(12), 290),
            MarkMoveResult::RedrawMarks);
  EXPECT_EQ(view.Mark1X, 12);
  EXPECT_EQ(view.Mark2Y, 290);
  EXPECT_EQ(view.Mark2X, 90);
  EXPECT_EQ(view.Mark1Y, 50);
  // The drag keeps the marks it picked, even past the other mark.
  MoveMarkState(view, display, oscil, plot, view.NearerMarkX, view.NearerMarkY, ColumnOf(95), 20);
  // Point 95 passes mark 2's cursor at 90, yet Mark1X still moves, because the picked indices are
  // passed back unchanged.
  EXPECT_EQ(view.Mark1X, 95);
  EXPECT_EQ(view.Mark2Y, 20);
}

TEST_F(MarkMoves, APressRightOfTheLastPointOrInTheScaleAreaOutsidePageScopeTakesTheScreensEnds) {
  Press(MarkButton::Left, 900, 100);
  MoveMarkState(view, display, oscil, plot, view.NearerMarkX, view.NearerMarkY, 900, 100);
  // Column 900 lies past point 100 (column 499), nearest mark 2, and the cursor stops at
  // DisplayWidth 100.
  EXPECT_EQ(view.Mark2X, 100);
  view.Options.Scope = ChannelScope::All;
  ASSERT_TRUE(Press(MarkButton::Left, 0, 100));
  MoveMarkState(view, display, oscil, plot, view.NearerMarkX, view.NearerMarkY, 0, 100);
  // Column 0 lies left of L, in the scale area. In All scope that counts as the plot and takes
  // point 1.
  EXPECT_EQ(view.Mark1X, 1);
}

TEST_F(MarkMoves, ALevelLineIsRaisedToTheTopOfThePlot) {
  Press(MarkButton::Left, ColumnOf(10), -30);
  MoveMarkState(view, display, oscil, plot, view.NearerMarkX, view.NearerMarkY, ColumnOf(10), -30);
  // Row -30 is clamped to the plot's top row T, which is 2.
  EXPECT_EQ(view.Mark1Y, plot.T);
}

TEST_F(MarkMoves, TheRightButtonAndMissingDataLeaveTheMarksAlone) {
  EXPECT_FALSE(Press(MarkButton::Right, ColumnOf(40), 100));
  EXPECT_EQ(view.DragMode, 0);
  display.DispValid = 0;
  EXPECT_FALSE(Press(MarkButton::Left, ColumnOf(40), 100));
  EXPECT_EQ(view.DragMode, 0);
  // With invalid data the move reports Nothing, and the marks keep their starting point 10 and row
  // 50.
  EXPECT_EQ(MoveMarkState(view, display, oscil, plot, 0, 0, ColumnOf(40), 100), MarkMoveResult::Nothing);
  EXPECT_EQ(view.Mark1X, 10);
  EXPECT_EQ(view.Mark1Y, 50);
}

TEST_F(MarkMoves, TheOscilloscopeMovesOnlyTheLinesThatAreOnAndRepaintsWhenMagnifying) {
  display.DataSourceMode = 2;
  struct Case {
    int32_t measTime, measVolt;
    int32_t wantX, wantY;
  } const cases[] = {{1, 1, 40, 100}, {0, 1, 10, 100}, {1, 0, 40, 50}, {0, 0, 10, 50}};
  for (const Case& c : cases) {
    view.Mark1X = 10;
    view.Mark1Y = 50;
    oscil.MeasTime = c.measTime;
    oscil.MeasVolt = c.measVolt;
    EXPECT_EQ(MoveMarkState(view, display, oscil, plot, 0, 0, ColumnOf(40), 100), MarkMoveResult::RedrawMarks);
    EXPECT_EQ(view.Mark1X, c.wantX);
    EXPECT_EQ(view.Mark1Y, c.wantY);
  }
  oscil.LocalZoom = 1;
  // With local zoom the move asks for a repaint instead of a redraw of the marks.
  EXPECT_EQ(MoveMarkState(view, display, oscil, plot, 0, 0, ColumnOf(40), 100), MarkMoveResult::RepaintRequested);
  EXPECT_EQ(view.RepaintRequested, 1);
}

TEST_F(MarkMoves, APageOfOneChannelIgnoresPressesInTheScaleArea) {
  SetPage(1, 0);
  view.PageLayout.EntryOffset[0] = 0.25f;
  for (MarkButton b : {MarkButton::Left, MarkButton::Right, MarkButton::Middle}) {
    // Every button is tried at the one trace's row in the scale area; none returns true or changes
    // state.
    EXPECT_FALSE(Press(b, 0, TraceRow(0)));
  }
  EXPECT_EQ(view.DragMode, 0);
  EXPECT_EQ(view.RepaintRequested, 0);
  EXPECT_EQ(view.PageLayout.EntryOffset[0], 0.25f);
  EXPECT_EQ(view.Mark1X, 10);
}

TEST_F(MarkMoves, ARightPressPutsAMovedPageChannelBackAndRepaintsOnlyThen) {
  SetPage(2, 0);
  view.DragChannel = -1;
  EXPECT_FALSE(Press(MarkButton::Right, 0, TraceRow(1)));
  // The right press picks entry 1, but its offset is already 0, so no repaint is asked for.
  EXPECT_EQ(view.DragChannel, 1);
  EXPECT_EQ(view.RepaintRequested, 0);  // already at its row

  view.PageLayout.EntryOffset[1] = 0.1f;
  // TraceRow includes the 0.1 offset, so this presses 6 rows below the moved trace.
  Press(MarkButton::Right, 2, TraceRow(1) + 6);  // half a text height away still hits
  EXPECT_EQ(view.PageLayout.EntryOffset[1], 0.0f);
  EXPECT_EQ(view.RepaintRequested, 1);
  EXPECT_EQ(view.DragMode, 0);
  EXPECT_EQ(view.Mark1X, 10);  // marks never move here
}

TEST_F(MarkMoves, APressBesideEveryTraceOrOnThePlotPicksNoPageChannel) {
  SetPage(2, 0);
  view.DragChannel = -1;
  // 7 rows is more than half of the 12-row text height, so no trace is hit.
  Press(MarkButton::Left, 0, TraceRow(0) + 7);
  EXPECT_EQ(view.DragMode, 0);
  EXPECT_EQ(view.DragChannel, -1);
  // On the plot the press moves the marks as usual.
  EXPECT_TRUE(Press(MarkButton::Left, plot.L + 1, TraceRow(0)));
  EXPECT_EQ(view.DragMode, 1);
  // The oscilloscope has no pages.
  view.DragMode = 0;
  display.DataSourceMode = 2;
  // In oscilloscope mode a press at column 0 moves the marks and picks no channel.
  EXPECT_TRUE(Press(MarkButton::Left, 0, TraceRow(0)));
  EXPECT_EQ(view.DragChannel, -1);
}

TEST_F(MarkMoves, ADraggedPageChannelsTraceFollowsTheMouse) {
  struct Case {
    int32_t analog, switches, entry;
    int rowTo;
  } const cases[] = {{2, 0, 0, 150}, {2, 0, 1, 260}, {3, 0, 2, 380}, {2, 2, 3, 300}, {2, 2, 2, 200}};
  for (const Case& c : cases) {
    SetPage(c.analog, c.switches);
    // Switch rows weigh 1, analog rows 2, as the renderer shares them.
    EXPECT_FALSE(Press(MarkButton::Left, 0, TraceRow(c.entry)));  // the marks stay
    EXPECT_EQ(view.DragMode, 2);
    EXPECT_EQ(view.DragChannel, c.entry);
    // TraceRow truncates to a whole row, so the press moves the trace by less than one row.
    EXPECT_NEAR(view.PageLayout.EntryOffset[static_cast<size_t>(c.entry)], 0.0f, 1.0f / plot.H);
    // Cleared so the check below sees the drag itself ask for a repaint.
    view.RepaintRequested = 0;
    DragPageChannel(view, plot, c.rowTo);
    EXPECT_EQ(view.RepaintRequested, 1);
    EXPECT_NEAR(TraceRow(c.entry), c.rowTo, 1) << "entry " << c.entry;
    // SetPage leaves DragMode alone, so it is reset before the next case.
    view.DragMode = 0;
  }
}

TEST_F(MarkMoves, APageChannelIsDraggedNoFurtherThanThePlot) {
  SetPage(2, 0);
  view.DragChannel = 0;
  DragPageChannel(view, plot, -50);  // row 0 of the plot: 100 above the centre
  // Entry 0's centre is at plot row 100 of 400, so row 0 gives -100 / 400.
  EXPECT_FLOAT_EQ(view.PageLayout.EntryOffset[0], -100.0f / 400.0f);
  DragPageChannel(view, plot, 1000);  // row H
  // Row 1000 is clamped to row H = 400, which is 300 rows below the centre.
  EXPECT_FLOAT_EQ(view.PageLayout.EntryOffset[0], 300.0f / 400.0f);
}

TEST_F(MarkMoves, PageTablesOfAnotherConfigurationAreNeverReadOutside) {
  SetPage(2, 0);
  view.PageLayout.PageChannels = {5};  // more entries than the tables hold
  view.PageLayout.EntryOffset.resize(2);
  // Row 398 falls where entries past the two held would sit.
  Press(MarkButton::Left, 0, 398);
  view.BegDispChannel = 7;  // no such page
  Press(MarkButton::Left, 0, TraceRow(0));
  view.DragChannel = 9;
  DragPageChannel(view, plot, 100);
  // Neither the out-of-range page, nor the entry count, nor DragChannel 9 starts a drag or asks
  // for a repaint.
  EXPECT_EQ(view.DragMode, 0);
  EXPECT_EQ(view.RepaintRequested, 0);
}

TEST_F(MarkMoves, ALabelPressStepsItsMarkLeftAndUpButNeverOffTheScreen) {
  struct Case {
    int mark;
    MarkButton button;
    int32_t x, y, wantX, wantY;
  } const cases[] = {
      {1, MarkButton::Left, 1, 50, 1, 49},  // the cursor stays at 1, the level still moves
      {1, MarkButton::Left, 10, 50, 9, 49},
      {2, MarkButton::Left, 10, 50, 9, 49},
      {1, MarkButton::Right, 10, 50, 10, 50},
      {2, MarkButton::Right, 300, 50, 100, 50},  // any button brings the cursor back
  };
  for (const Case& c : cases) {
    // References let one loop step either mark.
    int32_t& x = c.mark == 1 ? view.Mark1X : view.Mark2X;
    int32_t& y = c.mark == 1 ? view.Mark1Y : view.Mark2Y;
    x = c.x;
    y = c.y;
    // The left button moves the cursor one point left and the level one row up. Any button pulls a
    // cursor past DisplayWidth back to 100.
    StepMarkFromLabel(view, c.mark, c.button);
    EXPECT_EQ(x, c.wantX);
    EXPECT_EQ(y, c.wantY);
  }
}

}  // namespace
