#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/AlgorithmTypeTable.h"
#include "platform/RecordedTextBoxes.h"
#include "platform/RecordingCanvas.h"
#include "view/XAxis.h"

// The recording canvas's default font is size 9: every character is 9 pixels
// wide, so a centred label of n characters starts at x - 9n / 2.

namespace {

using namespace quelvar;
using namespace quelvar::platform;

constexpr Color kRed{255, 0, 0};
constexpr Color kMagenta{255, 0, 255};
constexpr Color kGreen{0, 128, 0};
constexpr Color kYellow{255, 255, 0};

struct Tick {
  int x;
  int bottom;
  Color color;
  friend bool operator==(const Tick&, const Tick&) = default;
};

struct Label {
  int x;
  int y;
  std::string text;
  Color color;
  friend bool operator==(const Label&, const Label&) = default;
};

int Centred(int x, const std::string& text) { return x - static_cast<int>(text.size()) * 9 / 2; }

// The fixture's plot starts at y = 2, inside the labels' row (y = 1, text
// 18 high): the first tick's time is written just below that row.
constexpr int kBelowTheLabelRow = 1 + 18;

class XAxis : public ::testing::Test {
 protected:
  XAxis() {
    RestoreDefaultColors(palette, kMinColorNum);
    layout.MaxChannelRate = 1000.0f;  // one point a millisecond
    display.DispPoints = 1000000;
    display.DispValid = 1;
    input.Left = 4;
    input.Top = 2;
    input.N = 999;
    input.M = 300;
    input.TextH = 10;
    input.Palette = &palette;
    input.Display = &display;
    input.Layout = &layout;
    input.NumSamp = 100;
    view.XPosition = 0;
    view.DisplayWidth = 1000;
    view.FirstTickTime = -99.0;
  }

  void SetOrigin(int32_t point) { display.DispTriggerPoint = point; }
  // Compressed from display point 100 x block on, `ratio` samples a point.
  void SetCompressed(int32_t block, int32_t ratio) {
    display.DispCompressed = 1;
    display.DispCompressStart = block;
    display.DispCompressRatio = ratio;
  }
  Color Scale() const { return Color::FromStored(palette[kPaletteRowBlack][kSlotScale]); }
  Color Text() const { return Color::FromStored(palette[kPaletteRowBlack][kSlotText]); }

  std::vector<Tick> Ticks() const {
    std::vector<Tick> ticks;
    for (const CanvasOp& op : canvas.OpsOf(CanvasOp::Kind::Line)) {
      if (op.from.y == input.Top && op.from.x == op.to.x) ticks.push_back({op.from.x, op.to.y, op.pen.color});
    }
    return ticks;
  }
  std::vector<Label> Labels() const {
    std::vector<Label> labels;
    for (const CanvasOp& op : canvas.OpsOf(CanvasOp::Kind::Text)) {
      labels.push_back({op.from.x, op.from.y, op.text, op.font.color});
    }
    return labels;
  }
  // Rows of the origin triangle: horizontal lines at y = top .. top + 19;
  // the last one has no length.
  std::vector<CanvasOp> TriangleRows() const {
    std::vector<CanvasOp> rows;
    for (const CanvasOp& op : canvas.OpsOf(CanvasOp::Kind::Line)) {
      if (op.from.y == op.to.y && (op.from.x != op.to.x || op.from.y == input.Top + 19)) rows.push_back(op);
    }
    return rows;
  }

