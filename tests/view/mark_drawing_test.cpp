// The marks' lines over the picture and their labels painted into it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "common/LiveConfig.h"
#include "platform/RecordedTextBoxes.h"
#include "platform/RecordingCanvas.h"
#include "view/MarkDrawing.h"
#include "view/Palette.h"

namespace {

using namespace quelvar;
using namespace quelvar::platform;

constexpr Color kYellow{255, 255, 0};
constexpr Color kRed{255, 0, 0};

class MarkDrawing : public ::testing::Test {
 protected:
  MarkDrawing() {
    ViewOptions options;
    options.ScaleOut = false;
    plot = MarkPlotOf(options, ScaleLabelMetrics{}, 504, 403);  // L 4, T 2, W 499, H 400
    view.DisplayWidth = 100;
    view.Mark1X = 1;    // column 4
    view.Mark2X = 100;  // column 503
    view.Mark1Y = 50;
    view.Mark2Y = 300;
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const CanvasOp& op : canvas.OpsOf(CanvasOp::Kind::Line)) lines.push_back(op.ToString());
    return lines;
  }

  MarkPlot plot;
  WaveViewState view;
  MarkColours colours{kYellow, kRed};
  RecordingCanvas canvas{504, 403};
};

TEST(MarkColours, Mark1IsTheYellowSlotAndMark2TheRedSlotOfTheSchemesRow) {
  LiveConfig config;
  config.ColorPalette[kPaletteRowBlack][kSlotYellowMark] = 0x0000FFFF;
  config.ColorPalette[kPaletteRowBlack][kSlotRedMark] = 0x000000FF;
  config.ColorPalette[kPaletteRowWhite][kSlotYellowMark] = 0x00008080;
  config.ColorPalette[kPaletteRowWhite][kSlotRedMark] = 0x00000080;
  const MarkColours black = MarkColoursOf(config, 0);
  EXPECT_EQ(black.mark1, kYellow);
  EXPECT_EQ(black.mark2, kRed);
  const MarkColours white = MarkColoursOf(config, 1);
  EXPECT_EQ(white.mark1, (Color{128, 128, 0}));
  EXPECT_EQ(white.mark2, (Color{128, 0, 0}));
}

TEST_F(MarkDrawing, CursorsSpanThePlotHeightInTheirMarksColours) {
  DrawMarkLines(canvas, view, plot, colours, false);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"line (4,2)-(4,402) pen #FFFF00 1 solid",
                                               "line (503,2)-(503,402) pen #FF0000 1 solid"}));
}

TEST_F(MarkDrawing, LevelLinesSpanThePlotWidthAndAreJoinedInMark2sColour) {
  DrawMarkLines(canvas, view, plot, colours, true);
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "line (4,2)-(4,402) pen #FFFF00 1 solid",
                         "line (4,50)-(503,50) pen #FFFF00 1 solid",
                         "line (503,2)-(503,402) pen #FF0000 1 solid",
                         "line (4,300)-(503,300) pen #FF0000 1 solid",
                         "line (4,50)-(503,300) pen #FF0000 1 solid",
                     }));
}

TEST_F(MarkDrawing, OscilloscopeDrawsOnlyTheLinesThatAreOnAndNeverJoinsThem) {
  DrawOscMarkLines(canvas, view, plot, colours, true, false);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"line (4,2)-(4,402) pen #FFFF00 1 solid",
                                               "line (503,2)-(503,402) pen #FF0000 1 solid"}));
  canvas.Clear();
  DrawOscMarkLines(canvas, view, plot, colours, false, true);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"line (4,50)-(503,50) pen #FFFF00 1 solid",
                                               "line (4,300)-(503,300) pen #FF0000 1 solid"}));
  canvas.Clear();
  DrawOscMarkLines(canvas, view, plot, colours, true, true);
  EXPECT_EQ(Lines().size(), 4u);
}

