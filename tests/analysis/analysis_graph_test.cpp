// The analysis-result graph: its Y and X scales, the drawing on a canvas
// (frame, labels, curve, invalid data), the cursors, zoom and the value grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysis/AnalysisGraph.h"
#include "platform/RecordedTextBoxes.h"
#include "platform/RecordingCanvas.h"

namespace {

using namespace quelvar;
using platform::CanvasOp;
using platform::RecordingCanvas;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A result of the given values at abscissae 0, 10, 20, ...
AnalysisResult ResultOf(const std::vector<double>& y) {
  // Abscissae step by 10, so point i sits at x = 10 i; the result is a power-density curve named
  // U1 with Valid set.
  std::vector<double> x(y.size());
  for (size_t i = 0; i < x.size(); ++i) x[i] = 10.0 * static_cast<double>(i);
  AnalysisResult r;
  StoreAnalysisResult(r, kAnalysisPowerDensity, x, y, "U1", "");
  r.Valid = 1;
  return r;
}

// A view as a hand-over leaves it: whole curve, zoom 1.
ResultViewState ViewOf(const AnalysisResult& r, bool logAxis = false) {
  ResultViewState v;
  // The Y extremes are loaded before the view is set to show every point.
  LoadResultExtremes(r, v);
  v.VisiblePoints = r.Points;
  v.LogAxis = logAxis ? 1 : 0;
  return v;
}

std::vector<CanvasOp> TextsOf(const RecordingCanvas& c) { return c.OpsOf(CanvasOp::Kind::Text); }

bool HasText(const RecordingCanvas& c, const std::string& text) {
  const auto texts = TextsOf(c);
  return std::any_of(texts.begin(), texts.end(), [&](const CanvasOp& op) { return op.text == text; });
}

// Ops drawn with the curve's pen colour.
std::vector<CanvasOp> CurveOps(const RecordingCanvas& c, platform::Color colour = {0, 0, 255}) {
  // Line ops are matched by pen colour and Pixel ops by their own colour. The default is the blue
  // that the colour drawing uses for the curve.
  std::vector<CanvasOp> curve;
  for (const CanvasOp& op : c.Ops()) {
    if ((op.kind == CanvasOp::Kind::Line && op.pen.color == colour) ||
        (op.kind == CanvasOp::Kind::Pixel && op.color == colour)) {
      curve.push_back(op);
    }
  }
  return curve;
}

TEST(ResultYScale, StepsAndDivisionsOfTypicalRanges) {
  struct Case {
    double bottom, top;
    double step, lo, hi;
    int32_t divisions;
  };
  // Each case gives bottom, top, then the expected step, covered range and division count. For
  // −56.7 .. 123.4 the step 40 covers −80 .. 160 in 240 / 40 = 6 divisions.
  const Case cases[] = {
      {0.0, 1.0, 0.2, 0.0, 1.0, 5},
      {-56.7, 123.4, 40.0, -80.0, 160.0, 6},
      // The range whose refinement flipped between 6 and 8 for ever.
      {-8.0, 31.1, 8.0, -8.0, 32.0, 5},
      {0.001, 1000.0, 200.0, 0.0, 1000.0, 5},
      {-1.0, -0.25, 0.2, -1.0, -0.2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bottom << " .. " << c.top);
    const ResultYStep s = FindResultYStep(c.bottom, c.top);
    EXPECT_NEAR(s.Step, c.step, 1e-12 * c.step);
    EXPECT_NEAR(s.Lo, c.lo, 1e-9);
    EXPECT_NEAR(s.Hi, c.hi, 1e-9);
    EXPECT_EQ(s.Divisions, c.divisions);
  }
}

TEST(ResultYScale, EveryRangeEndsWithAFewDivisionsCoveringIt) {
  // Ranges over many magnitudes and offsets, the flip-flopping kind among
  // them: the search always ends, and its scale covers the range.
  for (int e = -12; e <= 12; e += 3) {
    for (int a = -40; a <= 40; a += 7) {
      for (int w = 1; w <= 97; w += 6) {
        // Bottom moves by multiples of 0.37 and width by multiples of 0.41 of a power of ten, over
        // 9 × 12 × 17 = 1836 ranges.
        const double unit = std::pow(10.0, e);
        const double bottom = a * 0.37 * unit;
        const double top = bottom + w * 0.41 * unit;
        const ResultYStep s = FindResultYStep(bottom, top);
        SCOPED_TRACE(testing::Message() << bottom << " .. " << top);
        ASSERT_GT(s.Step, 0.0);
        // Coverage is checked to within a billionth of a step, to allow for rounding.
        EXPECT_LE(s.Lo, bottom + 1e-9 * s.Step);
        EXPECT_GE(s.Hi, top - 1e-9 * s.Step);
        EXPECT_GE(s.Divisions, 2);
        EXPECT_LE(s.Divisions, 12);
      }
    }
  }
}

TEST(ResultYScale, ConstantCurvesGetTwoDivisionsAtAnyMagnitude) {
  for (double v : {0.0, 5.0, -3.25, 1000.0, 1e200, -1e300, 1e-20}) {
    SCOPED_TRACE(v);
    // Zero width still needs a positive finite step and 2 divisions, even near the ends of the
    // double range.
    const ResultYStep s = FindResultYStep(v, v);
    EXPECT_EQ(s.Divisions, 2);
    EXPECT_TRUE(std::isfinite(s.Hi) && std::isfinite(s.Lo) && s.Step > 0.0);
  }
}

TEST(ResultYScale, ZoomDividesTheStepAndTheScrollPositionLowersTheTop) {
  // The base step for this range is 40 over −80 .. 160. Zoom 5 divides it to 8, and position 20
  // lowers the top by 0.2 of the 240 span to 112, with 6 divisions of 8 below it down to 64.
  const ResultYScale s = ComputeResultYScale(-56.7, 123.4, false, 5, 20);
  EXPECT_DOUBLE_EQ(s.Step, 8.0);
  EXPECT_DOUBLE_EQ(s.ViewTop, 160.0 - 240.0 * 0.2);
  EXPECT_DOUBLE_EQ(s.ViewBottom, s.ViewTop - 6 * 8.0);
  // In dB: 1 .. 100 is 0 .. 20 dB, by 4 dB.
  const ResultYScale db = ComputeResultYScale(1.0, 100.0, true, 1, 0);
  EXPECT_DOUBLE_EQ(db.ViewTop, 20.0);
  EXPECT_DOUBLE_EQ(db.ViewBottom, 0.0);
  EXPECT_EQ(db.Divisions, 5);
}

TEST(ResultXScale, LabelStepsAndTheEmptyScaleOfOnePoint) {
  // 0 .. 500 is labelled every 50, in 10 steps.
  const ResultXScale s = ComputeResultXScale(0.0, 500.0);
  EXPECT_TRUE(s.Drawn);
  EXPECT_DOUBLE_EQ(s.Step, 50.0);
  EXPECT_EQ(s.Count, 10);
  const ResultXScale odd = ComputeResultXScale(3.0, 17.0);
  EXPECT_DOUBLE_EQ(odd.Step, 5.0);  // half or whole powers of ten
  EXPECT_EQ(odd.Count, 4);
  // There is no scale for zero width, a reversed range or an infinite end.
  EXPECT_FALSE(ComputeResultXScale(7.0, 7.0).Drawn);
  EXPECT_FALSE(ComputeResultXScale(7.0, 3.0).Drawn);
  EXPECT_FALSE(ComputeResultXScale(0.0, kInf).Drawn);
}

TEST(ResultExtremes, NotANumberBendsTheExtremesAsRecordedAndInvalidatesAtTheEnds) {
  struct Case {
    std::vector<double> y;
    bool drawable;
    double yMin, yMax;
  };
  // Each case gives the curve, whether it can be drawn, and the extremes expected when it can. The
  // last three cases put the span limit between a span of 2e300, which is drawable, and one of
  // 1.5e301, which is not.
  const Case cases[] = {
      {{1.0, kNaN, 3.0, 2.0}, true, 1.0, 3.0},
      // The value after a NaN takes the maximum, even a smaller one.
      {{5.0, kNaN, 2.0}, true, 2.0, 2.0},
      {{kNaN, 1.0, 2.0}, false, 0, 0},
      {{1.0, 2.0, kNaN}, false, 0, 0},
      {{1.0, kInf, 2.0}, false, 0, 0},
      {{1.0, -kInf, 2.0}, false, 0, 0},
      // A span beyond a double's range once got a clamped axis that did not
      // cover the curve, without a message.
      {{-1e308, 1e308}, false, 0, 0},
      {{0.0, 1.5e301}, false, 0, 0},
      {{-1e300, 1e300}, true, -1e300, 1e300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.y));
    ResultViewState v;
    LoadResultExtremes(ResultOf(c.y), v);
    EXPECT_EQ(ResultExtremesDrawable(v), c.drawable);
    // Extremes are only compared for drawable curves.
    if (!c.drawable) continue;
    EXPECT_EQ(v.YMin, c.yMin);
    EXPECT_EQ(v.YMax, c.yMax);
  }
}