  PaletteRows palette{};
  DisplayDescriptor display;
  SampleLayout layout;
  XAxisInput input;
  WaveViewState view;
  RecordingCanvas canvas{1100, 400};
};

// --- Point axis --------------------------------------------------------------

TEST(PointAxisSpacing, RoundsDownToTheSeries) {
  struct Case {
    int32_t width, scaleCount;
    int64_t expected;
  } cases[] = {{1000, 5, 200}, {12, 5, 2},      {4, 5, 1},
               {20, 5, 4},     {25, 5, 5},      {999, 5, 100},
               {3000, 6, 500}, {9999, 1, 5000}, {100000000, 1, 1000000},
               {10, 0, 10},    {100, -3, 100}};
  for (const Case& c : cases) {
    EXPECT_EQ(PointAxisSpacing(c.width, c.scaleCount), c.expected) << c.width << "/" << c.scaleCount;
  }
}

TEST(RoundAxisStep, TakesFifthsOfAPowerOfTen) {
  struct Case {
    double step, expected;
  } cases[] = {{41.1, 60}, {2, 2}, {1, 1}, {110, 200}, {0.0031, 0.004}, {7.5, 8}, {850, 1000}};
  for (const Case& c : cases) EXPECT_NEAR(RoundAxisStep(c.step), c.expected, c.expected * 1e-12) << c.step;
}

TEST_F(XAxis, PointAxisTicksCountPointsFromTheOrigin) {
  SetOrigin(500);
  input.ScaleCount = 5;  // spacing 200
  DrawXAxis(canvas, input, view);

  std::map<int, int> bottomByX;
  for (const Tick& t : Ticks()) bottomByX[t.x] = t.bottom;
  const int major = 2 + 15, longMinor = 2 + 10, shortMinor = 2 + 5;
  for (int j = 0; j < 1000; ++j) {
    const int d = j - 500;
    const int expected = d % 200 == 0 ? major : d % 100 == 0 ? longMinor : d % 20 == 0 ? shortMinor : 0;
    const auto found = bottomByX.find(4 + j);
    EXPECT_EQ(found == bottomByX.end() ? 0 : found->second, expected) << "point " << j;
  }

  const std::vector<std::string> texts = {"-400ms", "-200ms", "0us", "200ms", "400ms"};
  std::vector<Label> expected;
  for (int k = 0; k < 5; ++k) {
    const int x = 4 + 100 + 200 * k;
    expected.push_back({Centred(x, texts[k]), 1, texts[k], Text()});
  }
  EXPECT_EQ(Labels(), expected);
}

TEST_F(XAxis, PointAxisLabelUnitFollowsTheTime) {
  // Twelve points, spacing 2: a tick every second point and no minor ticks;
  // the label of point 2 after the origin tells the unit. The plot is wide
  // enough (100 pixels a tick) for every label to stand apart.
  struct Case {
    float rate;
    std::string label;
  } cases[] = {{1000.0f, "2000us"}, {200.0f, "10ms"},       {0.5f, "4000ms"},     {0.4f, "5s"},
               {0.016f, "2.0833m"}, {0.000125f, "4.4444h"}, {0.00001f, "2.3148d"}};
  view.DisplayWidth = 12;
  input.N = 550;
  for (const Case& c : cases) {
    canvas.Clear();
    layout.MaxChannelRate = c.rate;
    DrawPointAxis(canvas, input, view);
    ASSERT_EQ(Labels().size(), 6u) << c.rate;
    EXPECT_EQ(Labels()[1].text, c.label) << c.rate;
    EXPECT_EQ(Ticks().size(), 6u) << c.rate;
  }
}

TEST_F(XAxis, MajorTickFollowsTheGridMode) {
  view.DisplayWidth = 12;
  input.N = 110;
  SetOrigin(1);  // ticks at odd points only: no origin mark on point 0
  struct Case {
    bool gridLines, dotted;
    int bottom;
    int dots;
  } cases[] = {{false, false, 2 + 15, 0}, {true, false, 2 + 300, 0}, {true, true, 2 + 15, 28}};
  for (const Case& c : cases) {
    canvas.Clear();
    input.GridLines = c.gridLines;
    input.GridDotted = c.dotted;
    DrawPointAxis(canvas, input, view);
    ASSERT_EQ(Ticks().size(), 6u);
    EXPECT_EQ(Ticks()[0].x, 14);  // point 1: 4 + 110 x 1 / 11
    EXPECT_EQ(Ticks()[0].bottom, c.bottom);
    const auto pixels = canvas.OpsOf(CanvasOp::Kind::Pixel);
    // Dots every 10 pixels from top + 25 down to top + 295, per major tick.
    EXPECT_EQ(pixels.size(), static_cast<size_t>(c.dots * 6));
    if (c.dots > 0) {
      EXPECT_EQ(pixels.front().from, (Point{14, 27}));
      EXPECT_EQ(pixels[27].from, (Point{14, 297}));
    }
  }
}

TEST_F(XAxis, OriginMarkIsARedTriangleAndThePenReturnsToTheScaleColour) {
  SetOrigin(500);
  DrawXAxis(canvas, input, view);
  const auto rows = TriangleRows();
  ASSERT_EQ(rows.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(rows[i].from, (Point{504 - (20 - i) / 2, 2 + i}));
    EXPECT_EQ(rows[i].to, (Point{504 + (20 - i) / 2, 2 + i}));
    EXPECT_EQ(rows[i].pen.color, kRed);
  }
  EXPECT_EQ(canvas.GetPen().color, Scale());
  for (const Tick& t : Ticks()) EXPECT_EQ(t.color, Scale());
}

TEST_F(XAxis, OriginOutsideTheScreenGetsNoMark) {
  for (const int32_t origin : {-1, 1000, 5000}) {
    canvas.Clear();
    display.DispTriggerPoint = origin;
    display.DispPoints = 1000000;
    DrawXAxis(canvas, input, view);
    EXPECT_TRUE(TriangleRows().empty()) << origin;
  }
}

TEST_F(XAxis, PointAxisCompressedPartCountsDisplayPointsInMagenta) {
  SetCompressed(5, 10);  // compressed from point 500
  view.XPosition = 400;
  view.DisplayWidth = 200;  // spacing 20 (40 rounded down)
  input.N = 199;
  DrawPointAxis(canvas, input, view);
  // Uncompressed: d = p; compressed: p' = 500 + (p - 500) x 10 + 5. At 20
  // pixels a tick, labels up to 54 pixels wide are written every fifth tick
  // of each part (400 ms and the compressed part's first, 505 ms); on a plot
  // five times as wide every tick is labelled.
  std::vector<std::string> texts;
  for (const Label& l : Labels()) texts.push_back(l.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"400ms", "505ms"}));
  for (const Tick& t : Ticks()) EXPECT_EQ(t.color, t.x < 104 ? Scale() : kMagenta) << t.x;
  // Minor ticks of the compressed part fall on display points too.
  std::map<int, int> bottomByX;
  for (const Tick& t : Ticks()) bottomByX[t.x] = t.bottom;
  EXPECT_EQ(bottomByX.at(104 + 10), 2 + 10);
  EXPECT_EQ(bottomByX.at(104 + 2), 2 + 5);
  EXPECT_EQ(canvas.GetPen().color, Scale());

  canvas.Clear();
  input.N = 995;
  DrawPointAxis(canvas, input, view);
  texts.clear();
  for (const Label& l : Labels()) texts.push_back(l.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"400ms", "420ms", "440ms", "460ms", "480ms", "505ms", "705ms", "905ms",
                                             "1105ms", "1305ms"}));
}

// --- Time-aligned axis ---------------------------------------------------------

