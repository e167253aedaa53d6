// The two mark labels on every target at one geometry: two marks a few
// milliseconds apart at the left edge of a time-aligned axis, whose first
// tick's time stands there too. On the screen, in a copied picture and on a
// printed page the labels keep apart and off that time, each against its
// own target's axis drawing.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "common/AppState.h"
#include "common/TextUtil.h"
#include "platform/RecordedTextBoxes.h"
#include "platform/RecordingPrintTarget.h"
#include "view/DisplayLayout.h"
#include "view/MarkDrawing.h"
#include "view/MarkGeometry.h"
#include "view/Palette.h"
#include "view/PictureMarks.h"
#include "view/ScreenWaveformInput.h"
#include "view/WavePrinting.h"
#include "view/WaveformRenderer.h"

namespace {

using namespace quelvar;
using platform::CanvasOp;
using platform::Point;
using platform::RecordingCanvas;
using platform::Rect;

constexpr platform::Color kFirstTickGreen{0, 128, 0};
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 560;

// What one target drew: the first tick's time and each label's lines.
struct DrawnLabels {
  std::vector<CanvasOp> firstTick;
  std::array<std::vector<CanvasOp>, 2> label;
};

// One analog channel, 5000 points at 1000 a second with the time origin at
// the first; a view of the first 1000 points on the time-aligned axis, so
// that its first tick's time ("0ms") stands at the plot's left edge; marks 1
// and 2 at points 3 and 8 (5 ms apart), their level rows at the plot's top.
class MarkLabelsOnEveryTarget : public ::testing::Test {
 protected:
  MarkLabelsOnEveryTarget() {
    LiveConfig& c = state.config;
    c.Analog_Num = 1;
    c.SW_Num = 0;
    c.NumChn = 1;
    c.NumSamp = 100;
    c.MaxMultiFreq = 1;
    c.ChannelRate = 1000.0f;
    c.Total_Line = 1;
    c.LineTable[0].APhaseNum = 1;
    c.AnalogChannelTable[0].ChnGroupNo = 0;
    c.AnalogChannelTable[0].ChnPreAmp = 1.0f;
    c.AnalogChannelTable[0].ChnAxialZero = 2048;
    RestoreDefaultColors(c.ColorPalette, kMinColorNum);
    RebuildRateLayout(c, state.layout);
    RebuildLineTables(c);
    RebuildPageTables(c, state.pages, state.wave.PageLayout);
    c.PageSpaceLeftCM = c.PageSpaceRightCM = c.PageSpaceUpCM = c.PageSpaceBottomCM = 0.0f;
    c.PrinterFontSize = 10;
    // The picture's and the page's font is larger than the screen's labels:
    // the screen's places, scaled, no longer keep their labels apart.
    c.WMFFontSize = 12;
    c.WMFScaleNum = 8;
    c.PrintScaleNum = 8;
    c.IsColor = 1;
    c.IDBGWhite = 1;
    c.IDIncludeInst = 1;
    c.IDGraphInst = 1;
    c.IDWaveColor = 1;

    samples.assign(5000, 3000);
    DisplayDescriptor& d = state.display;
    d.DispData = samples.data();
    d.DispBlocks = 50;
    d.DispRows = 5000;
    d.DispPoints = 5000;
    d.DispRowWords = 1;
    d.DispValid = 1;

    WaveViewState& v = state.wave;
    v.XPosition = 0;
    v.DisplayWidth = 1000;
    v.Options.Scope = ChannelScope::Channel;
    v.Options.ScaleOut = false;
    v.Options.XAxialTime = true;
    v.Options.Trace = true;
    v.Mark1X = 3;
    v.Mark2X = 8;
    v.Mark1Y = 2;
    v.Mark2Y = 2;
  }

  // The screen: the picture painted in a font of size 9, the labels painted
  // into it, placed by MarkLabelCorners against the paint's first tick's
  // time. Leaves the labels' tops, which a picture and a page scale.
  DrawnLabels Screen() {
    RecordingCanvas screen(kScreenWidth, kScreenHeight);
    screen.SetFont({"Sans", 9, 0, platform::kBlack});
    state.labels.ScreenTextHeight = screen.TextHeight("1");
    state.labels.ScreenLabelWidth = screen.TextWidth("-10000.0");
    WaveViewState& v = state.wave;
    PaintWaveform(screen, ScreenWaveformInput(state), v);
    MarkPlot plot = MarkPlotOf(v.Options, state.labels, kScreenWidth, kScreenHeight);
    plot.ScaleTextRight = v.DrawnScaleRight;
    plot.FirstTickText = v.DrawnFirstTickBox;
    EXPECT_GT(plot.FirstTickText.right, plot.FirstTickText.left);
    const size_t before = screen.Ops().size();
    std::array<MarkLabelBox, 2> boxes;
    const int columns[] = {PointToPixel(plot, v.DisplayWidth, v.Mark1X), PointToPixel(plot, v.DisplayWidth, v.Mark2X)};
    const int rows[] = {v.Mark1Y, v.Mark2Y};
    for (size_t i = 0; i < 2; ++i) boxes[i] = PaintedMarkLabelBox(screen, captions[i], columns[i], rows[i]);
    const std::array<Point, 2> corners = MarkLabelCorners(plot, boxes);
    const platform::Color colours[] = {{255, 255, 0}, {255, 0, 0}};
    for (size_t i = 0; i < 2; ++i) {
      PaintMarkLabelAt(screen, captions[i], corners[i], colours[i], false, false);
      screenTops[i] = corners[i].y;
    }
    return Sorted(screen, before);
  }

