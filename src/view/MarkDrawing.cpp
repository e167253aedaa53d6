/*
 * Draws the two marks' cursor and level lines and paints their value labels into a picture through
 * a platform Canvas. MarkColoursOf picks both pens from the palette row for the background. The
 * line functions turn each cursor's 1-based screen point into a pixel column with PointToPixel,
 * but use the stored level rows as they are. PaintMarkLabel measures the caption, puts its left
 * beside the mark with MarkLabelLeft, then hands off to PaintMarkLabelAt. MeasurePaintedMarkLabel
 * and PaintedMarkLabelBox use the same line split and "lg" height as the painting, so a placed box
 * matches the painted text.
 */
#include "view/MarkDrawing.h"

#include <algorithm>
#include <vector>

#include "common/TextUtil.h"
#include "view/Palette.h"

namespace quelvar {

namespace {

using platform::Color;

void DrawCursor(platform::Canvas& canvas, const MarkPlot& plot, int x) {
  canvas.MoveTo(x, plot.T);
  canvas.LineTo(x, plot.T + plot.H);
}

void DrawLevel(platform::Canvas& canvas, const MarkPlot& plot, int y) {
  canvas.MoveTo(plot.L, y);
  canvas.LineTo(plot.L + plot.W, y);
}

// Both marks draw with a one-pixel solid pen; each mark sets its own before drawing, so its lines
// take its colour.
void UseMarkPen(platform::Canvas& canvas, Color colour) { canvas.SetPen({colour, 1, platform::PenStyle::Solid}); }

}  // namespace

MarkColours MarkColoursOf(const LiveConfig& config, int32_t whiteBG) {
  // PaletteRow(whiteBG) selects the row for the background; its two mark slots give mark 1's and
  // mark 2's colours.
  const auto& row = config.ColorPalette[static_cast<size_t>(PaletteRow(whiteBG))];
  return {Color::FromStored(row[kSlotYellowMark]), Color::FromStored(row[kSlotRedMark])};
}

void DrawMarkLines(platform::Canvas& canvas, const WaveViewState& view, const MarkPlot& plot,
                   const MarkColours& colours, bool levelLines) {
  // Cursors are stored as 1-based screen points and need converting; the level rows Mark1Y and
  // Mark2Y are already pixel rows.
  const int x1 = PointToPixel(plot, view.DisplayWidth, view.Mark1X);
  const int x2 = PointToPixel(plot, view.DisplayWidth, view.Mark2X);
  UseMarkPen(canvas, colours.mark1);
  DrawCursor(canvas, plot, x1);
  if (levelLines) DrawLevel(canvas, plot, view.Mark1Y);
  UseMarkPen(canvas, colours.mark2);
  DrawCursor(canvas, plot, x2);
  if (levelLines) {
    DrawLevel(canvas, plot, view.Mark2Y);
    // Drawn after mark 2's pen is set, so the joining line from mark 1's level at its cursor to
    // mark 2's takes mark 2's colour.
    canvas.MoveTo(x1, view.Mark1Y);
    canvas.LineTo(x2, view.Mark2Y);
  }
}

void DrawOscMarkLines(platform::Canvas& canvas, const WaveViewState& view, const MarkPlot& plot,
                      const MarkColours& colours, bool timeLines, bool levelLines) {
  // A local table lets both marks share one loop, mark 1 first, each with its own colour, point
  // and row.
  const struct {
    Color colour;
    int32_t x;
    int32_t y;
  } marks[] = {{colours.mark1, view.Mark1X, view.Mark1Y}, {colours.mark2, view.Mark2X, view.Mark2Y}};
  for (const auto& mark : marks) {
    UseMarkPen(canvas, mark.colour);
    if (timeLines) DrawCursor(canvas, plot, PointToPixel(plot, view.DisplayWidth, mark.x));
    if (levelLines) DrawLevel(canvas, plot, mark.y);
  }
}

int PaintMarkLabel(platform::Canvas& canvas, const PaintedMarkLabel& label, int imageLeft, int imageWidth,
                   bool whiteBackground, bool transparent) {
  // The left depends on the measured width. For example, with imageLeft 0, imageWidth 500, column
  // 480 and width 40, 480+40+8 is not below 500, so left is 480-40-8 = 432.
  const int left =
      MarkLabelLeft(imageLeft, imageWidth, label.Column, MeasurePaintedMarkLabel(canvas, label.Caption).Width);
  PaintMarkLabelAt(canvas, label.Caption, {left, label.Top}, label.Colour, whiteBackground, transparent);
  return left;
}

PaintedLabelSize MeasurePaintedMarkLabel(const platform::Canvas& canvas, const std::string& caption) {
  const std::vector<std::string> lines = SplitLines(caption);
  PaintedLabelSize size;
  for (const std::string& line : lines) size.Width = std::max(size.Width, canvas.TextWidth(line));
  size.Height = static_cast<int>(lines.size()) * canvas.TextHeight("lg");
  return size;
}

MarkLabelBox PaintedMarkLabelBox(const platform::Canvas& canvas, const std::string& caption, int column, int row) {
  const PaintedLabelSize size = MeasurePaintedMarkLabel(canvas, caption);
  return {column, row, size.Width, size.Height, kPaintedMarkLabelShift};
}

void PaintMarkLabelAt(platform::Canvas& canvas, const std::string& caption, platform::Point corner,
                      platform::Color colour, bool whiteBackground, bool transparent) {
  const std::vector<std::string> lines = SplitLines(caption);
  const int lineHeight = canvas.TextHeight("lg");
  // A Clear brush leaves the picture under the text visible when the labels are transparent;
  // otherwise the text sits on a solid white or black box.
  canvas.SetBrush({whiteBackground ? platform::kWhite : platform::kBlack,
                   transparent ? platform::BrushStyle::Clear : platform::BrushStyle::Solid});
  canvas.SetFontColor(colour);
  for (size_t j = 0; j < lines.size(); ++j) {
    canvas.TextOut(corner.x + kPaintedMarkLabelShift,
                   corner.y + static_cast<int>(j) * lineHeight + kPaintedMarkLabelShift, lines[j]);
  }
}

}  // namespace quelvar