TEST_F(XAxis, TimeAlignedLabelsCountFromTheFirstTick) {
  input.TimeAligned = true;
  layout.MaxChannelRate = 2700.0f;  // 1000 points span 370 ms: step 60 ms
  DrawXAxis(canvas, input, view);
  EXPECT_DOUBLE_EQ(view.FirstTickTime, 0.0);
  std::vector<Label> expected;
  for (int j = 0; j <= 6; ++j) {
    const std::string text = std::to_string(60 * j) + "ms";
    const int x = 4 + static_cast<int>(60.0 * j / 370.0 * 1000.0);
    // The first one, centred on the plot's left edge, is moved in whole.
    expected.push_back({std::max(Centred(x, text), 0), 1, text, Text()});
    if (j == 0) expected.push_back({x, kBelowTheLabelRow, "0ms", kGreen});
  }
  EXPECT_EQ(Labels(), expected);
  EXPECT_EQ(TriangleRows().size(), 20u);
  EXPECT_EQ(canvas.GetBrush().style, BrushStyle::Clear);
  EXPECT_EQ(canvas.GetFont().color, Text());
  // Ten ticks a step: 0 major, 5 long, the rest short.
  std::vector<int> bottoms;
  for (const Tick& t : Ticks()) bottoms.push_back(t.bottom);
  ASSERT_GE(bottoms.size(), 11u);
  EXPECT_EQ(std::vector<int>(bottoms.begin(), bottoms.begin() + 11),
            (std::vector<int>{17, 7, 7, 7, 7, 12, 7, 7, 7, 7, 17}));
}

TEST_F(XAxis, TimeAlignedFirstTickTextAndTime) {
  input.TimeAligned = true;
  layout.MaxChannelRate = 2700.0f;
  struct Case {
    int32_t xPosition, origin;
    std::string firstTick;
    double seconds;
  } cases[] = {{1000, 0, "420ms", 0.42},
               {4050, 0, "1s500ms", 1.5},
               {0, 4050, "-1s500ms", -1.5},
               {200000, 0, "1m14s100ms", 74.1}};
  for (const Case& c : cases) {
    canvas.Clear();
    view.XPosition = c.xPosition;
    SetOrigin(c.origin);
    DrawTimeAlignedAxis(canvas, input, view);
    EXPECT_NEAR(view.FirstTickTime, c.seconds, 1e-9) << c.xPosition;
    const auto labels = Labels();
    ASSERT_GE(labels.size(), 2u);
    EXPECT_EQ(labels[0].text, "0ms") << c.xPosition;
    EXPECT_EQ(labels[1].text, c.firstTick) << c.xPosition;
    EXPECT_EQ(labels[1].color, kGreen);
  }
}

// The second waveform window keeps divisions of 0.5 ms or less in ms.
TEST_F(XAxis, WithoutTheMicrosecondUnitSmallDivisionsStayInMs) {
  input.TimeAligned = true;
  layout.MaxChannelRate = 2000000.0f;  // 1000 points span 0.5 ms
  for (const bool microseconds : {true, false}) {
    canvas.Clear();
    input.MicrosecondUnit = microseconds;
    DrawTimeAlignedAxis(canvas, input, view);
    const auto labels = Labels();
    ASSERT_GE(labels.size(), 3u);
    int inMicroseconds = 0;
    for (const auto& label : labels) {
      const std::string unit = label.text.substr(label.text.size() - 2);
      if (unit == "us") ++inMicroseconds;
      if (!microseconds) {
        EXPECT_EQ(unit, "ms") << label.text;
      }
    }
    if (microseconds) {
      EXPECT_GE(inMicroseconds, 2);
    }
  }
}

TEST_F(XAxis, HourStepHasTwelveTicks) {
  input.TimeAligned = true;
  layout.MaxChannelRate = 999.0f / 64800.0f;  // 1000 points span 18 h: raw step 2 h
  DrawTimeAlignedAxis(canvas, input, view);
  std::vector<int> bottoms;
  for (const Tick& t : Ticks()) bottoms.push_back(t.bottom);
  ASSERT_GE(bottoms.size(), 13u);
  EXPECT_EQ(std::vector<int>(bottoms.begin(), bottoms.begin() + 13),
            (std::vector<int>{17, 7, 7, 7, 7, 7, 12, 7, 7, 7, 7, 7, 17}));
  EXPECT_EQ(Labels()[0].text, "0h");
  EXPECT_EQ(Labels()[2].text, "2h");
}

TEST_F(XAxis, AbsoluteTimeLabelsTheFirstTickWithTheCalendarAndDrawsNoOrigin) {
  input.TimeAligned = true;
  input.AbsoluteTime = true;
  input.BlockTime = 45000.5;       // 2023-03-15 12:00:00
  layout.MaxChannelRate = 111.0f;  // 1000 points span 9 s: one-second step
  DrawTimeAlignedAxis(canvas, input, view);
  const auto labels = Labels();
  ASSERT_GE(labels.size(), 3u);
  EXPECT_EQ(labels[0].text, "0s");
  EXPECT_EQ(labels[1], (Label{4, kBelowTheLabelRow, "23-3-15 12:0:0", kGreen}));
  EXPECT_EQ(labels[2].text, "1s");
  EXPECT_EQ(labels.back().text, "9s");
  EXPECT_TRUE(TriangleRows().empty());
  EXPECT_NEAR(view.FirstTickTime, 0.0, 1e-9);

  canvas.Clear();
  view.XPosition = 300;  // 2.7 s after the origin: first tick at 12:00:03
  DrawTimeAlignedAxis(canvas, input, view);
  EXPECT_EQ(Labels()[1].text, "23-3-15 12:0:3");
  EXPECT_NEAR(view.FirstTickTime, 3.0, 1e-6);
}

