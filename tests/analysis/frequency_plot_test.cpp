/*
 * Checks how spectrum results are laid out, scaled and drawn, and the panel settings rules that
 * feed them, by building SpectrumResult values by hand and inspecting the text and line operations
 * a RecordingCanvas records. Draw runs SetupFrequencyPlot and then DrawFrequencyPlot on one
 * FrequencyPlotState, so later checks can read the plot rectangle, visible points and group ranges
 * that the setup filled in. The readout tests draw the whole plot first so the state holds that
 * geometry, then clear the canvas and call DrawFrequencyReadout alone. The settings tests load
 * from and save to an in-memory registry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysis/FftPanelSettings.h"
#include "analysis/FrequencyPlot.h"
#include "platform/MemoryRegistry.h"
#include "platform/RecordedTextBoxes.h"
#include "platform/RecordingCanvas.h"
#include "view/Palette.h"

namespace {

using namespace quelvar;
using platform::CanvasOp;
using platform::RecordingCanvas;

// A result of `curves` curves of `points` points, curve k holding f(k, p).
template <typename F>
SpectrumResult MakeResult(int curves, int points, F f, int groups = 1) {
  // Values are stored curve by curve, so point p of curve k sits at k * points + p: with 65
  // points, curve 1's point 3 is entry 68. DeltaX 1 makes each point's X equal its index, and
  // CurveChannel k gives each curve the colour of channel k.
  SpectrumResult r;
  r.Valid = 1;
  r.NumCurves = curves;
  r.NumPoints = points;
  r.GroupCount = groups;
  r.DeltaX = 1.0;
  r.Title = "功率谱";
  r.XLabel = "频率(Hz)";
  r.YLabel = "谱";
  r.Y2Label = "相位角";
  r.Values.assign(static_cast<size_t>(curves) * points, 0.0);
  for (int k = 0; k < curves; ++k) {
    r.CurveNames[static_cast<size_t>(k)] = "c" + std::to_string(k);
    r.CurveChannel[static_cast<size_t>(k)] = k;
    for (int p = 0; p < points; ++p) r.Values[static_cast<size_t>(k) * points + p] = f(k, p);
  }
  return r;
}

// Default colours are restored into a fresh LiveConfig, so a colour check can compare against
// ChannelColor of the same config.
LiveConfig Palette() {
  LiveConfig c;
  RestoreDefaultColors(c.ColorPalette, kMinColorNum);
  return c;
}

// Collects the strings of every recorded text operation, in the order they were drawn.
std::vector<std::string> Texts(const RecordingCanvas& canvas) {
  std::vector<std::string> out;
  for (const CanvasOp& op : canvas.OpsOf(CanvasOp::Kind::Text)) out.push_back(op.text);
  return out;
}

bool Has(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Draws r whole on a 600 x 400 canvas (or `height` high); returns the canvas.
RecordingCanvas Draw(const SpectrumResult& r, FrequencyPlotView& view, FrequencyPlotState& state, int height = 400) {
  // Always 600 wide, so the plot width and any pixel positions derived from it are the same in
  // every test.
  RecordingCanvas canvas(600, height);
  SetupFrequencyPlot(r, view, state);
  DrawFrequencyPlot(canvas, r, view, state, Palette(), {true, true});
  return canvas;
}

// Each step is the smallest of 1, 2, 4, 6, 8 or 10 times a power of ten that is not below span /
// divisions. For example 0.9 / 7 ≈ 0.129 gives 0.2, 3 / 7 ≈ 0.43 gives 0.6 and 100 / 4 = 25 gives
// 40. A zero span falls back to 1e-15.
TEST(FrequencyPlotAxes, NiceStepIsOneTwoFourSixEightOrTenTimesAPowerOfTen) {
  struct Case {
    double span;
    int divisions;
    double step;
  };
  for (const Case& c : {Case{0.9, 7, 0.2}, Case{3.0, 7, 0.6}, Case{7.0, 7, 1.0}, Case{70.0, 7, 10.0},
                        Case{0.0, 7, 1e-15}, Case{100.0, 4, 40.0}}) {
    EXPECT_NEAR(NiceAxisStep(c.span, c.divisions), c.step, c.step * 1e-9) << c.span << "/" << c.divisions;
  }
}

// Every case must reach past both ends of its range, keep Divisions between 1 and three times the
// number asked for, and have Upper - Lower equal Divisions * Step.
TEST(FrequencyPlotAxes, YScaleCoversTheRangeAndEndsEvenWhereTheStepWouldAlternate) {
  struct Case {
    double ymin, ymax;
    int divisions;
  };
  // -8 .. 31.1 over 7 divisions asks for 6, then 8, then 6 again.
  for (const Case& c : {Case{-8.0, 31.1, 7}, Case{0.0, 0.9, 7}, Case{-1e-3, 5e-4, 4}, Case{1e6, 1e6 + 3, 7},
                        Case{-120.0, -3.5, 7}, Case{5.0, 5.0, 7}, Case{0.0, 1e300, 7}}) {
    const YAxisScale s = ScaleYAxis(c.ymin, c.ymax, c.divisions, 1, 0);
    EXPECT_GE(s.Divisions, 1) << c.ymin << ".." << c.ymax;
    EXPECT_LE(s.Divisions, 3 * c.divisions);
    EXPECT_GE(s.Upper + 1e-9 * std::fabs(s.Upper), c.ymax);
    EXPECT_LE(s.Lower - 1e-9 * std::fabs(s.Lower), c.ymin);
    // The tolerance scales with the larger of |Upper| and the span, so huge values such as 1e300
    // are compared relatively.
    EXPECT_NEAR(s.Upper - s.Lower, s.Divisions * s.Step, 1e-9 * std::max(std::fabs(s.Upper), s.Divisions * s.Step));
  }
  // The final scale uses step 8 and top 32 with five divisions, so it reaches down to 32 - 40 = -8
  // and covers -8 .. 31.1.
  const YAxisScale alternating = ScaleYAxis(-8.0, 31.1, 7, 1, 0);
  EXPECT_DOUBLE_EQ(alternating.Step, 8.0);
  EXPECT_DOUBLE_EQ(alternating.Upper, 32.0);
  EXPECT_EQ(alternating.Divisions, 5);
}

TEST(FrequencyPlotAxes, AFlatCurveFarFromZeroStillHasAFiniteAxis) {
  // A step of 1e-15 around values beyond about 1e293 overflows.
  for (const double v : {1e295, -1e295, 1.7e308, -1.7e308, 1e300}) {
    // A flat range has zero span. The result must still be finite, with a positive step and
    // between 1 and 21 divisions.
    const YAxisScale s = ScaleYAxis(v, v, 7, 1, 0);
    EXPECT_TRUE(std::isfinite(s.Upper) && std::isfinite(s.Lower) && std::isfinite(s.Step)) << v;
    EXPECT_GT(s.Step, 0.0) << v;
    EXPECT_GE(s.Divisions, 1) << v;
    EXPECT_LE(s.Divisions, 21) << v;
    EXPECT_LE(s.Lower, s.Upper) << v;
  }
}

TEST(FrequencyPlotAxes, YZoomAndScrollNarrowAndMoveTheWindow) {
  // Unzoomed, 0 .. 7 takes steps of 1. At factor 2 and scroll 50 the step halves to 0.5 and the
  // top drops by half the whole span, to 3.5. The bottom follows from the top, the divisions and
  // the step.
  const YAxisScale whole = ScaleYAxis(0.0, 7.0, 7, 1, 0);
  const YAxisScale zoomed = ScaleYAxis(0.0, 7.0, 7, 2, 50);
  EXPECT_DOUBLE_EQ(zoomed.Step, whole.Step / 2);
  EXPECT_DOUBLE_EQ(zoomed.Upper, whole.Upper - (whole.Upper - whole.Lower) * 0.5);
  EXPECT_DOUBLE_EQ(zoomed.Lower, zoomed.Upper - zoomed.Divisions * zoomed.Step);
}

TEST(FrequencyPlotAxes, XTicksOfAnEmptySpanAreNone) {
  // An empty span or a NaN end gives no ticks. The span 0 .. 1000 takes ten ticks of 100, and a
  // reversed span starts its ticks at its lower end, -10.
  EXPECT_FALSE(ScaleXAxis(5.0, 5.0).Any);
  EXPECT_FALSE(ScaleXAxis(0.0, std::numeric_limits<double>::quiet_NaN()).Any);
  const XAxisTicks t = ScaleXAxis(0.0, 1000.0);
  ASSERT_TRUE(t.Any);
  EXPECT_DOUBLE_EQ(t.Step, 100.0);
  EXPECT_EQ(t.Count, 10);
  const XAxisTicks down = ScaleXAxis(10.0, -10.0);  // a negative step of X
  ASSERT_TRUE(down.Any);
  EXPECT_DOUBLE_EQ(down.First, -10.0);
}

TEST(FrequencyPlotSetup, VisiblePointsFollowTheZoomWithinTenAndTheData) {
  FrequencyPlotView v;
  struct Case {
    int mode, factor, points, numPoints, expected;
  };
  // In mode 0 the count is numPoints / XZoom, e.g. 513 / 4 = 128. In mode 1 it is XPoints. Both
  // are held between 10 and numPoints, so 513 / 1000 gives 10, 5000 gives 513 and 3 gives 10.
  for (const Case& c : {Case{0, 1, 0, 513, 513}, Case{0, 4, 0, 513, 128}, Case{0, 1000, 0, 513, 10},
                        Case{1, 1, 300, 513, 300}, Case{1, 1, 5000, 513, 513}, Case{1, 1, 3, 513, 10}}) {
    v.XPointMode = c.mode;
    v.XZoom = c.factor;
    v.XPoints = c.points;
    EXPECT_EQ(VisiblePointsFor(v, c.numPoints), c.expected);
  }
}

TEST(FrequencyPlotDraw, ANonFiniteValueShowsAMessageInsteadOfCurves) {
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), HUGE_VAL, -HUGE_VAL, -1.5e308}) {
    // The last: finite, but its span up to 1.5e308 is not.
    SpectrumResult r = MakeResult(1, 65, [](int, int p) { return p == 64 ? 1.5e308 : 1.0 + p; });
    r.Values[10] = bad;
    FrequencyPlotView view;
    FrequencyPlotState state;
    const RecordingCanvas canvas = Draw(r, view, state);
    // Setup marks the data non-finite, and drawing then prints kPlotInvalidData and records no
    // line operations at all.
    EXPECT_FALSE(state.Finite);
    EXPECT_TRUE(Has(Texts(canvas), kPlotInvalidData));
    // Only the frame: no curve, no tick.
    EXPECT_TRUE(canvas.OpsOf(CanvasOp::Kind::Line).empty());
  }
}

TEST(FrequencyPlotDraw, AZeroXSpanDrawsNoXLabels) {
  SpectrumResult r = MakeResult(1, 65, [](int, int p) { return 1.0 + p; });
  // Zero DeltaX makes every point share one X, so ScaleXAxis finds no ticks.
  r.DeltaX = 0.0;
  FrequencyPlotView view;
  FrequencyPlotState state;
  const RecordingCanvas canvas = Draw(r, view, state);
  // Only Y labels left of the plot.
  for (const CanvasOp& op : canvas.OpsOf(CanvasOp::Kind::Text)) {
    // Only text below the plot's bottom edge is checked: the X label may be there, but no tick
    // label may be.
    if (op.from.y > state.PlotTop + state.PlotHeight) {
      EXPECT_EQ(op.text, r.XLabel);
    }
  }
}

TEST(FrequencyPlotDraw, CurvesAndXLabelsShareTheirXMapping) {
  // X from 0 to 100 in steps of 1: the label of 50 sits where point 50 is.
  SpectrumResult r = MakeResult(1, 101, [](int, int p) { return p % 2 == 0 ? 1.0 : 2.0; });
  FrequencyPlotView view;
  // With the X grid off, only frame, tick and grid lines remain, and each of these keeps one
  // coordinate fixed.
  view.XGrid = false;
  FrequencyPlotState state;
  RecordingCanvas canvas = Draw(r, view, state);
  int labelCentre = -1;
  for (const CanvasOp& op : canvas.OpsOf(CanvasOp::Kind::Text)) {
    // The label is taken to be centred on its tick, so its centre is its left edge plus half its
    // width.
    if (op.text == "50") labelCentre = op.from.x + canvas.TextWidth("50") / 2;
  }
  std::vector<int> curveX;
  for (const CanvasOp& op : canvas.OpsOf(CanvasOp::Kind::Line)) {
    // A line that changes both coordinates can only be a curve segment. Its end X is the position
    // of the later point.
    if (op.from.y != op.to.y && op.from.x != op.to.x) curveX.push_back(op.to.x);
  }
  ASSERT_EQ(curveX.size(), 100U);
  EXPECT_EQ(curveX[49], labelCentre);  // the segment ending at point 50
}

TEST(FrequencyPlotDraw, APanelOfSeveralCurvesNamesEachInItsColour_FftCurveNameWithoutChannel_MendedBareAxisWord) {
  // The oscilloscope's two traces on one axis: "谱" alone named neither, and
  // then stood as a bare first line above their names.
  SpectrumResult r = MakeResult(2, 65, [](int k, int p) { return 1.0 + k + p; });
  r.CurveNames[0] = "Chn0谱";
  r.CurveNames[1] = "Chn1谱";
  const LiveConfig config = Palette();
  for (const bool log : {false, true}) {
    SCOPED_TRACE(log ? "dB" : "linear");
    FrequencyPlotView view;
    view.Log = log;
    FrequencyPlotState state;
    // Neither mode may draw the bare axis word. Each curve's name is drawn once instead, with
    // "(dB)" added when the axis is logarithmic.
    const RecordingCanvas canvas = Draw(r, view, state);
    EXPECT_TRUE(testing_boxes::TextOps(canvas, "谱").empty());
    EXPECT_TRUE(testing_boxes::TextOps(canvas, "谱(dB)").empty());
    std::vector<CanvasOp> names;
    for (int k = 0; k < 2; ++k) {
      const std::string name = r.CurveNames[static_cast<size_t>(k)] + (log ? "(dB)" : "");
      const std::vector<CanvasOp> ops = testing_boxes::TextOps(canvas, name);
      ASSERT_EQ(ops.size(), 1u) << name;
      // Each name takes the colour of its curve's channel (0 and 1 here) from the white-background
      // palette row.
      EXPECT_EQ(ops[0].font.color, platform::Color::FromStored(ChannelColor(config, k, kPaletteRowWhite))) << k;
      names.push_back(ops[0]);
    }
    EXPECT_EQ(names[1].from.x, names[0].from.x);
    // The second name sits directly under the first, one text height lower, at the same X.
    EXPECT_EQ(names[1].from.y, names[0].from.y + canvas.TextHeight("谱"));
    EXPECT_EQ(state.NameBoxes.size(), 2u);  // the readouts keep clear of both
  }
}

TEST(FrequencyPlotDraw, PowerAndPhaseTakeTwoPanelsThePhaseNeverInDecibels) {
  // Two groups: curves 0 and 1 are powers from 1 to 65, and curves 2 and 3 are phases from -90 to
  // -26.
  SpectrumResult r = MakeResult(
      4, 65, [](int k, int p) { return k < 2 ? 1.0 + p : -90.0 + p; }, 2);
  FrequencyPlotView view;
  view.Log = true;
  FrequencyPlotState state;
  std::vector<std::string> texts = Texts(Draw(r, view, state));
  // All power values are positive, so the log setting survives drawing. Only the power group gains
  // "(dB)", and the phases stay linear.
  EXPECT_TRUE(view.Log);
  // Powers above, phases below, each panel naming its curves.
  for (const char* name : {"c0(dB)", "c1(dB)", "c2", "c3"}) EXPECT_TRUE(Has(texts, name)) << name;
  EXPECT_FALSE(Has(texts, "c2(dB)"));

  // The same names must appear when each group gets a panel of its own.
  view.MultiAxial = true;
  texts = Texts(Draw(r, view, state));
  for (const char* name : {"c0(dB)", "c1(dB)", "c2", "c3"}) EXPECT_TRUE(Has(texts, name)) << name;
}

TEST(FrequencyPlotDraw, MoreThanThreePanelsTakeFourDivisions) {
  // Values 0 .. 7: seven divisions of 1, or four of 2.
  SpectrumResult r = MakeResult(4, 65, [](int, int p) { return (p % 8) * 1.0; });
  FrequencyPlotView view;
  view.MultiAxial = true;
  FrequencyPlotState state;
  std::vector<std::string> texts = Texts(Draw(r, view, state));
  // Four panels at 400 high step by 2, labelling 0, 2, 4, 6 and 8, so "8" appears once per panel
  // and "1" never appears.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "8"), 4);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "1"), 0);

  // High enough for a label at each of the seven divisions.
  r.NumCurves = 3;
  // NumCurves drops to 3, so only the first 195 values are read. At 700 high each of the three
  // panels labels every division from 0 to 7.
  texts = Texts(Draw(r, view, state, 700));
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "7"), 3);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "1"), 3);
}

TEST(FrequencyPlotDraw, ANonPositiveGroupValueClearsTheLogTick) {
  for (double lowest : {0.0, -1.0}) {
    // Point 3 is zero or negative and cannot be shown in decibels, so drawing clears view.Log and
    // drops the "(dB)" suffix.
    SpectrumResult r = MakeResult(1, 65, [&](int, int p) { return p == 3 ? lowest : 1.0 + p; });
    FrequencyPlotView view;
    view.Log = true;
    FrequencyPlotState state;
    const std::vector<std::string> texts = Texts(Draw(r, view, state));
    EXPECT_FALSE(view.Log);
    EXPECT_FALSE(Has(texts, "c0(dB)"));
  }
}

TEST(FrequencyPlotDraw, TheScrollPositionStaysWithinTheData) {
  SpectrumResult r = MakeResult(1, 513, [](int, int p) { return 1.0 + p; });
  FrequencyPlotView view;
  view.XPointMode = 1;
  view.XPoints = 100;
  view.HScroll = 480;
  FrequencyPlotState state;
  // 100 of 513 points are shown, so the last possible first point is 513 - 100 = 413. Scroll 480
  // is pulled back to it, and the value is written back to view.HScroll as well.
  Draw(r, view, state);
  EXPECT_EQ(state.FirstVisiblePoint, 413);
  EXPECT_EQ(view.HScroll, 413);
}

TEST(FrequencyPlotReadout, MarksBeyondTheVisiblePointsComeBackToTheLast) {
  SpectrumResult r = MakeResult(2, 513, [](int k, int p) { return k + 1.0 + p; });
  FrequencyPlotView view;
  FrequencyPlotState state;
  RecordingCanvas canvas = Draw(r, view, state);
  // Mark 2 lies beyond the 513 points. The readout brings it back to point 512 and stores that in
  // the state.
  state.Mark1 = 20;
  state.Mark2 = 800;
  canvas.Clear();
  DrawFrequencyReadout(canvas, r, view, state, Palette(), true);
  EXPECT_EQ(state.Mark2, 512);
  const std::vector<std::string> texts = Texts(canvas);
  // Each mark reads its point, its frequency (point × DeltaX 1) and each curve's value k + 1 + p:
  // 21 and 22 at point 20, 514 for c1 at point 512.
  for (const char* line : {"点:20", "频率(Hz):20", "c0:21", "c1:22", "点:512", "c1:514"}) {
    EXPECT_TRUE(Has(texts, line)) << line;
  }
  // Mark 2's line at the plot's right edge, in the red mark's colour.
  const std::vector<CanvasOp> lines = canvas.OpsOf(CanvasOp::Kind::Line);
  // One line per mark. The clamped mark 2 sits at the plot's right edge, in the palette's red-mark
  // slot.
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[1].from.x, state.PlotLeft + state.PlotWidth);
  EXPECT_EQ(lines[1].pen.color.ToStored(), DefaultSlotColor(kPaletteRowWhite, kSlotRedMark));
}

TEST(FrequencyPlotLayout, YLabelsEndShortOfTheTicks) {
  struct Case {
    double low, high;
    bool log;
    int curves;
    bool multiAxial;
  };
  // Each case ramps its single value range from low to high over the 65 points of every curve.
  const Case cases[] = {
      {0.0, 0.016, false, 1, false},  // "0.016": wider than "10.00", ran into the ticks
      {1e-9, 1e-3, true, 1, false},   // -90 .. -30 dB
      {-123.456, 5.0, false, 1, false}, {2e-5, 7e-4, false, 4, true},  // four panels of their own
      {2e-5, 7e-4, false, 8, true},  // divisions lower than a label: every other one is left out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.low << " .. " << c.high);
    SpectrumResult r = MakeResult(c.curves, 65, [&](int, int p) { return c.low + (c.high - c.low) * p / 64.0; });
    FrequencyPlotView view;
    view.Log = c.log;
    view.MultiAxial = c.multiAxial;
    FrequencyPlotState state;
    const RecordingCanvas canvas = Draw(r, view, state);
    // No two text boxes may print over each other.
    EXPECT_EQ(testing_boxes::Overprints(canvas.OpsOf(CanvasOp::Kind::Text)), std::vector<std::string>{});
    int labels = 0;
    for (const CanvasOp& op : canvas.OpsOf(CanvasOp::Kind::Text)) {
      // Y labels are the texts drawn at X 0 from about one line above the plot top downward. Each
      // must end left of PlotLeft.
      if (op.from.x != 0 || op.from.y < state.PlotTop - state.LineHeight) continue;
      ++labels;
      EXPECT_LT(testing_boxes::TextBox(op).right, state.PlotLeft) << op.text;
    }
    EXPECT_GE(labels, 3);
    // Horizontal lines (ticks and grid) must start at or right of PlotLeft, so they never run into
    // the labels.
    for (const CanvasOp& line : canvas.OpsOf(CanvasOp::Kind::Line)) {
      if (line.from.y == line.to.y) {
        EXPECT_GE(std::min(line.from.x, line.to.x), state.PlotLeft);
      }
    }
  }
}

TEST(FrequencyPlotReadout, ReadoutsOfNearbyMarksDoNotPrintOverEachOther) {
  SpectrumResult r = MakeResult(2, 513, [](int k, int p) { return k + 1.0 + p; });
  struct Case {
    int32_t mark1, mark2, top1, top2;
  };
  // Each case places the two marks' readouts close together, or one above the other, at the given
  // tops.
  const Case cases[] = {
      {20, 30, 50, 50}, {400, 405, 100, 120}, {200, 210, 330, 60},  // mark 1's readout low: mark 2's goes above it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mark1 << ", " << c.mark2);
    FrequencyPlotView view;
    FrequencyPlotState state;
    RecordingCanvas canvas = Draw(r, view, state);
    state.Mark1 = c.mark1;
    state.Mark2 = c.mark2;
    state.Readout1Top = c.top1;
    state.Readout2Top = c.top2;
    canvas.Clear();
    DrawFrequencyReadout(canvas, r, view, state, Palette(), true);
    const std::vector<CanvasOp> texts = canvas.OpsOf(CanvasOp::Kind::Text);
    // Eight texts: for each of the two marks, point, frequency and two curve values. None may
    // overprint, and all must stay inside the plot vertically.
    ASSERT_EQ(texts.size(), 8u);
    EXPECT_EQ(testing_boxes::Overprints(texts), std::vector<std::string>{});
    for (const CanvasOp& op : texts) {
      EXPECT_GE(op.from.y, state.PlotTop);
      EXPECT_LE(testing_boxes::TextBox(op).bottom, state.PlotTop + state.PlotHeight);
    }
  }
}

TEST(FrequencyPlotReadout, ReadoutsNeverPrintOverAPanelsName) {
  struct Case {
    int panels;
    int height;  // of the canvas; at 400 four panels are too low for a readout between two names
    int32_t mark1, mark2;
    bool nameTops;  // readouts asked for at the names' own heights, else at the top of the plot
  };
  std::vector<Case> cases;
  // Each panel count from one to four is tried at two heights, with three pairs of marks and
  // readout tops.
  for (int panels = 1; panels <= 4; ++panels) {
    for (int height : {400, 700}) {
      cases.push_back({panels, height, 0, 1, true});
      cases.push_back({panels, height, 3, 0, false});
      cases.push_back({panels, height, 5, 8, true});
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.panels << " panels, " << c.height << " high, marks " << c.mark1 << ", "
                                    << c.mark2);
    SpectrumResult r = MakeResult(c.panels, 129, [](int k, int p) { return k + 1.0 + p; });
    for (int k = 0; k < c.panels; ++k) r.CurveNames[static_cast<size_t>(k)] = "Chn" + std::to_string(k) + "谱";
    FrequencyPlotView view;
    view.MultiAxial = true;
    view.Log = true;
    FrequencyPlotState state;
    RecordingCanvas canvas = Draw(r, view, state, c.height);
    std::vector<CanvasOp> names;
    for (int k = 0; k < c.panels; ++k) {
      const std::vector<CanvasOp> found = testing_boxes::TextOps(canvas, "Chn" + std::to_string(k) + "谱(dB)");
      ASSERT_EQ(found.size(), 1u);
      names.push_back(found[0]);
    }
    state.Mark1 = c.mark1;
    state.Mark2 = c.mark2;
    state.Readout1Top = c.nameTops ? names[0].from.y : state.PlotTop;
    state.Readout2Top = c.nameTops ? names.back().from.y : state.PlotTop;
    canvas.Clear();
    DrawFrequencyReadout(canvas, r, view, state, Palette(), true);
    const std::vector<CanvasOp> readouts = canvas.OpsOf(CanvasOp::Kind::Text);
    // Each mark reads its point, its frequency and one value per panel, giving 2 × (2 + panels)
    // lines.
    ASSERT_EQ(readouts.size(), 2u * (2u + static_cast<size_t>(c.panels)));
    for (const CanvasOp& name : names) {
      for (const CanvasOp& line : readouts) {
        EXPECT_FALSE(testing_boxes::Overlap(testing_boxes::TextBox(name), testing_boxes::TextBox(line)))
            << "'" << line.text << "' over '" << name.text << "'";
      }
    }
    EXPECT_EQ(testing_boxes::Overprints(readouts), std::vector<std::string>{});
    for (const CanvasOp& op : readouts) {
      EXPECT_GE(op.from.y, state.PlotTop);
      EXPECT_LE(testing_boxes::TextBox(op).bottom, state.PlotTop + state.PlotHeight);
      // The one extra pixel allowed at the right is the margin this check grants at the plot's
      // right edge.
      EXPECT_LE(testing_boxes::TextBox(op).right, state.PlotLeft + state.PlotWidth + 1);
    }
  }
}

TEST(FrequencyPlotReadout, AReadoutClearOfTheNamesStaysWhereItsMarkPutsIt) {
  SpectrumResult r = MakeResult(4, 129, [](int k, int p) { return k + 1.0 + p; });
  FrequencyPlotView view;
  view.MultiAxial = true;
  FrequencyPlotState state;
  RecordingCanvas canvas = Draw(r, view, state);
  state.Mark1 = 64;
  state.Mark2 = 128;
  state.Readout1Top = 60;
  state.Readout2Top = 90;
  canvas.Clear();
  DrawFrequencyReadout(canvas, r, view, state, Palette(), true);
  // 129 visible points span 128 intervals, so mark 1 at point 64 sits at the plot's middle.
  const int line1 = state.PlotLeft + PlotX(64.0 / 128.0, state.PlotWidth);
  const std::vector<CanvasOp> first = testing_boxes::TextOps(canvas, "点:64");
  ASSERT_EQ(first.size(), 1u);
  // A readout with room to its right starts 5 pixels right of its mark's line, at the top it was
  // asked for.
  EXPECT_EQ(first[0].from.x, line1 + 5);
  EXPECT_EQ(first[0].from.y, 60);
  // Mark 2 at the right edge: its readout left of its line.
  const std::vector<CanvasOp> second = testing_boxes::TextOps(canvas, "点:128");
  ASSERT_EQ(second.size(), 1u);
  int widest = 0;
  // The readout's widest line decides where it starts, so its right edge falls 5 pixels short of
  // the plot's right edge.
  for (const std::string& line : ReadoutLines(r, view, state, 128)) widest = std::max(widest, canvas.TextWidth(line));
  EXPECT_EQ(second[0].from.x + widest, state.PlotLeft + state.PlotWidth - 5);
  EXPECT_EQ(second[0].from.y, 90);
}

TEST(FrequencyPlotReadout, LogCurvesReadInDecibels) {
  SpectrumResult r = MakeResult(
      2, 65, [](int, int) { return 100.0; }, 2);
  FrequencyPlotView view;
  view.Log = true;
  FrequencyPlotState state;
  // Index 0 and 1 are the point and frequency lines. The power group reads 10 log10(100) = 20 dB,
  // and the second group stays linear at 100.
  const std::vector<std::string> lines = ReadoutLines(r, view, state, 0);
  EXPECT_EQ(lines[2], "c0(dB):20");
  EXPECT_EQ(lines[3], "c1:100");
}

TEST(FrequencyPlotMarks, APressMovesTheNearerMarkAndItsReadout) {
  FrequencyPlotState s;
  s.PlotLeft = 50;
  s.PlotWidth = 500;
  s.PlotTop = 20;
  s.PlotHeight = 300;
  s.VisiblePoints = 101;
  s.Mark1 = 20;
  s.Mark2 = 80;
  // 500 pixels over 100 intervals gives 5 pixels a point, so X 200 is point 30. Readout1Top is the
  // pressed Y plus 8: 100 gives 108.
  PressMark(s, 50 + 5 * 30, 100);  // point 30: mark 1 is nearer
  EXPECT_EQ(s.Mark1, 30);
  EXPECT_EQ(s.Readout1Top, 108);
  EXPECT_EQ(s.DraggedMark, 0);
  PressMark(s, 50 + 5 * 55, 1000);  // equally near both: mark 1
  EXPECT_EQ(s.Mark1, 55);
  // Y 1000 is held to the plot bottom at 20 + 300 = 320, and 320 + 8 = 328.
  EXPECT_EQ(s.Readout1Top, 328);  // y kept within the plot
  PressMark(s, 0, 0);             // left of the plot: point 0; mark 1 is nearer
  EXPECT_EQ(s.Mark1, 0);
  PressMark(s, 50 + 5 * 70, 50);
  EXPECT_EQ(s.Mark2, 70);
  // A drag far past the right edge stops at the last visible point, 100.
  MoveMark(s, s.DraggedMark, 9999, 50);
  EXPECT_EQ(s.Mark2, 100);
}

TEST(FftPanelSettingsRules, FftLengthIsAPowerOfTwoWithinItsRange) {
  struct Case {
    const char* text;
    int32_t expected;
  };
  // Text becomes a power of two within 128 .. 32768: 3000 gives 2048, 100 and -5 give 128, and
  // 40000 gives 32768. Non-numeric or empty text gives the supplied default, 512.
  for (const Case& c : {Case{"3000", 2048}, Case{"100", 128}, Case{"40000", 32768}, Case{"1024", 1024}, Case{"-5", 128},
                        Case{"abc", 512}, Case{"", 512}}) {
    EXPECT_EQ(FftLengthFromText(c.text, 512), c.expected) << c.text;
  }
  // Stepping doubles or halves the length and stays put at either end of the range.
  EXPECT_EQ(StepFftLength(128, false), 128);
  EXPECT_EQ(StepFftLength(32768, true), 32768);
  EXPECT_EQ(StepFftLength(1024, true), 2048);
  EXPECT_EQ(StepFftLength(1024, false), 512);
  // BandN falls back to 3 for non-numeric text and is held to 1 .. 10.
  EXPECT_EQ(BandNFromText("x"), 3);
  EXPECT_EQ(BandNFromText("0"), 1);
  EXPECT_EQ(BandNFromText("12"), 10);
  EXPECT_EQ(BandNFromText("6"), 6);
}

TEST(FftPanelSettingsRules, StoredValuesTakeDefaultsAndClamps) {
  platform::MemoryRegistry registry;
  // An empty registry yields the defaults checked below.
  FftPanelSettings s = LoadFftPanelSettings(registry, "QuelvarTorque");
  EXPECT_EQ(s.Engine.FFTLength, 1024);
  EXPECT_EQ(s.Engine.FFTResultType, 0);
  EXPECT_EQ(s.Engine.BandN, 3);
  EXPECT_TRUE(s.XGridOn && s.YGridOn && s.InstValueOn && s.InstTransparentOn && s.WhiteBG);
  EXPECT_FALSE(s.Topmost || s.MultiAxial || s.LogAxial || s.Engine.DataOverlap || s.Engine.RealtimeSpectrum);
  EXPECT_EQ(s.XPoints, 100);

  const std::string key = FftPanelKey("QuelvarTorque");
  struct Stored {
    const char* name;
    int32_t value;
  };
  // Every stored value below lies out of its range, to exercise the clamps applied on load.
  for (const Stored& v :
       {Stored{"FFTLength", 40000}, Stored{"FFTWindowType", 9}, Stored{"FFTResultType", 11},
        Stored{"XZoomRawFFT", 5000}, Stored{"YZoomRawFFT", 0}, Stored{"XPointRawFFT", 2}, Stored{"BandN", 99}}) {
    registry.WriteInt32(key, v.name, v.value);
  }
  s = LoadFftPanelSettings(registry, "QuelvarTorque");
  // 40000 is held to 32768, result type 11 becomes -1 (no selection), and the zooms, point count
  // and BandN are held to 1000, 1, 10 and 10.
  EXPECT_EQ(s.Engine.FFTLength, 32768);
  EXPECT_EQ(s.Engine.FFTWindowType, 9);  // kept; the list shows none
  EXPECT_EQ(s.Engine.FFTResultType, -1);
  EXPECT_EQ(s.XZoom, 1000);
  EXPECT_EQ(s.YZoom, 1);
  EXPECT_EQ(s.XPoints, 10);
  EXPECT_EQ(s.Engine.BandN, 10);

  s.LogAxial = true;
  s.WhiteBG = false;
  s.XPointMode = 1;
  // A save followed by a load must give back what was saved, including the clamped FFT length.
  SaveFftPanelSettings(registry, "QuelvarTorque", s);
  const FftPanelSettings back = LoadFftPanelSettings(registry, "QuelvarTorque");
  EXPECT_TRUE(back.LogAxial);
  EXPECT_FALSE(back.WhiteBG);
  EXPECT_EQ(back.XPointMode, 1);
  EXPECT_EQ(back.Engine.FFTLength, 32768);
}

TEST(FftPanelZoom, FactorAndPointCommandsStayInTheirRanges) {
  FftPanelSettings s;
  // The X factor stays within 1 .. 1000 and the shown points within 10 .. numPoints. Enlarging
  // past 1000 keeps 10 points, and compressing at factor 1 shows all 513.
  ApplyXZoom(s, 1000, 513);
  XZoomEnlarge(s, 513);
  EXPECT_EQ(s.XZoom, 1000);
  EXPECT_EQ(s.XPoints, 10);
  ApplyXZoom(s, 1, 513);
  XZoomCompress(s, 513);
  EXPECT_EQ(s.XZoom, 1);
  EXPECT_EQ(s.XPoints, 513);
  // A factor sets points to 513 / 4 = 128 in mode 0. A point count switches to mode 1 and is
  // raised from 3 to 10.
  ApplyXZoom(s, 4, 513);
  EXPECT_EQ(s.XPoints, 128);
  EXPECT_EQ(s.XPointMode, 0);
  XZoomShowPoints(s, 3, 513);
  EXPECT_EQ(s.XPoints, 10);
  EXPECT_EQ(s.XPointMode, 1);
  XZoomEnlarge(s, 513);
  EXPECT_EQ(s.XPoints, 10);
  XZoomShowPoints(s, 400, 513);
  XZoomCompress(s, 513);
  EXPECT_EQ(s.XPoints, 513);
  // The Y factor is capped at 100. Each caption ends with its current value in parentheses.
  ApplyYZoom(s, 500);
  EXPECT_EQ(s.YZoom, 100);
  EXPECT_EQ(XZoomAnyCaption(20), "X向放大?倍(20)");
  EXPECT_EQ(XZoomAnyPointCaption(401), "X向显示?点(401)");
  EXPECT_EQ(YZoomAnyCaption(5), "Y向放大?倍(5)");
}

TEST(FftPanelZoom, BetweenTheMarks) {
  struct Case {
    int32_t first, mark1, mark2, numPoints;
    int32_t points, newFirst, newMark1, newMark2;
  };
  // The new window covers |mark2 - mark1| + 1 points and starts at the smaller mark's absolute
  // point (first + mark). Both marks are then made relative to it: first 0 with marks 700 and 300
  // gives 401 points from 300, with marks 400 and 0.
  for (const Case& c : {Case{0, 700, 300, 1025, 401, 300, 400, 0}, Case{0, 300, 700, 1025, 401, 300, 0, 400},
                        Case{600, 100, 400, 1025, 301, 700, 0, 300},  // window kept in the data
                        Case{0, 50, 52, 1025, 10, 50, 0, 2}}) {       // at least 10 points
    FftPanelSettings s;
    FrequencyPlotState plot;
    plot.Mark1 = c.mark1;
    plot.Mark2 = c.mark2;
    int32_t first = c.first;
    XZoomBetweenMarks(s, plot, c.numPoints, first);
    EXPECT_EQ(s.XPoints, c.points);
    EXPECT_EQ(s.XPointMode, 1);
    EXPECT_EQ(first, c.newFirst);
    EXPECT_EQ(plot.Mark1, c.newMark1);
    EXPECT_EQ(plot.Mark2, c.newMark2);
  }
}

TEST(FftPanelTable, ColumnsAndTheirPoints) {
  // TableFirstPoint keeps a full row of columns inside the data: from 64 with 65 points and 11
  // columns it starts at 65 - 11 = 54. Fewer points than columns start at 0.
  EXPECT_EQ(TableColumns(800, 64), 11);
  EXPECT_EQ(TableColumns(100, 64), 4);
  EXPECT_EQ(TableFirstPoint(50, 65, 11), 50);
  EXPECT_EQ(TableFirstPoint(64, 65, 11), 54);
  EXPECT_EQ(TableFirstPoint(0, 3, 11), 0);  // a table wider than the data
  // Two groups: curve 0 holds 100, 200 and 300, and curve 1 holds -1 in the second group.
  SpectrumResult r = MakeResult(
      2, 3, [](int k, int p) { return k == 0 ? 100.0 * (p + 1) : -1.0; }, 2);
  r.DeltaX = 0.5;
  // Row 0 is the X value (point 1 × 0.5), and row r shows curve r - 1. A point past the data gives
  // an empty cell. Only the first group's header and values use dB: 10 log10(100) = 20.
  EXPECT_EQ(TableCell(r, 0, 1, false), "0.5");
  EXPECT_EQ(TableCell(r, 1, 0, true), "20");
  EXPECT_EQ(TableCell(r, 2, 0, true), "-1");  // the phase group stays linear
  EXPECT_EQ(TableCell(r, 1, 5, false), "");
  EXPECT_EQ(TableHeader(r, 0, true), "c0(dB)");
  EXPECT_EQ(TableHeader(r, 1, true), "c1");
}

// A curve read from a stand-in's values (left at zero by the engine) is not
// scaled: the axis fits the sound curves. Its readout and table read 未读入,
// the sound curves' their values.
TEST(FrequencyPlotStandIn, AStandInCurveIsNotScaledAndReadsAsNotReadIn) {
  // Curve 1 holds zeros and is flagged, so group 0's range comes from curves 0 and 2 only: 100 (c0
  // at point 0) up to 102 + 64 = 166.
  SpectrumResult r = MakeResult(3, 65, [](int k, int p) { return k == 1 ? 0.0 : 100.0 + k + p; });
  r.CurveStandIn[1] = true;
  FrequencyPlotView view;
  FrequencyPlotState state;
  SetupFrequencyPlot(r, view, state);
  EXPECT_TRUE(state.Finite);
  EXPECT_EQ(state.GroupMin[0], 100.0);
  EXPECT_EQ(state.GroupMax[0], 166.0);
  const std::vector<std::string> lines = ReadoutLines(r, view, state, 0);
  EXPECT_EQ(lines[2], "c0:100");
  EXPECT_EQ(lines[3], "c1:未读入");
  EXPECT_EQ(lines[4], "c2:102");
  for (const bool log : {false, true}) {
    // Table row 2 is curve 1, flagged whether log or not. Row 1 is curve 0, whose point 5 reads
    // 105.
    EXPECT_EQ(TableCell(r, 2, 5, log), "未读入");
    EXPECT_NE(TableCell(r, 1, 5, log), "未读入");
  }
  EXPECT_EQ(TableCell(r, 1, 5, false), "105");
  // Only the stand-in curve marked: all curves marked draws no curve.
  r.CurveStandIn = {true, true, true};
  SetupFrequencyPlot(r, view, state);
  EXPECT_TRUE(state.Finite);
}

}  // namespace