  // A copied picture of the screen's size in the picture font, drawn as
  // the picture copy draws it.
  DrawnLabels Picture() {
    const LiveConfig& c = state.config;
    RecordingCanvas picture(kScreenWidth, kScreenHeight);
    picture.SetFont({c.WMFFontName, c.WMFFontSize, c.WMFFontStyle, platform::kBlack});
    WaveformPaintInput input = ScreenWaveformInput(state);
    input.ToPicture = 1;
    input.WhiteBG = c.IDBGWhite;
    input.ScaleCount = c.WMFScaleNum;
    input.Colour = c.IsColor;
    input.TextHeight = picture.TextHeight("1");
    input.LabelWidth = picture.TextWidth("-10000.0");
    WaveViewState view = state.wave;
    PaintWaveform(picture, input, view);
    PictureMarksInput marks;
    marks.PictureWidth = kScreenWidth;
    marks.PictureHeight = kScreenHeight;
    marks.ImageHeight = kScreenHeight;
    marks.PictureLabelWidth = input.LabelWidth;
    marks.PictureTextHeight = input.TextHeight;
    marks.ScaleTextRight = view.DrawnScaleRight;
    marks.FirstTickBox = view.DrawnFirstTickBox;
    marks.DisplayWidth = view.DisplayWidth;
    marks.MarkX[0] = view.Mark1X;
    marks.MarkX[1] = view.Mark2X;
    for (size_t i = 0; i < 2; ++i) {
      marks.Caption[i] = captions[i];
      marks.LabelTop[i] = screenTops[i];
    }
    marks.WhiteBG = c.IDBGWhite;
    marks.Colour = c.IsColor;
    DrawPictureMarks(picture, marks, c);
    return Sorted(picture, 0);
  }

  // The first printed page of a one-page job.
  DrawnLabels Page() {
    state.config.WavePage = 1;
    PrintContext context;
    context.MarkCaptions = {captions[0], captions[1]};
    context.MarkLabelTops = {screenTops[0], screenTops[1]};
    context.ImageHeight = kScreenHeight;
    context.ViewTrace = true;
    context.DateTime = "2024-05-06 07:08:09";
    EXPECT_EQ(PrintWaveforms(state, target, context, 0, nullptr, 0), 1);
    return Sorted(target.Page(0), 0);
  }

  // The texts from op `from` on: the labels' lines, and the first tick's
  // time (green, as mark 1's label is on the white scheme, and never at
  // column 0 where a green row name may stand).
  DrawnLabels Sorted(const RecordingCanvas& canvas, size_t from) const {
    DrawnLabels out;
    const std::vector<CanvasOp>& ops = canvas.Ops();
    for (size_t k = 0; k < ops.size(); ++k) {
      const CanvasOp& op = ops[k];
      if (op.kind != CanvasOp::Kind::Text) continue;
      bool label = false;
      for (size_t i = 0; i < 2; ++i) {
        for (const std::string& line : SplitLines(captions[i])) {
          if (op.text != line) continue;
          label = true;
          if (k >= from) out.label[i].push_back(op);
        }
      }
      if (!label && op.font.color == kFirstTickGreen && op.from.x != 0) out.firstTick.push_back(op);
    }
    return out;
  }

  // Every line of both labels drawn, none over the first tick's time, none
  // over a line of the other label.
  static void ExpectApartAndOffTheFirstTick(const DrawnLabels& drawn) {
    ASSERT_EQ(drawn.firstTick.size(), 1u);
    const Rect tick = testing_boxes::TextBox(drawn.firstTick[0]);
    for (const auto& label : drawn.label) {
      ASSERT_EQ(label.size(), 2u);
      for (const CanvasOp& op : label) {
        EXPECT_FALSE(testing_boxes::Overlap(testing_boxes::TextBox(op), tick))
            << "'" << op.text << "' at " << op.from.x << "," << op.from.y << " over '" << drawn.firstTick[0].text
            << "'";
      }
    }
    for (const CanvasOp& one : drawn.label[0]) {
      for (const CanvasOp& two : drawn.label[1]) {
        EXPECT_FALSE(testing_boxes::Overlap(testing_boxes::TextBox(one), testing_boxes::TextBox(two)))
            << "'" << two.text << "' at " << two.from.x << "," << two.from.y << " over '" << one.text << "' at "
            << one.from.x << "," << one.from.y;
      }
    }
  }

  AppState state;
  std::vector<uint16_t> samples;
  // A page about the screen's size: header, comment and footer 20 high
  // each leave a picture of 800 x 560.
  platform::RecordingPrintTarget target{800, 620, 96, "P"};
  const std::array<std::string, 2> captions{"瞬时值:2ms\n\rAI0: 1.000V", "瞬时值:7ms\n\rAI0: 1.001V"};
  std::array<int, 2> screenTops{};
};

TEST_F(
    MarkLabelsOnEveryTarget,
    TwoCloseMarksAtTheLeftEdgeKeepApartAndOffTheFirstTickOnScreenPictureAndPage_LabelsOnEachOtherInPicturesAndOnPaper) {
  {
    SCOPED_TRACE("screen");
    ExpectApartAndOffTheFirstTick(Screen());
  }
  {
    SCOPED_TRACE("copied picture");
    ExpectApartAndOffTheFirstTick(Picture());
  }
  {
    SCOPED_TRACE("printed page");
    ExpectApartAndOffTheFirstTick(Page());
  }
}

TEST_F(MarkLabelsOnEveryTarget, APrintLeavesTheScreensFirstTickAndScaleTextsForItsLabels) {
  Screen();
  const Rect firstTick = state.wave.DrawnFirstTickBox;
  const int32_t scaleRight = state.wave.DrawnScaleRight;
  Page();
  EXPECT_EQ(state.wave.DrawnFirstTickBox, firstTick);
  EXPECT_EQ(state.wave.DrawnScaleRight, scaleRight);
}

}  // namespace