TEST_F(XAxis, AbsoluteFirstTickTextFollowsTheUnit) {
  input.TimeAligned = true;
  input.AbsoluteTime = true;
  input.BlockTime = 45000.5;  // 2023-03-15 12:00:00
  struct Case {
    double spanSeconds;  // of the 999 steps on screen; a ninth of it is the raw step
    std::string firstTick, firstLabel;
  } cases[] = {{9.0, "23-3-15 12:0:0", "0s"},
               {540.0, "23-3-15 12:0", "0m"},
               {64800.0, "23-3-15 12h", "0h"},
               {1555200.0, "23-3-17", "0d"}};  // two-day step: the first tick at midnight two days on
  for (const Case& c : cases) {
    canvas.Clear();
    layout.MaxChannelRate = static_cast<float>(999.0 / c.spanSeconds);
    DrawTimeAlignedAxis(canvas, input, view);
    const auto labels = Labels();
    ASSERT_GE(labels.size(), 2u) << c.spanSeconds;
    EXPECT_EQ(labels[0].text, c.firstLabel);
    EXPECT_EQ(labels[1].text, c.firstTick);
  }
}

TEST_F(XAxis, OnePointViewDoesNotDivideByZero) {
  view.DisplayWidth = 1;
  DrawPointAxis(canvas, input, view);
  ASSERT_EQ(Ticks().size(), 1u);
  EXPECT_EQ(Ticks()[0].x, 4);
  EXPECT_EQ(TriangleRows().size(), 20u);
  canvas.Clear();
  input.TimeAligned = true;
  DrawTimeAlignedAxis(canvas, input, view);  // no time span: nothing to lay out
  EXPECT_TRUE(canvas.Ops().empty());
}

TEST_F(XAxis, ViewInsideTheCompressedPartHasOnlyTheCompressedScale) {
  input.TimeAligned = true;
  input.GridLines = true;
  SetCompressed(5, 10);  // compressed from point 500
  view.XPosition = 600;
  view.DisplayWidth = 100;
  input.N = 99;
  // 1505 .. 2495 ms, step 200 ms. On a plot of 99 pixels a step is 20
  // pixels, too close for labels 36 pixels wide: only the round multiple of
  // five steps, 2 s, is labelled; on one of 495 pixels every step is.
  struct Case {
    int n;
    std::vector<std::pair<double, std::string>> labels;
  } cases[] = {{99, {{2000.0, "2s"}}},
               {495, {{1600.0, "1.6s"}, {1800.0, "1.8s"}, {2000.0, "2s"}, {2200.0, "2.2s"}, {2400.0, "2.4s"}}}};
  for (const Case& c : cases) {
    canvas.Clear();
    input.N = c.n;
    DrawTimeAlignedAxis(canvas, input, view);
    EXPECT_DOUBLE_EQ(view.FirstTickTime, -99.0);  // no uncompressed scale
    std::vector<Label> expected;
    for (const auto& [t, text] : c.labels) {
      const int x = 4 + static_cast<int>((t - 1505.0) / 990.0 * c.n * 100.0 / 99.0);
      expected.push_back({Centred(x, text), 1, text, Text()});
    }
    EXPECT_EQ(Labels(), expected) << c.n;
    for (const Tick& t : Ticks()) {
      EXPECT_EQ(t.color, kMagenta);
      EXPECT_NE(t.x, 4) << "no boundary line at the left edge";
    }
    EXPECT_EQ(canvas.GetPen().color, Scale());
  }
}

TEST_F(XAxis, CompressedBoundaryFollowsTheGridMode) {
  input.TimeAligned = true;
  SetCompressed(5, 10);
  view.XPosition = 400;
  view.DisplayWidth = 200;
  input.N = 199;  // boundary at 4 + 199 x 100 / 199 = 104
  struct Case {
    bool gridLines, dotted;
    bool line;
    size_t dots;
  } cases[] = {{false, false, false, 0}, {true, false, true, 0}, {true, true, false, 30}};
  for (const Case& c : cases) {
    canvas.Clear();
    input.GridLines = c.gridLines;
    input.GridDotted = c.dotted;
    DrawTimeAlignedAxis(canvas, input, view);
    const auto ticks = Ticks();
    const bool line = std::find(ticks.begin(), ticks.end(), Tick{104, 302, kMagenta}) != ticks.end();
    EXPECT_EQ(line, c.line) << c.gridLines << c.dotted;
    size_t dots = 0;
    for (const CanvasOp& op : canvas.OpsOf(CanvasOp::Kind::Pixel)) {
      if (op.from.x == 104 && op.color == kMagenta) ++dots;  // from top + 10 to top + 300
    }
    EXPECT_EQ(dots, c.dots) << c.gridLines << c.dotted;
    // Both scales: 400 .. 500 ms in 20 ms steps from the first tick (its own
    // time after the first label), labelled every fifth step (at 20 pixels
    // a step labels 45 pixels wide would run together), then the compressed
    // 500 .. 1495 ms in 400 ms steps of 40 pixels, labelled every second
    // step: its 800 ms, 30 pixels after the boundary's 100 ms, would run into
    // it and is left out.
    std::vector<std::string> texts;
    for (const Label& l : Labels()) texts.push_back(l.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"0ms", "400ms", "100ms"}));
  }
}