// Recording metrics in a size-10 font: 10 pixels a character, lines 20 high.
TEST_F(MarkDrawing, APaintedLabelWritesItsLinesBesideItsMark) {
  canvas.SetFont({"Times New Roman", 10, 0, kBlack});
  const PaintedMarkLabel label{"ab\n\rcdef\n\r", 100, 50, kYellow};
  EXPECT_EQ(PaintMarkLabel(canvas, label, 0, 504, false, false), 108);
  const std::vector<CanvasOp> texts = canvas.OpsOf(CanvasOp::Kind::Text);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].ToString(), "text (104,46) \"ab\" font \"Times New Roman\" 10 #FFFF00 on #000000");
  EXPECT_EQ(texts[1].ToString(), "text (104,66) \"cdef\" font \"Times New Roman\" 10 #FFFF00 on #000000");
}

TEST_F(MarkDrawing, APaintedLabelThatDoesNotFitRightOfItsMarkGoesLeftOfIt) {
  canvas.SetFont({"Times New Roman", 10, 0, kBlack});
  // The widest line (4 characters, 40 pixels) decides.
  const PaintedMarkLabel label{"ab\n\rcdef", 460, 50, kRed};
  EXPECT_EQ(PaintMarkLabel(canvas, label, 0, 504, true, true), 412);
  const std::vector<CanvasOp> texts = canvas.OpsOf(CanvasOp::Kind::Text);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].ToString(), "text (408,46) \"ab\" font \"Times New Roman\" 10 #FF0000 transparent");
}

TEST_F(MarkDrawing, APaintedLabelOnTheWhiteSchemeIsOnWhite) {
  canvas.SetFont({"Times New Roman", 10, 0, kBlack});
  PaintMarkLabel(canvas, {"x", 10, 10, kRed}, 0, 504, true, false);
  EXPECT_EQ(canvas.OpsOf(CanvasOp::Kind::Text).at(0).brush, (Brush{kWhite, BrushStyle::Solid}));
}

// --- Placing both labels ---------------------------------------------------

// A label of a title, a time and a line per shown channel.
std::string LabelOf(int channels) {
  std::string text = "瞬时值:-1s469.6ms\n\r(相对时间:-69.6ms)";
  for (int c = 0; c < channels; ++c) text += "\n\rChn" + std::to_string(c) + ": -0.0318V";
  return text;
}

// Both labels measured, placed and painted as a window does while live data
// run; the texts of each label, in order.
std::array<std::vector<CanvasOp>, 2> PaintBoth(RecordingCanvas& canvas, const MarkPlot& plot,
                                               const std::array<std::string, 2>& captions,
                                               const std::array<int, 2>& columns, const std::array<int, 2>& rows) {
  std::array<MarkLabelBox, 2> boxes;
  for (size_t i = 0; i < 2; ++i) {
    const PaintedLabelSize size = MeasurePaintedMarkLabel(canvas, captions[i]);
    boxes[i] = {columns[i], rows[i], size.Width, size.Height, kPaintedMarkLabelShift};
  }
  const std::array<Point, 2> corners = MarkLabelCorners(plot, boxes);
  std::array<std::vector<CanvasOp>, 2> texts;
  for (size_t i = 0; i < 2; ++i) {
    canvas.Clear();
    PaintMarkLabelAt(canvas, captions[i], corners[i], i == 0 ? kYellow : kRed, false, true);
    texts[i] = canvas.OpsOf(CanvasOp::Kind::Text);
  }
  return texts;
}

