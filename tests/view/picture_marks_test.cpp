// The marks drawn into a picture of the view: cursor lines, label places
// scaled from the screen, colours and backgrounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/LiveConfig.h"
#include "platform/RecordedTextBoxes.h"
#include "platform/RecordingCanvas.h"
#include "view/Palette.h"
#include "view/PictureMarks.h"

namespace {

using namespace quelvar;
using platform::CanvasOp;
using platform::Color;

constexpr int kFontSize = 5;  // characters 5 wide, lines 10 high

// The fixture draws a 400 by 300 picture of a screen 201 pixels high and 101 points wide, with
// marks at the first and last point. The first caption holds a "\n\r" break, so it is drawn as two
// text lines.
class PictureMarks : public ::testing::Test {
 protected:
  PictureMarks() {
    // Loads the default colours into the palette slots that the mark colours are read from, so the
    // Slot() expectations match what is drawn.
    RestoreDefaultColors(config.ColorPalette, kMinColorNum);
    in.PictureWidth = 400;
    in.PictureHeight = 300;
    in.ImageHeight = 201;
    in.DisplayWidth = 101;
    in.MarkX[0] = 1;
    in.MarkX[1] = 101;
    in.Caption[0] = "ab\n\rcdef";
    in.Caption[1] = "xyz";
    in.LabelTop[0] = 100;
    in.LabelTop[1] = 100;
  }
  // Each call uses a fresh recording canvas, so operations from earlier draws never mix in. The
  // fixed font size makes text widths and line heights predictable.
  std::vector<CanvasOp> Draw() {
    platform::RecordingCanvas canvas(in.PictureWidth, in.PictureHeight);
    canvas.SetFont({"", kFontSize, 0, platform::kBlack});
    DrawPictureMarks(canvas, in, config);
    return canvas.Ops();
  }
  // Keeps the matching operations in drawing order, so an index is the draw order within that
  // kind.
  static std::vector<CanvasOp> Of(const std::vector<CanvasOp>& ops, CanvasOp::Kind kind) {
    std::vector<CanvasOp> out;
    for (const CanvasOp& op : ops) {
      if (op.kind == kind) out.push_back(op);
    }
    return out;
  }
  // Converts a stored palette value back to a Color, so it can be compared with pen and font
  // colours.
  Color Slot(int row, int slot) const { return Color::FromStored(config.ColorPalette[row][slot]); }