TEST(ResultGraph, InvalidDataShowsOnlyItsMessage) {
  for (const std::vector<double>& y : {std::vector<double>{kNaN, 1.0, 2.0}, std::vector<double>{1.0, 2.0, kNaN},
                                       std::vector<double>{1.0, kInf, 2.0}, std::vector<double>{-1e308, 0.0, 1e308}}) {
    const AnalysisResult r = ResultOf(y);
    ResultViewState v = ViewOf(r);
    RecordingCanvas canvas(400, 300);
    DrawResultGraph(canvas, r, v, {});
    const auto texts = TextsOf(canvas);
    // The message is the only text and is drawn at (0, 5); the readout draws nothing at all for
    // the same data.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "存在无效数据");
    EXPECT_EQ(texts[0].from, (platform::Point{0, 5}));
    EXPECT_TRUE(CurveOps(canvas).empty());
    canvas.Clear();
    DrawResultReadout(canvas, r, v, false);
    EXPECT_TRUE(canvas.Ops().empty());
  }
}

TEST(ResultGraph, FrameLabelsAndYScaleOfALinearCurve) {
  const AnalysisResult r = ResultOf({0.0, 0.5, 1.0, 0.25});
  ResultViewState v = ViewOf(r);
  RecordingCanvas canvas(400, 300);  // text: 9 px a character, 18 px high
  // Returns false here; true is seen below, when a log axis falls back to linear.
  EXPECT_FALSE(DrawResultGraph(canvas, r, v, {}));
  // 54 px is 6 label characters of 9 px.
  EXPECT_EQ(v.PlotRect.left, 54);
  // The axis title at y = 5, 18 high, then a pixel, then the top Y label's
  // upper half (9 px) above the plot.
  EXPECT_EQ(v.PlotRect.top, 5 + 18 + 1 + 9);
  // Width 345 = 400 − 54 − 1, and height 221 = 300 − 33 − 36 − 10.
  EXPECT_EQ(v.PlotRect.width, 400 - 54 - 1);
  EXPECT_EQ(v.PlotRect.height, 300 - 33 - 36 - 10);
  // Grey canvas, white plot.
  const auto fills = canvas.OpsOf(CanvasOp::Kind::FillRect);
  ASSERT_GE(fills.size(), 2u);
  EXPECT_EQ(fills[0].brush.color, (platform::Color{128, 128, 128}));
  EXPECT_EQ(fills[1].brush.color, platform::kWhite);
  EXPECT_TRUE(HasText(canvas, "功率谱"));
  EXPECT_TRUE(HasText(canvas, "U1的功率谱"));
  EXPECT_TRUE(HasText(canvas, "频率(Hz)"));
  // Y labels 0 .. 1 by 0.2 at the left, the top one at the plot's top.
  for (const char* label : {"0", "0.2", "0.4", "0.6", "0.8", "1"}) EXPECT_TRUE(HasText(canvas, label)) << label;
  for (const CanvasOp& op : TextsOf(canvas)) {
    if (op.text == "1" && op.from.x == 0) {
      // The top label "1" is centred on the plot's top edge: 18 px high text drawn from 33 − 9 =
      // 24.
      EXPECT_EQ(op.from.y, 33 - 9);
    }
  }
}