// Mended: in the live ring, while a record's tail was collected, the tail's
// start was taken from the oldest block without going round the ring, so the
// whole axis was timed as compressed ("900s ... 1700s" where it had read
// "0ms ... 2800ms"). A ring of 10 blocks of 100 rows, oldest block 6, the
// trigger at point 50 of block 8 (point 250), the tail from block 3: points
// 700 on, at x = 704.
TEST_F(XAxis, MendedTheLiveRingsAxisIsTimedAsAcquiredUpToTheTailBeingCollected) {
  display.DispBlocks = 10;
  display.DispPoints = 1000;
  display.DispFirstBlock = 6;
  display.DispTriggerBlock = 8;
  display.DispTriggerPoint = 50;
  display.DispCompressBlocks = 3;
  SetCompressed(3, 20);
  auto labelsBefore = [this](int x) {
    std::vector<Label> left;
    for (const Label& l : Labels()) {
      if (l.x + static_cast<int>(l.text.size()) * 9 < x) left.push_back(l);
    }
    return left;
  };
  for (const bool timeAligned : {false, true}) {
    input.TimeAligned = timeAligned;
    canvas.Clear();
    display.DispCompressed = 0;
    DrawXAxis(canvas, input, view);
    const std::vector<Label> untouched = labelsBefore(600);
    const double firstTick = view.FirstTickTime;
    ASSERT_FALSE(untouched.empty());

    canvas.Clear();
    view.FirstTickTime = -99.0;
    display.DispCompressed = 1;
    DrawXAxis(canvas, input, view);
    if (timeAligned) {
      // The uncompressed section's own scale: -250 .. 450 ms in 100 ms steps.
      EXPECT_NEAR(view.FirstTickTime, -0.2, 1e-9);
      EXPECT_NEAR(firstTick, -0.2, 1e-9);
    } else {
      EXPECT_EQ(labelsBefore(600), untouched);
    }
    // The uncompressed scale reaches its section's end (x 704 or, on the
    // time-aligned axis, one pixel on); the tail's own is magenta.
    bool tailTicks = false;
    for (const Tick& t : Ticks()) {
      const char* axis = timeAligned ? " time-aligned" : " point axis";
      if (t.x < 704) {
        EXPECT_NE(t.color, kMagenta) << t.x << axis;
      } else if (t.x > 705) {
        EXPECT_EQ(t.color, kMagenta) << t.x << axis;
      }
      tailTicks = tailTicks || t.x > 705;
    }
    EXPECT_TRUE(tailTicks);
  }
}

// Mended: the ring block the tail is being written into was the display's
// first, its compressed rows timed as the oldest raw samples. Now the
// display starts after it and ends with its 50 filled rows: 950 of the
// ring's 1000 points, oldest block 4, the trigger at point 50 of block 6
// (point 250), the tail from block 1 (point 700). The view, as wide as the
// ring, starts 50 points before the data; point 700 is at x = 753.
TEST_F(XAxis, MendedTheBlockTheTailFillsIsTimedAtTheAxisEnd) {
  display.DispBlocks = 10;
  display.DispRows = 1000;
  display.DispPoints = 950;
  display.DispFirstBlock = 4;
  display.DispTriggerBlock = 6;
  display.DispTriggerPoint = 50;
  display.DispCompressBlocks = 2;
  SetCompressed(1, 20);
  view.XPosition = -50;
  for (const bool timeAligned : {false, true}) {
    input.TimeAligned = timeAligned;
    canvas.Clear();
    DrawXAxis(canvas, input, view);
    bool tailTicks = false, rawTicks = false;
    for (const Tick& t : Ticks()) {
      const char* axis = timeAligned ? " time-aligned" : " point axis";
      if (t.x < 753) {
        EXPECT_NE(t.color, kMagenta) << t.x << axis;
        rawTicks = true;
      } else if (t.x > 754) {
        EXPECT_EQ(t.color, kMagenta) << t.x << axis;
        tailTicks = true;
      }
    }
    EXPECT_TRUE(rawTicks);
    EXPECT_TRUE(tailTicks);
    if (timeAligned) {
      EXPECT_NEAR(view.FirstTickTime, -0.2, 1e-9);  // -300 .. 449 ms: ticks from -200 ms, 100 ms apart
    }
  }
}

TEST_F(XAxis, TimeLabelsTooCloseForTheirWidthAreWrittenEveryFewTicks_PrintedTimeLabelsRunTogether) {
  // A printed page: many divisions for its font. 40 divisions of 4 s over
  // 999 pixels put a 200 ms tick every 50 pixels, with labels up to "3800ms"
  // (54 pixels) wide: every second one is labelled; over 3000 pixels every
  // one; 10 divisions (600 ms, 150 pixels) are far enough apart anyway.
  input.TimeAligned = true;
  layout.MaxChannelRate = 250.0f;  // 1000 points span 4 s
  struct Case {
    int32_t scaleCount;
    int n;
    std::vector<std::string> labels;  // after the first tick's own time
  } cases[] = {
      {20, 999, {"0ms", "400ms", "800ms", "1200ms", "1600ms", "2000ms", "2400ms", "2800ms", "3200ms", "3600ms"}},
      {5, 999, {"0ms", "600ms", "1200ms", "1800ms"}},
      {20, 3000, {"0ms", "200ms", "400ms", "600ms", "800ms", "1000ms", "1200ms", "1400ms", "1600ms", "1800ms"}},
  };
  for (const Case& c : cases) {
    canvas.Clear();
    input.ScaleCount = c.scaleCount;
    input.N = c.n;
    DrawTimeAlignedAxis(canvas, input, view);
    std::vector<CanvasOp> row;
    std::vector<std::string> texts;
    for (const CanvasOp& op : canvas.OpsOf(CanvasOp::Kind::Text)) {
      if (op.from.y != 1) continue;
      row.push_back(op);
      texts.push_back(op.text);
    }
    ASSERT_GE(texts.size(), c.labels.size()) << c.scaleCount << " " << c.n;
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + static_cast<long>(c.labels.size())), c.labels);
    for (size_t i = 1; i < row.size(); ++i) {
      const int rightOfLast = row[i - 1].from.x + static_cast<int>(row[i - 1].text.size()) * 9;
      EXPECT_LT(rightOfLast, row[i].from.x) << "'" << row[i - 1].text << "' runs into '" << row[i].text << "'";
    }
  }
}