  LiveConfig config;
  PictureMarksInput in;
};

TEST_F(PictureMarks, EachCursorIsAOnePixelLineFromTheTopMarginToTheLastRow) {
  const std::vector<CanvasOp> lines = Of(Draw(), CanvasOp::Kind::Line);
  // The left margin is 4 and the top margin 2. With a plot width of 395, point 1 falls at column 4
  // and point 101 at 4 + 100 * 395 / 100 = 399. Each line runs down to y 300, the picture height.
  ASSERT_EQ(lines.size(), 2u);
  // x = (point - 1) x plot width / (DisplayWidth - 1) + left, plot width
  // 400 - 4 - 1.
  EXPECT_EQ(lines[0].from, (platform::Point{4, 2}));
  EXPECT_EQ(lines[0].to, (platform::Point{4, 300}));
  EXPECT_EQ(lines[1].from, (platform::Point{399, 2}));
  EXPECT_EQ(lines[0].pen.width, 1);
  in.MarkX[0] = 51;
  // Point 51 gives 50 * 395 / 100 = 197 after integer division, so column 201.
  EXPECT_EQ(Of(Draw(), CanvasOp::Kind::Line)[0].from.x, 4 + 50 * 395 / 100);
}

TEST_F(PictureMarks, WithTheScaleOutsideTheMarginsAreThePicturesLabelMetrics) {
  in.ScaleOut = true;
  in.PictureLabelWidth = 30;
  in.PictureTextHeight = 12;
  in.MarkX[0] = 101;
  const std::vector<CanvasOp> lines = Of(Draw(), CanvasOp::Kind::Line);
  // With the scale outside, the label width of 30 becomes the left margin, so the plot is 400 - 30
  // - 1 = 369 wide. Point 101 then lands at 30 + 369. The top margin becomes the text height of
  // 12.
  EXPECT_EQ(lines[0].from, (platform::Point{30 + 369, 12}));
  EXPECT_EQ(lines[1].from.y, 12);
}

TEST_F(PictureMarks, LabelsStandBesideTheirMarksAtTheScreensHeightScaled) {
  const std::vector<CanvasOp> texts = Of(Draw(), CanvasOp::Kind::Text);
  // Three texts are drawn: the two lines of caption 0 and the single line of caption 1.
  ASSERT_EQ(texts.size(), 3u);
  // y0 = (300 - 1) x 100 / (201 - 1); lines 10 apart.
  EXPECT_EQ(texts[0].text, "ab");
  // The screen top of 100 scales to 299 * 100 / 200 = 149. The label starts 8 pixels right of the
  // mark's column 4.
  EXPECT_EQ(texts[0].from, (platform::Point{4 + 8, 149}));
  EXPECT_EQ(texts[1].text, "cdef");
  EXPECT_EQ(texts[1].from, (platform::Point{12, 159}));
  // Mark 2 at the right edge: its label goes to the left of it.
  EXPECT_EQ(texts[2].text, "xyz");
  // "xyz" is 3 * 5 = 15 pixels wide and ends 8 pixels left of column 399, so it starts at 376.
  EXPECT_EQ(texts[2].from, (platform::Point{399 - 15 - 8, 149}));
}

TEST_F(PictureMarks, ALabelStartsRightOfTheScaleTextsThePictureWrote) {
  struct Case {
    int scaleRight;
    int mark1Left;
  } cases[] = {
      {0, 12},   // none: beside the mark
      {60, 64},  // into the plot: 4 pixels right of them
      {6, 12},   // ending before the label's place: beside the mark
  };
  // A scale-text right edge of 60 reaches past the label's usual place at 12, so the label moves
  // to 60 + 4. Edges of 0 or 6 do not reach it.
  for (const Case& c : cases) {
    in.ScaleTextRight = c.scaleRight;
    const std::vector<CanvasOp> texts = Of(Draw(), CanvasOp::Kind::Text);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].from.x, c.mark1Left) << c.scaleRight;
    EXPECT_EQ(texts[1].from.x, c.mark1Left) << c.scaleRight;
    EXPECT_EQ(texts[2].from.x, 399 - 15 - 8) << c.scaleRight;  // mark 2's, far right, unaffected
  }
}

TEST_F(PictureMarks, ALabelIsLiftedAboveThePicturesBottomOrHeldBelowTheTopMargin) {
  struct Case {
    int screenTop;
    int pictureTop;
  };
  // Two lines take 20 pixels, so a label that would pass the bottom is lifted to 300 - 20 - 1 =
  // 279. A top of 180 scales to 299 * 180 / 200 = 269, which fits. A top of 0 is held at the top
  // margin of 2.
  const Case cases[] = {
      {200, 300 - 20 - 1},  // two lines would reach the bottom
      {190, 300 - 20 - 1},  // 282 + 20 reaches it too
      {180, 269},           // 299 x 180 / 200 fits
      {0, 2},               // above the top margin
  };
  for (const Case& c : cases) {
    in.LabelTop[0] = c.screenTop;
    EXPECT_EQ(Of(Draw(), CanvasOp::Kind::Text)[0].from.y, c.pictureTop) << c.screenTop;
  }
}

TEST_F(PictureMarks, LabelsKeepApartAndOffThePicturesFirstTickTime_LabelsOnEachOtherInAPicture) {
  // Marks at points 1 and 3 (columns 4 and 11), both labels at the top; the
  // picture's axis wrote its first tick's time ("0ms", 15 x 10) below them.
  in.MarkX[1] = 3;
  in.Caption[1] = "ab\n\rcdeg";
  in.LabelTop[0] = in.LabelTop[1] = 0;
  // The box is given as left, top, right, bottom: 15 wide and 10 high, the size of the "0ms" text.
  in.FirstTickBox = {4, 11, 19, 21};
  // In both opaque and transparent modes, no label may overprint another label or the tick box,
  // and none may start left of the margin at column 4.
  for (const bool transparent : {false, true}) {
    in.Transparent = transparent;
    const std::vector<CanvasOp> ops = Draw();
    const std::vector<CanvasOp> texts = Of(ops, CanvasOp::Kind::Text);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(testing_boxes::Overprints(texts), std::vector<std::string>{});
    for (const CanvasOp& op : texts) {
      EXPECT_FALSE(testing_boxes::Overlap(testing_boxes::TextBox(op), in.FirstTickBox)) << op.text;
      EXPECT_GE(op.from.x, 4) << op.text;
    }
    // Both lines come first: no line crosses a label.
    EXPECT_EQ(ops[0].kind, CanvasOp::Kind::Line);
    EXPECT_EQ(ops[1].kind, CanvasOp::Kind::Line);
  }
}