// Texts drawn from x = 0 other than the axis title: the Y labels.
std::vector<CanvasOp> YLabelsOf(const RecordingCanvas& c, const std::string& axisTitle) {
  // Relies on the axis title and the Y labels being the only texts drawn from x = 0.
  std::vector<CanvasOp> labels;
  for (const CanvasOp& op : TextsOf(c)) {
    if (op.from.x == 0 && op.text != axisTitle) labels.push_back(op);
  }
  return labels;
}

TEST(ResultGraphLayout, YLabelsEndShortOfTheTicksAndNoTextsPrintOverEachOther) {
  struct Case {
    std::vector<double> y;
    bool logAxis;
    int32_t visible = 0;  // 0: the whole curve
    int32_t xPosition = 0;
    int height = 300;
  };
  // The cases mix tiny, large, negative and dB ranges, a view of 4 of 8 points scrolled to point
  // 4, and a canvas only 150 px high.
  const Case cases[] = {
      {{0.0, 0.5, 1.0, 0.25}, false},
      // Labels wider than "10.000": they used to run into the ticks.
      {{0.00012, 0.00098, 0.0005}, false},
      {{-123456.0, 5.0, 17.0}, false},
      {{1e-12, 3e-10, 1e-11}, true},  // -120 .. -95 dB
      {{2.5e-3, 1.6e-2, 7e-3}, false},
      // A wide lowest Y label over a first X label on the left edge.
      {{-0.00098, -0.00012, -0.0005, -0.0007, -0.0003, -0.0009, -0.0001, -0.0004}, false, 4, 4},
      // The smallest window: divisions lower than a label.
      {{0.0, 0.5, 1.0, 0.25}, false, 0, 0, 150},
  };
  for (const Case& c : cases) {
    const AnalysisResult r = ResultOf(c.y);
    ResultViewState v = ViewOf(r, c.logAxis);
    if (c.visible > 0) v.VisiblePoints = c.visible;
    RecordingCanvas canvas(400, c.height);
    ResultGraphInput input;
    input.XPosition = c.xPosition;
    DrawResultGraph(canvas, r, v, input);
    // An empty result from Overprints is the expectation that no two texts collide.
    EXPECT_EQ(testing_boxes::Overprints(TextsOf(canvas)), std::vector<std::string>{});
    const std::string title = r.YLabel + (c.logAxis ? "(dB)" : "");
    const std::vector<CanvasOp> labels = YLabelsOf(canvas, title);
    SCOPED_TRACE(labels.front().text);
    ASSERT_GE(labels.size(), 3u);
    const std::vector<CanvasOp> titles = testing_boxes::TextOps(canvas, title);
    ASSERT_EQ(titles.size(), 1u);
    for (const CanvasOp& label : labels) {
      // Each label's box must end left of the plot and must not touch the single axis title.
      EXPECT_LT(testing_boxes::TextBox(label).right, v.PlotRect.left) << label.text;
      EXPECT_FALSE(testing_boxes::Overlap(testing_boxes::TextBox(label), testing_boxes::TextBox(titles[0])))
          << label.text << " under the axis title";
    }
    // The ticks start at the plot's left edge.
    for (const CanvasOp& line : canvas.OpsOf(CanvasOp::Kind::Line)) {
      // Horizontal lines are the Y ticks and grid lines; none may start left of the plot.
      if (line.from.y == line.to.y) {
        EXPECT_GE(std::min(line.from.x, line.to.x), v.PlotRect.left);
      }
    }
  }
}