TEST_F(MarkDrawing, LabelsStayInThePlotAndOffEachOther_MarkLabelOutgrowsItsPlace_TwoMarkLabelsOnTopOfEachOther) {
  canvas.SetFont({"Times New Roman", 10, 0, kBlack});  // lines 20 high, 10 pixels a character
  struct Case {
    int channels;
    std::array<int, 2> columns;
    std::array<int, 2> rows;
  } cases[] = {
      {1, {4, 503}, {50, 300}},    // apart, each where its mark puts it
      {8, {4, 503}, {50, 300}},    // mark 2's label would run off the bottom
      {8, {100, 110}, {10, 10}},   // the default marks of a window: one over the other
      {8, {200, 200}, {390, 2}},   // both at one column
      {16, {4, 503}, {300, 300}},  // 18 lines each: 360 of the 400 rows
      {4, {480, 500}, {200, 210}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, columns " << c.columns[0] << ", " << c.columns[1]
                                    << ", rows " << c.rows[0] << ", " << c.rows[1]);
    const std::string caption = LabelOf(c.channels);
    const auto texts = PaintBoth(canvas, plot, {caption, caption}, c.columns, c.rows);
    for (const auto& label : texts) {
      ASSERT_EQ(label.size(), static_cast<size_t>(c.channels) + 2);
      for (const CanvasOp& op : label) {
        const Rect box = testing_boxes::TextBox(op);
        EXPECT_GE(box.left, plot.L) << op.text;
        EXPECT_LE(box.right, plot.L + plot.W + 1) << op.text;
        EXPECT_GE(box.top, plot.T) << op.text;
        EXPECT_LE(box.bottom, plot.T + plot.H + 1) << op.text;
      }
    }
    for (const CanvasOp& one : texts[0]) {
      for (const CanvasOp& two : texts[1]) {
        EXPECT_FALSE(testing_boxes::Overlap(testing_boxes::TextBox(one), testing_boxes::TextBox(two)))
            << "'" << two.text << "' over '" << one.text << "'";
      }
    }
  }
}

TEST_F(MarkDrawing, LabelsApartAndWithinThePlotStandWhereTheirMarksPutThem) {
  struct Case {
    std::array<int, 2> columns, rows, widths, heights;
  } cases[] = {
      {{4, 503}, {50, 300}, {80, 80}, {40, 40}},     // right of mark 1, left of mark 2; both below their rows
      {{100, 300}, {380, 100}, {60, 60}, {60, 60}},  // mark 1's does not fit below its row: above it
  };
  for (const Case& c : cases) {
    const std::array<MarkLabelBox, 2> boxes{MarkLabelBox{c.columns[0], c.rows[0], c.widths[0], c.heights[0]},
                                            MarkLabelBox{c.columns[1], c.rows[1], c.widths[1], c.heights[1]}};
    const std::array<Point, 2> corners = MarkLabelCorners(plot, boxes);
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(corners[i].x, MarkLabelLeft(0, plot.ImageWidth, c.columns[i], c.widths[i])) << i;
      EXPECT_EQ(corners[i].y, MarkLabelTop(0, plot.ImageHeight, c.heights[i], c.rows[i])) << i;
    }
  }
}

TEST_F(MarkDrawing, MarkTwosLabelMovesTheNearerWayClearOfMarkOnesAndLabelOneStays) {
  // Both below row 100 at columns 100 and 120: label 2 goes below label 1
  // (row 108 + 50 + 2); above it would be as far, and below is taken then.
  const std::array<MarkLabelBox, 2> boxes{MarkLabelBox{100, 100, 80, 50}, MarkLabelBox{120, 100, 80, 50}};
  const std::array<Point, 2> corners = MarkLabelCorners(plot, boxes);
  EXPECT_EQ(corners[0], (Point{108, 108}));
  EXPECT_EQ(corners[1], (Point{128, 160}));
  // Labels as high as the plot have no room above or below: label 2 goes
  // beside label 1 (208 + 80 + 2), nearer than to the left of its mark.
  const std::array<MarkLabelBox, 2> tall{MarkLabelBox{200, 2, 80, 390}, MarkLabelBox{210, 2, 80, 390}};
  const std::array<Point, 2> beside = MarkLabelCorners(plot, tall);
  EXPECT_EQ(beside[0].x, 208);
  EXPECT_EQ(beside[1], (Point{290, 10}));
  // Near the right edge there is no room right of label 1: label 2 goes
  // left of it, nearer than left of its own mark (410 - 80 - 8).
  const std::array<MarkLabelBox, 2> right{MarkLabelBox{400, 2, 80, 390}, MarkLabelBox{410, 2, 80, 390}};
  EXPECT_EQ(MarkLabelCorners(plot, right)[1], (Point{408 - 2 - 80, 10}));
}

