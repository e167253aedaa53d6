/*
 * Draws the two marks into a copied picture or its preview. PictureShowsMarks decides whether they
 * appear, and PictureMarkColoursOf picks their colours and the label background. DrawPictureMarks
 * builds a MarkPlot from the picture's own margins and draws each cursor line. It then measures
 * each caption and works out a home for its label. KeepMarkLabelsApart places both labels, and
 * only after that is any text written.
 */
#include "view/PictureMarks.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/TextUtil.h"
#include "view/MarkGeometry.h"
#include "view/Palette.h"

namespace quelvar {

namespace {

constexpr int32_t kOscilloscopeSource = 2;
constexpr int kInnerLeft = 4;
constexpr int kInnerTop = 2;

// The label's top in the picture: the screen's top scaled to the picture's
// height, lifted to stay inside the picture's bottom, else held below the
// top margin.
int LabelTopInPicture(const PictureMarksInput& in, int labelTop, int lines, int lineHeight, int topMargin) {
  // The screen's span is one less than its height, so the label's top maps from first pixel to
  // first pixel and last to last; 64 bits keep the product from overflowing. Example: ImageHeight
  // 401, PictureHeight 801, labelTop 100 gives 800 * 100 / 400 = 200. A screen 0 or 1 pixel high
  // starts the label at the top margin.
  const int64_t screenSpan = int64_t{in.ImageHeight} - 1;
  int64_t y0 = screenSpan > 0 ? (int64_t{in.PictureHeight} - 1) * labelTop / screenSpan : topMargin;
  const int64_t height = int64_t{lines} * lineHeight;
  // Example: y0 780 with 3 lines of 15 pixels reaches 825, past a picture of 801, so y0 becomes
  // 801 - 45 - 1 = 755. A lifted label is not pushed back below the top margin.
  if (y0 + height >= in.PictureHeight) {
    y0 = in.PictureHeight - height - 1;
  } else if (y0 < topMargin) {
    y0 = topMargin;
  }
  return static_cast<int>(std::clamp<int64_t>(y0, INT32_MIN, INT32_MAX));
}

}  // namespace

// The oscilloscope source depends only on its time lines; every other source depends only on
// whether the trace is shown.
bool PictureShowsMarks(int32_t includeMarks, int32_t dataSourceMode, bool traceShown, int32_t oscilMeasTime) {
  if (includeMarks == 0) return false;
  return dataSourceMode == kOscilloscopeSource ? oscilMeasTime != 0 : traceShown;
}

PictureMarkColours PictureMarkColoursOf(const LiveConfig& config, int32_t whiteBG, int32_t colour) {
  PictureMarkColours out;
  // Colour option 0 is monochrome: both marks are black on white, and the white-background option
  // is ignored.
  if (colour == 0) {
    out.Mark[0] = out.Mark[1] = platform::kBlack;
    out.WhiteBackground = true;
    return out;
  }
  // The palette row follows the white-background option. Mark 1 takes the row's yellow-mark slot
  // and mark 2 its red-mark slot.
  const int row = PaletteRow(whiteBG);
  const auto& slots = config.ColorPalette[static_cast<size_t>(row)];
  out.Mark[0] = platform::Color::FromStored(slots[kSlotYellowMark]);
  out.Mark[1] = platform::Color::FromStored(slots[kSlotRedMark]);
  out.WhiteBackground = row == kPaletteRowWhite;
  return out;
}

void DrawPictureMarks(platform::Canvas& canvas, const PictureMarksInput& in, const LiveConfig& config) {
  MarkPlot plot;
  // With the scale outside the plot, the plot starts after the picture's label width and text
  // height; otherwise it starts at the small inner offsets.
  plot.L = in.ScaleOut ? in.PictureLabelWidth : kInnerLeft;
  plot.T = in.ScaleOut ? in.PictureTextHeight : kInnerTop;
  plot.W = in.PictureWidth - plot.L - 1;
  // A label ends a pixel above the picture's bottom at the lowest.
  plot.H = in.PictureHeight - plot.T - 2;
  plot.ImageWidth = in.PictureWidth;
  plot.ImageHeight = in.PictureHeight;
  plot.ScaleTextRight = in.ScaleTextRight;
  plot.FirstTickText = in.FirstTickBox;
  const PictureMarkColours colours = PictureMarkColoursOf(config, in.WhiteBG, in.Colour);
  // Measured once and used as the step between lines of both labels.
  const int lineHeight = canvas.TextHeight("lg");
  std::array<std::vector<std::string>, 2> lines;
  std::array<MarkLabelBox, 2> boxes;
  std::array<platform::Point, 2> homes;
  for (size_t i = 0; i < 2; ++i) {
    // The cursor runs from the plot's top to the picture's bottom edge, which lies below the
    // plot's height.
    const int x = PointToPixel(plot, in.DisplayWidth, in.MarkX[i]);
    canvas.SetPen({colours.Mark[i], 1, platform::PenStyle::Solid});
    canvas.MoveTo(x, plot.T);
    canvas.LineTo(x, in.PictureHeight);

    lines[i] = SplitLines(in.Caption[i]);
    int widest = 0;
    for (const std::string& line : lines[i]) widest = std::max(widest, canvas.TextWidth(line));
    const int count = static_cast<int>(lines[i].size());
    // A caption with no lines gets a zero-width box, so it takes no room when labels are kept
    // apart.
    boxes[i] = {x, 0, lines[i].empty() ? 0 : widest, count * lineHeight, 0};
    // The home's left comes from MarkLabelLeft for the measured width. Its top is the screen top
    // scaled to the picture, using plot.T as the top margin.
    homes[i] = {MarkLabelLeft(0, in.PictureWidth, x, widest),
                LabelTopInPicture(in, in.LabelTop[i], count, lineHeight, plot.T)};
  }
  // Placed as on the screen, against this picture's own first tick's time
  // and scale texts, after both lines so that neither line crosses a label.
  const std::array<platform::Point, 2> corners = KeepMarkLabelsApart(plot, boxes, homes);
  // Each label is drawn on a white or black background matching the picture, or on no background
  // when transparent, in its mark's colour.
  for (size_t i = 0; i < 2; ++i) {
    canvas.SetBrush({colours.WhiteBackground ? platform::kWhite : platform::kBlack,
                     in.Transparent ? platform::BrushStyle::Clear : platform::BrushStyle::Solid});
    canvas.SetFontColor(colours.Mark[i]);
    for (size_t j = 0; j < lines[i].size(); ++j) {
      canvas.TextOut(corners[i].x, corners[i].y + static_cast<int>(j) * lineHeight, lines[i][j]);
    }
  }
}

}  // namespace quelvar