TEST(ResultGraph, LastPointAndLastAbscissaBothStandOnTheRightEdge) {
  // Eleven points with values 0..10 at x 0..100.
  std::vector<double> y(11);
  for (size_t i = 0; i < y.size(); ++i) y[i] = static_cast<double>(i);
  const AnalysisResult r = ResultOf(y);  // X 0 .. 100
  ResultViewState v = ViewOf(r);
  RecordingCanvas canvas(400, 300);
  DrawResultGraph(canvas, r, v, {});
  const int right = v.PlotRect.left + v.PlotRect.width;
  const auto curve = CurveOps(canvas);
  ASSERT_FALSE(curve.empty());
  EXPECT_EQ(curve.front().from.x, v.PlotRect.left);
  // The last point is drawn as a pixel on the plot's right edge and, being the largest value, at
  // its top.
  EXPECT_EQ(curve.back().kind, CanvasOp::Kind::Pixel);
  EXPECT_EQ(curve.back().from.x, right);
  EXPECT_EQ(curve.back().from.y, v.PlotRect.top);  // the largest value at the top
  bool labelled = false;
  for (const CanvasOp& op : TextsOf(canvas)) {
    if (op.text == "50") {
      // A 2-character label is centred by shifting it left 9 px, half of its 18 px width.
      EXPECT_EQ(op.from.x, v.PlotRect.left + v.PlotRect.width / 2 - 9);
    }
    if (op.text == "100") {
      // Centred on the right edge it would pass the canvas: it ends there.
      EXPECT_EQ(op.from.x, 400 - 3 * 9);
      EXPECT_EQ(op.from.y, v.PlotRect.top + v.PlotRect.height + 5);
      labelled = true;
    }
  }
  EXPECT_TRUE(labelled);
}

TEST(ResultGraph, OnePointHasNoXScaleAndStandsAtTheLeftEdge) {
  AnalysisResult r;
  StoreAnalysisResult(r, kAnalysisAutoCorrelation, {2.5}, {0.75}, "U1", "");
  ResultViewState v = ViewOf(r);
  RecordingCanvas canvas(400, 300);
  DrawResultGraph(canvas, r, v, {});
  // With no X scale, no text sits on the label row and no tick rises from the plot's bottom.
  const int labelY = v.PlotRect.top + v.PlotRect.height + 5;
  for (const CanvasOp& op : TextsOf(canvas)) EXPECT_NE(op.from.y, labelY) << op.text;
  const int bottom = v.PlotRect.top + v.PlotRect.height;
  for (const CanvasOp& op : canvas.OpsOf(CanvasOp::Kind::Line)) {
    EXPECT_FALSE(op.from.y == bottom && op.to.x == op.from.x && op.to.y < bottom) << op.ToString();
  }
  const auto curve = CurveOps(canvas);
  ASSERT_EQ(curve.size(), 1u);
  EXPECT_EQ(curve[0].from.x, v.PlotRect.left);
}