// --- Keeping off the first tick's time ------------------------------------

TEST_F(MarkDrawing, LabelsKeepOffTheFirstTicksTime_MarkLabelOverTheFirstTickTime) {
  // The first tick's time ("-1s400ms") where the time axis wrote it, at the
  // plot's top left: the one text the relative times count from.
  canvas.SetFont({"Times New Roman", 10, 0, kBlack});  // lines 20 high, 10 pixels a character
  MarkPlot p = plot;
  p.FirstTickText = {4, 19, 76, 37};
  struct Case {
    int channels;
    std::array<int, 2> columns;
    std::array<int, 2> rows;
  } cases[] = {
      {1, {4, 503}, {10, 300}},     // mark 1's label beside its mark falls on it
      {8, {4, 10}, {10, 10}},       // both there, one over the other
      {1, {60, 30}, {2, 2}},        // mark 2's label left of its mark falls on it
      {4, {480, 500}, {200, 210}},  // far from it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, columns " << c.columns[0] << ", " << c.columns[1]
                                    << ", rows " << c.rows[0] << ", " << c.rows[1]);
    const std::string caption = LabelOf(c.channels);
    const auto texts = PaintBoth(canvas, p, {caption, caption}, c.columns, c.rows);
    for (const auto& label : texts) {
      for (const CanvasOp& op : label) {
        const Rect box = testing_boxes::TextBox(op);
        EXPECT_FALSE(testing_boxes::Overlap(box, p.FirstTickText)) << op.text;
        EXPECT_GE(box.left, p.L) << op.text;
        EXPECT_LE(box.bottom, p.T + p.H + 1) << op.text;
      }
    }
    for (const CanvasOp& one : texts[0]) {
      for (const CanvasOp& two : texts[1]) {
        EXPECT_FALSE(testing_boxes::Overlap(testing_boxes::TextBox(one), testing_boxes::TextBox(two)))
            << "'" << two.text << "' over '" << one.text << "'";
      }
    }
  }
  // The least move: just below it, rather than right of it; a label clear
  // of it stays where its mark puts it.
  const std::array<MarkLabelBox, 2> boxes{MarkLabelBox{4, 10, 80, 40}, MarkLabelBox{400, 200, 80, 40}};
  EXPECT_EQ(MarkLabelCorners(p, boxes), (std::array<Point, 2>{Point{12, 39}, Point{408, 208}}));
  p.FirstTickText = {};
  EXPECT_EQ(MarkLabelCorners(p, boxes), (std::array<Point, 2>{Point{12, 18}, Point{408, 208}}));
}

// --- Keeping clear of the scale texts -------------------------------------

TEST_F(MarkDrawing, LabelsLeftBoundIsThePlotsEdgeOrJustRightOfTheScaleTexts) {
  struct Case {
    int left, width, scaleRight, bound;
  } cases[] = {
      {4, 499, 0, 4},       // no scale text drawn
      {40, 460, 30, 40},    // texts within the margin
      {4, 499, 60, 64},     // texts 56 pixels into the plot: 4 pixels right of them
      {4, 499, 1000, 503},  // texts wider than the plot: never beyond its right edge
  };
  for (const Case& c : cases) {
    MarkPlot p = plot;
    p.L = c.left;
    p.W = c.width;
    p.ScaleTextRight = c.scaleRight;
    EXPECT_EQ(MarkLabelLeftBound(p), c.bound) << c.left << ", " << c.scaleRight;
  }
}