// The labels along the top (y = 1), left to right, must each end before the
// next begins: the characters are `fontSize` pixels wide.
void ExpectApart(const RecordingCanvas& canvas, int fontSize, const std::string& what) {
  std::vector<CanvasOp> row;
  for (const CanvasOp& op : canvas.OpsOf(CanvasOp::Kind::Text)) {
    if (op.from.y == 1) row.push_back(op);
  }
  std::sort(row.begin(), row.end(), [](const CanvasOp& a, const CanvasOp& b) { return a.from.x < b.from.x; });
  for (size_t i = 1; i < row.size(); ++i) {
    const int rightOfLast = row[i - 1].from.x + static_cast<int>(row[i - 1].text.size()) * fontSize;
    EXPECT_LT(rightOfLast, row[i].from.x) << what << ": '" << row[i - 1].text << "' runs into '" << row[i].text << "'";
  }
}

TEST_F(XAxis, NoTwoTimeLabelsOverlapOnThePointAxisAndTheCompressedScale_PointAxisLabelsRanTogether) {
  // Screen plots (9-pixel characters) and printed pictures (a 600-dpi page:
  // 40-pixel characters over 4500 pixels), zoomed in and out, with many
  // divisions, across the compressed part's boundary. Leaving labels out
  // moves no tick: the ticks are those drawn with 1-pixel characters, where
  // every label fits, and every label written is one of those.
  struct Case {
    const char* what;
    bool timeAligned;
    int32_t xPosition, width, scaleCount;
    int n, fontSize;
    int32_t compressBlock;  // compressed from point 100 x block on, 10 samples a point; 0: none
    int32_t origin;
    size_t leastLabels;
  } cases[] = {
      {"screen, 5 divisions", false, 0, 1000, 5, 800, 9, 0, 300, 5},
      {"screen, 40 divisions", false, 0, 1000, 40, 730, 9, 0, 300, 5},
      {"screen, zoomed in", false, 0, 12, 5, 800, 9, 0, 3, 5},
      {"screen, zoomed out", false, 0, 100000, 40, 800, 9, 0, 300, 5},
      {"screen, compressed, 40 divisions", false, 0, 1000, 40, 800, 9, 5, 300, 4},
      {"screen, compressed start between two ticks", false, 0, 1000, 30, 800, 9, 5, 310, 4},
      {"screen, inside the compressed part", false, 600, 300, 40, 800, 9, 4, 300, 3},
      {"printed, 30 divisions", false, 0, 1000, 30, 4500, 40, 0, 300, 5},
      {"printed, compressed", false, 0, 1000, 30, 4500, 40, 5, 310, 4},
      {"time-aligned screen, compressed", true, 0, 1000, 40, 800, 9, 5, 300, 4},
      {"time-aligned screen, inside the compressed part", true, 600, 300, 40, 800, 9, 4, 300, 3},
      {"time-aligned printed, compressed", true, 0, 1000, 30, 4500, 40, 5, 310, 4},
  };
  RecordingCanvas wide{5000, 400};
  for (const Case& c : cases) {
    display.DispCompressed = 0;
    if (c.compressBlock > 0) SetCompressed(c.compressBlock, 10);
    SetOrigin(c.origin);
    input.TimeAligned = c.timeAligned;
    input.ScaleCount = c.scaleCount;
    input.N = c.n;
    view.XPosition = c.xPosition;
    view.DisplayWidth = c.width;

    std::vector<std::string> drawnFine;
    std::vector<std::pair<int, std::string>> fitting;  // centre, text with 1-pixel characters
    wide.Clear();
    wide.SetFont({"", 1, {}, Text()});
    DrawXAxis(wide, input, view);
    const auto fineTicks = wide.OpsOf(CanvasOp::Kind::Line);
    for (const CanvasOp& op : wide.OpsOf(CanvasOp::Kind::Text)) {
      if (op.from.y == 1) fitting.emplace_back(op.from.x + static_cast<int>(op.text.size()) / 2, op.text);
    }

    wide.Clear();
    wide.SetFont({"", c.fontSize, {}, Text()});
    DrawXAxis(wide, input, view);
    ExpectApart(wide, c.fontSize, c.what);
    const auto ticks = wide.OpsOf(CanvasOp::Kind::Line);
    ASSERT_EQ(ticks.size(), fineTicks.size()) << c.what;
    for (size_t i = 0; i < ticks.size(); ++i) {
      EXPECT_EQ(ticks[i].from, fineTicks[i].from) << c.what;
      EXPECT_EQ(ticks[i].to, fineTicks[i].to) << c.what;
    }
    size_t labels = 0;
    for (const CanvasOp& op : wide.OpsOf(CanvasOp::Kind::Text)) {
      if (op.from.y != 1) continue;
      ++labels;
      // Centred on its tick, or moved in to end at the plot's edge.
      const int w = static_cast<int>(op.text.size()) * c.fontSize;
      const bool onATick = std::any_of(fitting.begin(), fitting.end(), [&](const auto& tick) {
        return tick.second == op.text &&
               op.from.x == std::max(std::min(tick.first - w / 2, input.Left + input.N - w), 0);
      });
      EXPECT_TRUE(onATick) << c.what << ": '" << op.text << "' at " << op.from.x << " is no tick's label";
    }
    EXPECT_GE(labels, c.leastLabels) << c.what;
  }
}