TEST(ResultGraph, ConstantCurveIsAHorizontalLineUnderThreeEqualLabels) {
  const AnalysisResult r = ResultOf({1000.0, 1000.0, 1000.0, 1000.0});
  ResultViewState v = ViewOf(r);
  RecordingCanvas canvas(400, 300);
  DrawResultGraph(canvas, r, v, {});
  int labels = 0;
  // Counts Y labels reading 1000 at x = 0. A constant curve gets 2 divisions, hence 3 labels.
  for (const CanvasOp& op : TextsOf(canvas)) labels += op.from.x == 0 && op.text == "1000";
  EXPECT_EQ(labels, 3);
  const auto curve = CurveOps(canvas);
  ASSERT_FALSE(curve.empty());
  for (const CanvasOp& op : curve) {
    // Every curve op lies on a single row.
    EXPECT_EQ(op.from.y, curve[0].from.y);
    if (op.kind == CanvasOp::Kind::Line) {
      EXPECT_EQ(op.to.y, curve[0].from.y);
    }
  }
}

TEST(ResultGraph, NotANumberInsideBreaksTheCurveWithinThePlot) {
  const AnalysisResult r = ResultOf({1.0, 2.0, kNaN, 3.0, 2.0});
  ResultViewState v = ViewOf(r);
  RecordingCanvas canvas(400, 300);
  DrawResultGraph(canvas, r, v, {});
  const ResultPlotRect& p = v.PlotRect;
  const auto curve = CurveOps(canvas);
  int lines = 0;
  // Every op, the points beside the NaN included, stays inside the plot rectangle.
  for (const CanvasOp& op : curve) {
    EXPECT_GE(op.from.x, p.left);
    EXPECT_LE(op.from.x, p.left + p.width);
    EXPECT_GE(op.from.y, p.top);
    EXPECT_LE(op.from.y, p.top + p.height);
    lines += op.kind == CanvasOp::Kind::Line;
  }
  EXPECT_EQ(lines, 2);  // 0-1 and 3-4; nothing to or from the gap
}

TEST(ResultGraph, LogAxisShowsDecibelsAndFallsBackToLinearOnANonPositiveMinimum) {
  const AnalysisResult positive = ResultOf({1.0, 10.0, 100.0});
  // 1 .. 100 is 0 .. 20 dB, labelled every 4.
  ResultViewState v = ViewOf(positive, true);
  RecordingCanvas canvas(400, 300);
  EXPECT_FALSE(DrawResultGraph(canvas, positive, v, {}));
  EXPECT_EQ(v.LogAxis, 1);
  EXPECT_TRUE(HasText(canvas, "功率谱(dB)"));
  for (const char* label : {"0", "4", "8", "12", "16", "20"}) EXPECT_TRUE(HasText(canvas, label)) << label;

  const AnalysisResult withZero = ResultOf({0.0, 1.0, 100.0});
  ResultViewState w = ViewOf(withZero, true);
  RecordingCanvas linear(400, 300);
  // A zero minimum has no logarithm, so the call returns true, clears LogAxis, and the title loses
  // its dB suffix.
  EXPECT_TRUE(DrawResultGraph(linear, withZero, w, {}));
  EXPECT_EQ(w.LogAxis, 0);
  EXPECT_TRUE(HasText(linear, "功率谱"));
  EXPECT_FALSE(HasText(linear, "功率谱(dB)"));
}

TEST(ResultGraph, BlackAndWhiteAndGridLines) {
  const AnalysisResult r = ResultOf({0.0, 0.5, 1.0, 0.25});
  ResultViewState v = ViewOf(r);
  RecordingCanvas plain(400, 300);
  // Brace-initialising the input with a false third member gives the black-and-white drawing: a
  // white background and a black curve instead of a blue one.
  DrawResultGraph(plain, r, v, {0, 0, false});
  EXPECT_EQ(plain.OpsOf(CanvasOp::Kind::FillRect)[0].brush.color, platform::kWhite);
  EXPECT_TRUE(CurveOps(plain).empty());
  EXPECT_FALSE(CurveOps(plain, platform::kBlack).empty());
  // Grid lines run through the plot to its far edges; without them nothing does.
  auto across = [](const RecordingCanvas& c, const ResultPlotRect& p) {
    int n = 0;
    for (const CanvasOp& op : c.OpsOf(CanvasOp::Kind::Line)) {
      // A grid line either reaches the plot's right edge horizontally or its top vertically.
      n += (op.to.x == p.left + p.width && op.from.y == op.to.y) || (op.to.y == p.top && op.from.x == op.to.x);
    }
    return n;
  };
  RecordingCanvas grid(400, 300);
  DrawResultGraph(grid, r, v, {});
  // There are more than 8 such lines with the default grids, and none once both are turned off.
  EXPECT_GT(across(grid, v.PlotRect), 8);
  v.XGridOn = v.YGridOn = 0;
  RecordingCanvas bare(400, 300);
  DrawResultGraph(bare, r, v, {});
  EXPECT_EQ(across(bare, v.PlotRect), 0);
}