TEST_F(PictureMarks, ColoursFollowTheColourAndBackgroundOptions) {
  struct Case {
    int32_t white, colour;
    bool transparent;
    Color mark1, mark2, brush;
    platform::BrushStyle style;
  };
  // With colour on, the marks take the yellow and red mark slots of the row chosen by WhiteBG,
  // over a black or white brush. With colour off, the marks are black on a white brush.
  // Transparent mode uses a clear brush.
  const Case cases[] = {
      {0, 1, false, Slot(0, kSlotYellowMark), Slot(0, kSlotRedMark), platform::kBlack, platform::BrushStyle::Solid},
      {1, 1, false, Slot(1, kSlotYellowMark), Slot(1, kSlotRedMark), platform::kWhite, platform::BrushStyle::Solid},
      {1, 0, false, platform::kBlack, platform::kBlack, platform::kWhite, platform::BrushStyle::Solid},
      // A monochrome picture is black on white whatever the background
      // option: its marks are black, never white on white.
      {0, 0, false, platform::kBlack, platform::kBlack, platform::kWhite, platform::BrushStyle::Solid},
      {0, 1, true, Slot(0, kSlotYellowMark), Slot(0, kSlotRedMark), platform::kBlack, platform::BrushStyle::Clear},
  };
  for (const Case& c : cases) {
    in.WhiteBG = c.white;
    in.Colour = c.colour;
    in.Transparent = c.transparent;
    const std::vector<CanvasOp> ops = Draw();
    const std::vector<CanvasOp> lines = Of(ops, CanvasOp::Kind::Line);
    const std::vector<CanvasOp> texts = Of(ops, CanvasOp::Kind::Text);
    EXPECT_EQ(lines[0].pen.color, c.mark1);
    EXPECT_EQ(lines[1].pen.color, c.mark2);
    EXPECT_EQ(texts[0].font.color, c.mark1);
    EXPECT_EQ(texts[2].font.color, c.mark2);
    EXPECT_EQ(texts[0].brush.style, c.style);
    // A clear brush has no colour to compare, so its colour is checked only for the solid style.
    if (c.style == platform::BrushStyle::Solid) {
      EXPECT_EQ(texts[0].brush.color, c.brush);
    }
  }
}

// A width of 1 and an image height of 1 make the divisors DisplayWidth - 1 and ImageHeight - 1
// zero. Mark 2 is then expected at the left margin and the label at the top margin.
TEST_F(PictureMarks, AOnePointScreenOrAOneRowPaintBoxDividesByNothing) {
  in.DisplayWidth = 1;
  in.ImageHeight = 1;
  const std::vector<CanvasOp> ops = Draw();
  EXPECT_EQ(Of(ops, CanvasOp::Kind::Line)[1].from, (platform::Point{4, 2}));
  EXPECT_EQ(Of(ops, CanvasOp::Kind::Text)[0].from.y, 2);
}

// With caption 0 empty, its mark still gets a line but no text operation; only caption 1's "xyz"
// is drawn.
TEST_F(PictureMarks, AnEmptyCaptionDrawsTheLineAlone) {
  in.Caption[0].clear();
  const std::vector<CanvasOp> ops = Draw();
  EXPECT_EQ(Of(ops, CanvasOp::Kind::Line).size(), 2u);
  ASSERT_EQ(Of(ops, CanvasOp::Kind::Text).size(), 1u);
  EXPECT_EQ(Of(ops, CanvasOp::Kind::Text)[0].text, "xyz");
}

TEST(PictureMarksShown, OnlyWhenIncludedAndShownOnTheScreen) {
  struct Case {
    int32_t include, source;
    bool trace;
    int32_t measTime;
    bool shown;
  };
  // Each row gives include, source, trace, measTime and the expected result. An include of 0 is
  // never shown. Sources 0 and 1 are shown with trace on. Source 2 is shown only with trace off
  // and measTime 1.
  const Case cases[] = {{1, 0, true, 0, true},  {1, 1, true, 0, true},  {1, 1, false, 1, false}, {0, 1, true, 1, false},
                        {1, 2, false, 1, true}, {1, 2, true, 0, false}, {0, 2, true, 1, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(PictureShowsMarks(c.include, c.source, c.trace, c.measTime), c.shown)
        << c.include << " " << c.source << " " << c.trace << " " << c.measTime;
  }
}

}  // namespace