TEST_F(XAxis, ATimeLabelAtEitherEndOfThePlotIsMovedInAndWrittenWhole_LastTimeLabelCutAtThePlotsEdge) {
  // A label centred on a tick at the plot's edge would run past it (the
  // paint box ends one pixel right of the plot) and show cut; it is moved in
  // to end at the edge, or to start at the picture's left edge.
  struct Case {
    const char* what;
    bool timeAligned;
    int32_t width, origin;
    float rate;
    const char* edgeLabel;
    int edgeLeft;  // where the edge label starts (9-pixel characters)
  } cases[] = {
      {"point axis, a tick on the right edge", false, 1001, 0, 1000.0f, "1000ms", 4 + 999 - 6 * 9},
      {"point axis, the origin on the left edge", false, 1000, 0, 1000.0f, "0us", 0},
      {"time-aligned, a tick on the right edge", true, 1001, 0, 1000.0f, "1000ms", 4 + 999 - 6 * 9},
      {"time-aligned, a tick on the left edge", true, 1000, 0, 1000.0f, "0ms", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    canvas.Clear();
    input.TimeAligned = c.timeAligned;
    layout.MaxChannelRate = c.rate;
    view.DisplayWidth = c.width;
    SetOrigin(c.origin);
    DrawXAxis(canvas, input, view);
    int edgeLabels = 0;
    for (const CanvasOp& op : canvas.OpsOf(CanvasOp::Kind::Text)) {
      if (op.from.y != 1) continue;
      EXPECT_GE(op.from.x, 0) << op.text;
      EXPECT_LE(op.from.x + static_cast<int>(op.text.size()) * 9, input.Left + input.N) << op.text;
      if (op.text == c.edgeLabel) {
        ++edgeLabels;
        EXPECT_EQ(op.from.x, c.edgeLeft);
      }
    }
    EXPECT_EQ(edgeLabels, 1);
    ExpectApart(canvas, 9, c.what);
  }
}

TEST_F(XAxis, TheFirstTicksTimeIsWrittenOverTheTicksOnThePlotsBackground_FirstTimeLabelOverprintedByTicks) {
  input.TimeAligned = true;
  layout.MaxChannelRate = 2700.0f;
  view.XPosition = 4050;
  for (const auto& [colour, whiteRow, background] :
       {std::tuple{1, 0, kBlack}, std::tuple{1, 1, kWhite}, std::tuple{0, 0, kWhite}}) {
    canvas.Clear();
    input.Colour = colour;
    input.WhiteBG = whiteRow;
    DrawTimeAlignedAxis(canvas, input, view);
    int firstTick = 0;
    for (const CanvasOp& op : canvas.OpsOf(CanvasOp::Kind::Text)) {
      if (op.text != "1s500ms") continue;
      ++firstTick;
      EXPECT_EQ(op.brush, (Brush{background, BrushStyle::Solid})) << colour << whiteRow;
    }
    EXPECT_EQ(firstTick, 1);
    EXPECT_EQ(canvas.GetBrush().style, BrushStyle::Clear);  // the other labels stay transparent
  }
}

TEST_F(XAxis, TheFirstTicksTimeKeepsOffTheLabelRow_FirstTickTimeOverTheZeroLabelWithTheScaleInside) {
  // With the scale outside the plot starts below the labels' row and the
  // first tick's time stands just inside it; with the scale inside the row
  // reaches into the plot and the time goes below the row.
  input.TimeAligned = true;
  layout.MaxChannelRate = 2700.0f;
  view.XPosition = 4050;
  for (const auto& [top, expectedY] : {std::pair{2, 19}, std::pair{18, 19}, std::pair{30, 31}}) {
    canvas.Clear();
    input.Top = top;
    DrawTimeAlignedAxis(canvas, input, view);
    int firstTickY = -1;
    for (const CanvasOp& op : canvas.OpsOf(CanvasOp::Kind::Text)) {
      if (op.text == "1s500ms") firstTickY = op.from.y;
    }
    EXPECT_EQ(firstTickY, expectedY) << top;
  }
}

TEST_F(XAxis, TheFirstTicksTimeMovesRightPastTheTextsWrittenFromTheLeft_FirstTickTimeUnderTheFirstRowsName) {
  // The renderer hands over where its row names and scale values will
  // stand; the first tick's time ("1s500ms", 63 x 18) keeps clear of them,
  // moved right along its row just past what it would cover, and the view
  // keeps where it went.
  input.TimeAligned = true;
  layout.MaxChannelRate = 2700.0f;
  view.XPosition = 4050;
  DrawTimeAlignedAxis(canvas, input, view);
  const Rect alone = view.DrawnFirstTickBox;
  ASSERT_EQ(alone.bottom - alone.top, 18);
  ASSERT_EQ(alone.right - alone.left, 63);
  const int x = alone.left, y = alone.top;
  struct Case {
    const char* what;
    std::vector<Rect> texts;
    int left;
  } cases[] = {
      {"nothing in the way", {}, x},
      {"a name on its row", {{0, y + 2, x + 10, y + 20}}, x + 10 + 4},
      {"a name above it and one below it", {{0, y - 18, x + 30, y}, {0, y + 18, x + 30, y + 36}}, x},
      {"a value, then a name it reaches once moved", {{0, y - 5, x + 1, y + 13}, {0, y + 10, x + 40, y + 28}}, x + 44},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    canvas.Clear();
    input.KeepClearOf = c.texts;
    DrawTimeAlignedAxis(canvas, input, view);
    const auto written = testing_boxes::TextOps(canvas, "1s500ms");
    ASSERT_EQ(written.size(), 1u);
    const Rect box = testing_boxes::TextBox(written[0]);
    EXPECT_EQ(box, (Rect{c.left, y, c.left + 63, y + 18}));
    EXPECT_EQ(view.DrawnFirstTickBox, box);
    for (const Rect& text : c.texts) EXPECT_FALSE(testing_boxes::Overlap(box, text));
  }
  // The point axis writes no first tick's time: nothing is left to keep off.
  input.TimeAligned = false;
  DrawXAxis(canvas, input, view);
  EXPECT_EQ(view.DrawnFirstTickBox, Rect{});
}

TEST_F(XAxis, CompressedPartBeyondTheScreenLaysOutOnlyTheScreen) {
  input.TimeAligned = true;
  layout.MaxChannelRate = 2700.0f;
  DrawTimeAlignedAxis(canvas, input, view);
  const auto plain = canvas.Log();
  const double plainFirstTick = view.FirstTickTime;
  canvas.Clear();
  SetCompressed(5000, 10);  // compressed from point 500000, far to the right
  DrawTimeAlignedAxis(canvas, input, view);
  EXPECT_EQ(canvas.Log(), plain);
  EXPECT_EQ(view.FirstTickTime, plainFirstTick);
}

TEST_F(XAxis, WithoutARateNothingButTheAxisColourIsLeft) {
  input.TimeAligned = true;
  layout.MaxChannelRate = 0.0f;
  SetCompressed(5, 10);
  view.XPosition = 400;
  DrawTimeAlignedAxis(canvas, input, view);
  EXPECT_TRUE(Labels().empty());
  EXPECT_DOUBLE_EQ(view.FirstTickTime, -99.0);
}

// --- Found trigger points, overlap marker, colour 0 ---------------------------------

TEST_F(XAxis, FoundTriggerPointsInsideTheViewAreMarked) {
  display.SelectFault = 1;
  view.XPosition = 100;
  input.N = 1000;
  const FoundTriggerPoint found[] = {{3, 1, 100}, {4, 2, 1099}, {5, 1, 1100}, {6, 1, 99}, {7, 99, 600}};
  input.TriggerPoints = found;
  input.TriggerPointCount = 5;
  DrawFoundTriggerPoints(canvas, input, view);
  const std::string name1(AlgorithmTypeTable[1].Name), name2(AlgorithmTypeTable[2].Name);
  // The view's last point lies on the right edge, where the traces end.
  EXPECT_EQ(Labels(), (std::vector<Label>{{4, 24, "3: " + name1, canvas.GetFont().color},
                                          {1004, 24, "4: " + name2, canvas.GetFont().color},
                                          {504, 24, "7: ", canvas.GetFont().color}}));
  const auto lines = canvas.OpsOf(CanvasOp::Kind::Line);
  ASSERT_EQ(lines.size(), 3u * 22u);
  EXPECT_EQ(lines[0].from, (Point{4, 2}));
  EXPECT_EQ(lines[0].to, (Point{4, 22}));
  EXPECT_EQ(lines[21].from, (Point{4 + 5, 12}));
  EXPECT_EQ(lines[21].to, (Point{4 + 5, 12}));
  EXPECT_EQ(lines[20].from, (Point{4 - 5, 12}));
  for (const CanvasOp& op : lines) EXPECT_EQ(op.pen.color, kYellow);
  EXPECT_EQ(canvas.GetPen().color, Scale());
}

TEST_F(XAxis, FoundTriggerPointsNeedAHistoryRecordAndACountNeverReadPastTheList) {
  const FoundTriggerPoint found[] = {{1, 1, 10}, {2, 1, 20}};
  input.TriggerPoints = found;
  struct Case {
    int32_t selectFault, count;
    size_t marked;
  } cases[] = {{0, 2, 0}, {1, 0, 0}, {1, -1, 0}, {1, 1, 1}, {1, 2, 2}, {1, 60, 2}};
  for (const Case& c : cases) {
    canvas.Clear();
    display.SelectFault = c.selectFault;
    input.TriggerPointCount = c.count;
    DrawFoundTriggerPoints(canvas, input, view);
    EXPECT_EQ(Labels().size(), c.marked) << c.selectFault << "/" << c.count;
  }
}

TEST_F(XAxis, OverlapMarkerStartsWhereTheRepeatedPointsBegin) {
  input.N = 900;
  input.OverlapPoints = 100;
  DrawOverlapMarker(canvas, input, view);
  const auto lines = canvas.OpsOf(CanvasOp::Kind::Line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].from, (Point{814, 7}));
  EXPECT_EQ(lines[0].to, (Point{904, 7}));
  EXPECT_EQ(lines[1].from, (Point{814, 12}));
  canvas.Clear();
  input.OverlapPoints = 0;
  DrawOverlapMarker(canvas, input, view);
  EXPECT_TRUE(canvas.Ops().empty());
}

TEST_F(XAxis, ColourZeroDrawsEverythingBlack) {
  input.Colour = 0;
  SetOrigin(500);
  SetCompressed(8, 10);
  display.SelectFault = 1;
  const FoundTriggerPoint found[] = {{1, 1, 300}};
  input.TriggerPoints = found;
  input.TriggerPointCount = 1;
  for (const bool timeAligned : {false, true}) {
    canvas.Clear();
    input.TimeAligned = timeAligned;
    DrawXAxis(canvas, input, view);
    ASSERT_FALSE(canvas.Ops().empty());
    for (const CanvasOp& op : canvas.Ops()) {
      const Color used = op.kind == CanvasOp::Kind::Text    ? op.font.color
                         : op.kind == CanvasOp::Kind::Pixel ? op.color
                                                            : op.pen.color;
      EXPECT_EQ(used, kBlack) << op.ToString();
    }
    EXPECT_EQ(TriangleRows().size(), 20u);
  }
}

}  // namespace