TEST(ResultView, ScrollPositionIsKeptWithinTheResult) {
  ResultViewState v;
  v.VisiblePoints = 10;
  // FirstPoint is clamped to points − visible: 100 − 10 = 90.
  PlaceResultView(v, 100, 95);
  EXPECT_EQ(v.FirstPoint, 90);
  PlaceResultView(v, 100, 40);
  EXPECT_EQ(v.FirstPoint, 40);
  v.VisiblePoints = 50;
  // A visible count above the total is cut down to it, and the view starts at 0.
  PlaceResultView(v, 20, 3);
  EXPECT_EQ(v.FirstPoint, 0);
  EXPECT_EQ(v.VisiblePoints, 20);
}

TEST(ResultZoom, XZoomAndTypedFactors) {
  struct Case {
    int32_t points, zoom, visible, largeChange;
  };
  // Each case gives points, zoom, expected visible points and the scroll's large change. The large
  // changes are nine tenths of the visible count rounded down: 513 → 461, 5 → 4.
  const Case cases[] = {
      {513, 1, 513, 461}, {513, 2, 257, 231}, {513, 100, 10, 9}, {5, 1, 5, 4}, {5, 100, 5, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.points << " x" << c.zoom);
    EXPECT_EQ(ResultVisiblePoints(c.points, c.zoom), c.visible);
    EXPECT_EQ(ResultXLargeChange(c.visible), c.largeChange);
  }
  struct Typed {
    const char* text;
    int32_t current, points, factor;
  };
  // A typed factor is capped by the point count (1000 gives 128 on 513 points and 1 on 3) and
  // raised to at least 1. Text that is not a whole number keeps the current factor.
  const Typed typed[] = {
      {"1000", 1, 513, 128}, {"1000", 1, 3, 1}, {"7", 1, 513, 7},  {"abc", 7, 513, 7},
      {"", 9, 513, 9},       {"0", 5, 513, 1},  {"-4", 5, 513, 1}, {"2.5", 3, 513, 3},
  };
  for (const Typed& t : typed) {
    SCOPED_TRACE(t.text);
    EXPECT_EQ(TypedResultXZoom(t.text, t.current, t.points), t.factor);
  }
}

TEST(ResultZoom, YPositionsSnapToTheZoomsPages) {
  // Zoom 5 makes pages of 100 / 5 = 20. Positions snap down to a page start (37 → 20), and 99
  // snaps to 80, the last start.
  EXPECT_EQ(ResultYPage(5), 20);
  EXPECT_EQ(SnapResultYPosition(37, 5), 20);
  for (int32_t p : {0, 20, 40, 60, 80}) EXPECT_EQ(SnapResultYPosition(p, 5), p);
  EXPECT_EQ(SnapResultYPosition(99, 5), 80);
  // Zoom 1 has a single page starting at 0; zoom 100 pages by 1, so 37 stays.
  EXPECT_EQ(SnapResultYPosition(37, 1), 0);
  EXPECT_EQ(SnapResultYPosition(37, 100), 37);
}

TEST(ResultCursors, PressPicksTheNearerCursorAndTheRedOneOnATie) {
  ResultViewState v;
  v.VisiblePoints = 11;
  v.PlotRect = {50, 20, 100, 200};  // 10 pixels a point
  v.CursorPoint1 = 2;
  v.CursorPoint2 = 6;
  PressResultCursor(v, 50 + 40, 100);  // point 4: a tie
  EXPECT_EQ(v.ActiveCursor, 0);
  EXPECT_EQ(v.CursorPoint1, 4);
  // The label follows the press height plus 8: 100 + 8.
  EXPECT_EQ(v.CursorLabelY1, 108);
  EXPECT_EQ(v.CursorDragging, 1);
  PressResultCursor(v, 50 + 61, 5000);  // point 6, nearer the green one
  EXPECT_EQ(v.ActiveCursor, 1);
  EXPECT_EQ(v.CursorPoint2, 6);
  // The press at y 5000 is clamped to the plot's bottom, 20 + 200, before the 8 is added.
  EXPECT_EQ(v.CursorLabelY2, 20 + 200 + 8);
  PressResultCursor(v, 0, 100);  // left of the plot: its first point
  EXPECT_EQ(v.ActiveCursor, 0);
  EXPECT_EQ(v.CursorPoint1, 0);
  // Dragging the second cursor past the right edge stops at the last point, 10.
  MoveResultCursor(v, 1, 5000, 30);  // dragging beyond the plot
  EXPECT_EQ(v.CursorPoint2, 10);
}

