/*
 * Decides whether printed pages carry the two marks, maps a mark's position to a plot column, and
 * draws each mark's vertical line and caption on a page picture. DrawPageMarks works in two
 * passes. The first draws every line that falls on the page and collects each label's text lines,
 * size and preferred corner. KeepMarkLabelsApart then settles both labels against the page's
 * bounds, and the second pass writes the text at the corners it returns.
 */
#include "view/PageMarks.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "common/NumberFormat.h"
#include "common/TextUtil.h"
#include "view/MarkGeometry.h"

namespace quelvar {

namespace {

constexpr int32_t kLabelGap = 8;
constexpr int32_t kFixedScaleReserve = 8;

}  // namespace

bool PageMarksWanted(int32_t idGraphInst, int32_t dataSourceMode, bool viewTrace, int32_t measTime) {
  if (idGraphInst == 0) return false;
  // Outside data source mode 2, the labels flag alone decides; in mode 2, any nonzero MeasTime
  // does.
  if (dataSourceMode != 2) return viewTrace;
  return measTime != 0;
}

int32_t PageMarkColumn(int32_t m, int32_t plotWidth, int32_t pagePoints, int32_t left) {
  // A page of one point has no span between its first and last point.
  const int64_t span = std::max<int64_t>(int64_t{pagePoints} - 1, 1);
  // The first point lands on `left` and the last on `left + plotWidth`. For example, with 101
  // points, width 500 and left 4, m = 51 gives 50 * 500 / 100 + 4 = 254.
  return SaturateToInt32((int64_t{m} - 1) * plotWidth / span + left);
}

void DrawPageMarks(platform::Canvas& canvas, const PageMarkPlot& plot, int32_t start, int32_t pageFirst,
                   int32_t pagePoints, const std::array<PageMark, 2>& marks, bool colour, bool transparent) {
  const int32_t plotHeight = plot.PictureHeight - plot.Top - 1;
  const int64_t reserve = plot.FixedScale ? kFixedScaleReserve : 0;
  // The labels keep within the picture (ending a pixel, and the reserve,
  // above its bottom), right of the scale texts and off the first tick's
  // time the page's axis wrote.
  MarkPlot bounds;
  bounds.L = plot.Left;
  bounds.T = plot.Top;
  bounds.W = plot.PictureWidth - plot.Left - 1;
  // The label area stops two pixels above the picture's bottom, and the fixed-scale reserve higher
  // still.
  bounds.H = SaturateToInt32(int64_t{plot.PictureHeight} - plot.Top - 2 - reserve);
  bounds.ImageWidth = plot.PictureWidth;
  bounds.ImageHeight = plot.PictureHeight;
  bounds.ScaleTextRight = plot.ScaleTextRight;
  bounds.FirstTickText = plot.FirstTickBox;
  // "lg" measures both ascender and descender, so stacked caption lines do not touch.
  const int64_t lineHeight = canvas.TextHeight("lg");
  std::array<std::vector<std::string>, 2> lines;
  std::array<MarkLabelBox, 2> boxes;
  std::array<platform::Point, 2> homes;
  std::array<platform::Color, 2> inks;
  for (int k = 0; k < 2; ++k) {
    const size_t i = static_cast<size_t>(k);
    const PageMark& mark = marks[i];
    // 1-based place on this page: start 1, point 30 and pageFirst 21 give m = 10.
    const int64_t m = int64_t{start} + mark.Point - pageFirst;
    if (m <= 0 || m > pagePoints) continue;
    const int32_t x = PageMarkColumn(static_cast<int32_t>(m), plot.Width, pagePoints, plot.Left);
    inks[i] = colour ? mark.Colour : platform::kBlack;
    canvas.SetPen({inks[i], 1, platform::PenStyle::Solid});
    // Mark 1 is always three pixels wide; mark 2 is three wide only in black and white.
    const bool wide = k == 0 || !colour;
    for (int dx = wide ? -1 : 0; dx <= (wide ? 1 : 0); ++dx) {
      canvas.MoveTo(x + dx, plot.Top);
      canvas.LineTo(x + dx, plot.Top + plotHeight);
    }

    lines[i] = SplitLines(mark.Caption);
    // A mark with an empty caption keeps its line but gets no label. A mark left unset here, off
    // the page or captionless, is skipped in the text pass.
    if (lines[i].empty()) continue;
    int64_t widest = 0;
    for (const std::string& line : lines[i]) widest = std::max<int64_t>(widest, canvas.TextWidth(line));
    const int64_t block = static_cast<int64_t>(lines[i].size()) * lineHeight;
    const int64_t imageSpan = std::max<int64_t>(int64_t{plot.ImageHeight} - 1, 1);
    // The screen row is rescaled to the picture: ImageHeight 401, PictureHeight 801 and LabelRow
    // 200 give y0 = 400.
    int64_t y0 = (int64_t{plot.PictureHeight} - 1) * mark.LabelRow / imageSpan;
    if (y0 + block + reserve >= plot.PictureHeight) {
      y0 = plot.PictureHeight - 1 - block - reserve;
    } else if (y0 <= plot.Top) {
      y0 = k == 0 ? plot.Top + 1 : plot.Top;
    }
    // The label goes 8 pixels right of the line when its whole width fits inside the picture,
    // otherwise 8 pixels left of it.
    const int64_t beside = widest + x + kLabelGap < plot.PictureWidth ? int64_t{x} + kLabelGap : x - widest - kLabelGap;
    boxes[i] = {x, 0, SaturateToInt32(widest), SaturateToInt32(block), 0};
    homes[i] = {SaturateToInt32(beside), SaturateToInt32(y0)};
  }
  // The same layout as the screen's, on the page's own geometry; both lines
  // are drawn first, so that neither crosses a label.
  const std::array<platform::Point, 2> corners = KeepMarkLabelsApart(bounds, boxes, homes);
  for (size_t i = 0; i < 2; ++i) {
    if (lines[i].empty()) continue;
    // The brush is set before each label, so the text is written on white unless `transparent`.
    canvas.SetBrush({platform::kWhite, transparent ? platform::BrushStyle::Clear : platform::BrushStyle::Solid});
    canvas.SetFontColor(inks[i]);
    for (size_t j = 0; j < lines[i].size(); ++j) {
      canvas.TextOut(corners[i].x, SaturateToInt32(corners[i].y + static_cast<int64_t>(j) * lineHeight), lines[i][j]);
    }
  }
}

}  // namespace quelvar