TEST_F(MarkDrawing, LabelsStartRightOfTheScaleTextsAndElsewhereStandWhereTheirMarksPutThem) {
  struct Case {
    const char* what;
    int scaleRight;
    std::array<int, 2> columns, widths;
    std::array<Point, 2> corners;
  } cases[] = {
      {"mark 1 at the plot's edge: its label at the bound", 60, {4, 503}, {80, 80}, {Point{64, 58}, Point{415, 308}}},
      {"no scale text: beside the mark", 0, {4, 503}, {80, 80}, {Point{12, 58}, Point{415, 308}}},
      {"mark 1 right of the texts: beside it", 60, {100, 503}, {80, 80}, {Point{108, 58}, Point{415, 308}}},
      {"label wider than the room right of the texts", 60, {4, 503}, {600, 80}, {Point{64, 58}, Point{415, 308}}},
      {"mark 2 at the plot's edge too", 60, {4, 4}, {80, 80}, {Point{64, 58}, Point{64, 308}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MarkPlot p = plot;
    p.ScaleTextRight = c.scaleRight;
    const std::array<MarkLabelBox, 2> boxes{MarkLabelBox{c.columns[0], 50, c.widths[0], 40},
                                            MarkLabelBox{c.columns[1], 300, c.widths[1], 40}};
    EXPECT_EQ(MarkLabelCorners(p, boxes), c.corners);
  }
}

TEST_F(MarkDrawing, APaintedLabelsTextStartsRightOfTheScaleTexts) {
  canvas.SetFont({"Times New Roman", 10, 0, kBlack});
  MarkPlot p = plot;
  p.ScaleTextRight = 60;
  const auto texts = PaintBoth(canvas, p, {LabelOf(1), LabelOf(1)}, {4, 4}, {50, 50});
  for (const auto& label : texts) {
    int left = plot.ImageWidth;
    for (const CanvasOp& op : label) left = std::min(left, testing_boxes::TextBox(op).left);
    EXPECT_EQ(left, 64);
  }
}

TEST_F(MarkDrawing, MarkTwosLabelClearingMarkOnesNeverGoesLeftOfTheScaleTexts) {
  // A plot 300 wide for the case where only the room left of label 1 is
  // free, and that room is under the scale texts.
  MarkPlot narrow = plot;
  narrow.W = 299;
  narrow.ImageWidth = 304;
  narrow.ScaleTextRight = 60;
  MarkPlot wide = plot;
  wide.ScaleTextRight = 60;
  struct Case {
    const char* what;
    MarkPlot plot;
    std::array<MarkLabelBox, 2> boxes;
    std::array<Point, 2> corners;
  } cases[] = {
      // Both at the plot's edge: label 2 goes below label 1, at the bound.
      {"one over the other",
       wide,
       {MarkLabelBox{4, 100, 80, 50}, MarkLabelBox{4, 100, 80, 50}},
       {Point{64, 108}, Point{64, 160}}},
      // As high as the plot: beside label 1, right of it, since left of it
      // is under the texts.
      {"beside", wide, {MarkLabelBox{4, 2, 80, 390}, MarkLabelBox{10, 2, 80, 390}}, {Point{64, 10}, Point{146, 10}}},
      // Right of label 1 runs off the plot and left of it is under the
      // texts: label 2 fits nowhere and stays.
      {"nowhere",
       narrow,
       {MarkLabelBox{100, 2, 100, 390}, MarkLabelBox{120, 2, 100, 390}},
       {Point{108, 10}, Point{128, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::array<Point, 2> corners = MarkLabelCorners(c.plot, c.boxes);
    EXPECT_EQ(corners, c.corners);
    for (const Point& corner : corners) EXPECT_GE(corner.x, MarkLabelLeftBound(c.plot));
  }
}

}  // namespace