TEST(ResultCursors, ReadoutTextsAndTheirPlaceBesideTheLine) {
  AnalysisResult r = ResultOf({1.0, 10.0, 100.0, 1000.0});
  ResultViewState v = ViewOf(r, true);
  // Point 2 has x 20 and y 100, which the log axis shows as 10 log10 100 = 20 dB.
  EXPECT_EQ(ResultReadoutLines(r, v, 2), (std::vector<std::string>{"点:2", "X值:20", "Y值(dB):20"}));
  v.LogAxis = 0;
  EXPECT_EQ(ResultReadoutLines(r, v, 3), (std::vector<std::string>{"点:3", "X值:30", "Y值:1000"}));

  RecordingCanvas canvas(400, 300);
  DrawResultGraph(canvas, r, v, {});
  v.CursorPoint1 = 0;
  v.CursorPoint2 = 99;    // clamped to the last point, at the right edge
  v.CursorLabelY1 = -10;  // clamped to the plot's top
  canvas.Clear();
  DrawResultReadout(canvas, r, v, false);
  // Drawing the readout writes the clamped values back into the view.
  EXPECT_EQ(v.CursorPoint2, 3);
  EXPECT_EQ(v.CursorLabelY1, v.PlotRect.top);
  const int right = v.PlotRect.left + v.PlotRect.width;
  for (const CanvasOp& op : TextsOf(canvas)) {
    // Red texts belong to the first cursor, at the left edge, and are drawn on a solid brush.
    if (op.font.color == platform::Color{255, 0, 0}) {
      EXPECT_EQ(op.from.x, v.PlotRect.left + 5);
      EXPECT_EQ(op.brush.style, platform::BrushStyle::Solid);
    } else {
      // "X值:30" and "Y值:1000" are 7 characters: the widest ends 5 pixels left of the line.
      EXPECT_EQ(op.from.x, right - 5 - 7 * 9) << op.text;
    }
  }
  const auto lines = canvas.OpsOf(CanvasOp::Kind::Line);
  // Two cursor lines; the second stands on the right edge, starting at the plot's top.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].from, (platform::Point{right, v.PlotRect.top}));
  EXPECT_EQ(ResultReadoutLeft(10, 100, {0, 0, 50, 50}), 0);  // never left of the plot
}

TEST(ResultCursors, ReadoutsOfNearbyCursorsDoNotPrintOverEachOther) {
  std::vector<double> y(513);
  // 513 points cycling through 1 .. 7.
  for (size_t i = 0; i < y.size(); ++i) y[i] = 1.0 + static_cast<double>(i % 7);
  const AnalysisResult r = ResultOf(y);
  struct Case {
    int32_t point1, point2, labelY1, labelY2;
  };
  const Case cases[] = {
      {0, 50, 50, 50},      // as a hand-over leaves them
      {300, 310, 80, 90},   // dragged close
      {200, 205, 400, 60},  // the red one low: the green one goes above it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point1 << ", " << c.point2);
    ResultViewState v = ViewOf(r);
    RecordingCanvas canvas(640, 420);
    DrawResultGraph(canvas, r, v, {});
    v.CursorPoint1 = c.point1;
    v.CursorPoint2 = c.point2;
    v.CursorLabelY1 = c.labelY1;
    v.CursorLabelY2 = c.labelY2;
    canvas.Clear();
    DrawResultReadout(canvas, r, v, true);
    const std::vector<CanvasOp> texts = TextsOf(canvas);
    // Three lines for each of the two cursors.
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(testing_boxes::Overprints(texts), std::vector<std::string>{});
    for (const CanvasOp& op : texts) {
      EXPECT_GE(op.from.y, v.PlotRect.top);
      EXPECT_LE(testing_boxes::TextBox(op).bottom, v.PlotRect.top + v.PlotRect.height);
    }
    // The green readout's own height is kept for when the cursors part.
    EXPECT_EQ(v.CursorLabelY2, std::clamp(c.labelY2, v.PlotRect.top, v.PlotRect.top + v.PlotRect.height - 3 * 18));
  }
}

TEST(ResultValueGrid, BlocksListNumbersAndValuesOnlyForExistingPoints) {
  std::vector<double> y(10);
  for (size_t i = 0; i < y.size(); ++i) y[i] = 0.5 * static_cast<double>(i);
  const AnalysisResult r = ResultOf(y);
  ResultViewState v = ViewOf(r);
  v.GridStart = ClampResultGridStart(3, r.Points, v.GridColumns, v.GridRowBlocks);
  EXPECT_EQ(v.GridStart, 0);
  platform::CellGrid grid(ResultGridColCount(v), ResultGridRowCount(v, r.Curves), 0, 0);
  // 7 columns and 9 rows hold 5 points a row in 3 blocks of 3 rows. Start 3 is clamped to 0
  // because 10 points fill fewer than the 5 × 3 = 15 cells.
  EXPECT_EQ(grid.ColCount(), 7);
  EXPECT_EQ(grid.RowCount(), 9);
  FillResultValueGrid(grid, r, v);
  // Each block has a point row, an X row and a Y row. Column 0 holds titles, column 1 the row's
  // kind, and columns 2..6 points 5 b .. 5 b + 4.
  for (int block = 0; block < 3; ++block) {
    const int b = 3 * block;
    EXPECT_EQ(grid.Cell(1, b), "点");
    EXPECT_EQ(grid.Cell(0, b + 1), "功率谱");
    EXPECT_EQ(grid.Cell(1, b + 1), "频率(Hz)");
    EXPECT_EQ(grid.Cell(0, b + 2), "U1的功率谱");
    EXPECT_EQ(grid.Cell(1, b + 2), "功率谱");
    for (int j = 0; j < 5; ++j) {
      const int n = j + 5 * block;
      EXPECT_EQ(grid.Cell(j + 2, b), std::to_string(n));
      // Points 10 .. 14 of the last block are numbered but left blank.
      EXPECT_EQ(grid.Cell(j + 2, b + 1), n < 10 ? std::to_string(10 * n) : "");
      EXPECT_EQ(grid.Cell(j + 2, b + 2), n < 10 ? (n % 2 ? std::to_string(n / 2) + ".5" : std::to_string(n / 2)) : "");
    }
  }
  v.LogAxis = 1;
  FillResultValueGrid(grid, r, v);
  EXPECT_EQ(grid.Cell(1, 2), "功率谱(dB)");
  // Point 2 has y 1.0.
  EXPECT_EQ(grid.Cell(4, 2), "0");  // 10 log10 1
}

TEST(ResultValueGrid, StartRowsColumnsAndShapeLimits) {
  EXPECT_EQ(ClampResultGridStart(50, 100, 5, 3), 50);
  // 99 is lowered to 100 − 5 × 3 = 85, so the last page is full.
  EXPECT_EQ(ClampResultGridStart(99, 100, 5, 3), 85);
  EXPECT_EQ(ClampResultGridStart(-5, 100, 5, 3), 0);
  // Row blocks clamp to 1 .. 20 and columns to 5 .. 20.
  EXPECT_EQ(ClampResultGridRowBlocks(0), 1);
  EXPECT_EQ(ClampResultGridRowBlocks(22), 20);
  EXPECT_EQ(ClampResultGridColumns(4), 5);
  EXPECT_EQ(ClampResultGridColumns(21), 20);
  // 640 / 64 is 10 cell widths: the 8 value columns plus the two label columns. 300 / 24 is 12
  // rows: four blocks of the 3 rows a one-curve block takes above.
  const ResultGridShape wide = ResultGridShapeFor(640, 300, 64, 24, 1);
  EXPECT_EQ(wide.Columns, 8);
  EXPECT_EQ(wide.RowBlocks, 4);
  const ResultGridShape small = ResultGridShapeFor(100, 30, 64, 24, 1);
  EXPECT_EQ(small.Columns, 3);
  EXPECT_EQ(small.RowBlocks, 2);
}

TEST(ResultPoints, CurveAndCursorMappingAgree) {
  // Checks the point-to-pixel map at both ends and, where it can, its inverse.
  for (int32_t visible : {1, 2, 10, 513}) {
    for (int width : {1, 100, 345}) {
      EXPECT_EQ(ResultPointX(0, visible, width), 0);
      if (visible > 1) {
        EXPECT_EQ(ResultPointX(visible - 1, visible, width), width);
      }
      for (int32_t k = 0; k < visible; k += std::max(visible / 7, 1)) {
        // Round trips are only checked when each visible point has at least one pixel.
        if (width >= visible) {
          EXPECT_EQ(ResultPointAt(ResultPointX(k, visible, width), visible, width), k);
        }
      }
    }
  }
}

}  // namespace
