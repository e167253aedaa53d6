#pragma once

#include <array>
#include <cstdint>

#include "common/ViewOptions.h"
#include "common/WaveViewState.h"
#include "platform/Canvas.h"

namespace quelvar {

// The plot the two marks move over, in the waveform paint box's pixels: it
// spans columns L .. L + W and rows T .. T + H.
struct MarkPlot {
  int L = 4;
  int T = 2;
  int W = 0;
  int H = 0;
  int ImageWidth = 0;
  int ImageHeight = 0;
  // Right end of the widest row name or scale value the last paint wrote
  // from column 0 (the view's DrawnScaleRight), 0 when none. The scale
  // values are wider than the margin and run into the plot.
  int ScaleTextRight = 0;
  // Where the last paint wrote the time axis's first tick time (the view's
  // DrawnFirstTickBox), empty when none: the origin of the relative time
  // labels, which the value labels keep off.
  platform::Rect FirstTickText{};
};

// The plot of a paint box of the given size: with the scale area outside
// the plot, its left and top margins are the scale labels' width and text
// height; otherwise 4 and 2 pixels.
MarkPlot MarkPlotOf(const ViewOptions& options, const ScaleLabelMetrics& labels, int imageWidth, int imageHeight);

// The 1-based screen point of pixel column x (raised to L first), 1 ..
// displayWidth. Pixel distances times point counts are taken in 64 bits.
int32_t PixelToPoint(const MarkPlot& plot, int32_t displayWidth, int x);

// The pixel column of screen point p. A screen of one point (only from a
// damaged setting) has every point at L.
int PointToPixel(const MarkPlot& plot, int32_t displayWidth, int32_t p);

// The stored marks brought back into range: the cursors to 1 .. DisplayWidth,
// the level lines to rows T .. H.
void ClampMarks(WaveViewState& view, const MarkPlot& plot);

// Top of a mark's value label when its level is at row y of the paint box
// (whose top is imageTop): 8 pixels below the row when the label fits there,
// else 8 pixels above it, but never above the paint box's top + 3.
int MarkLabelTop(int imageTop, int imageHeight, int labelHeight, int y);

// Left of a mark's value label of width w beside the mark's column x: 8
// pixels right of it when it fits, else 8 pixels left of it.
int MarkLabelLeft(int imageLeft, int imageWidth, int x, int w);

// The leftmost column of a mark's value label: the plot's left edge, or 4
// pixels right of the scale texts where they reach further into the plot
// (a label over them leaves neither readable), but never beyond the plot's
// right edge.
int MarkLabelLeftBound(const MarkPlot& plot);

// A mark's value label to place: its mark's column, the row it is placed
// against (where its mark was last put), its size and how far right and
// down of its corner its text shows (a label painted into the picture shows
// its text 4 pixels up and left of the corner: -4).
struct MarkLabelBox {
  int Column = 0;
  int Row = 0;
  int Width = 0;
  int Height = 0;
  int Shift = 0;
};

// The corners of both labels in the paint box's pixels, placed at every
// refresh of their texts, so that a label grown with more channels is placed
// anew: each beside its mark and below (else above) its row by MarkLabelLeft
// and MarkLabelTop, then moved within the plot, right of MarkLabelLeftBound,
// as far as it must be. Where a label would cover the first tick's time, or
// mark 2's would cover mark 1's, it moves the least it must to clear them
// (up or down, to the other side of its mark, or beside what it covered),
// never left of that bound; mark 2's label that cannot clear both clears
// mark 1's; a label that fits nowhere stays. A label higher than the plot starts at its top; one wider than
// the room from the bound to the plot's right edge starts at the bound.
std::array<platform::Point, 2> MarkLabelCorners(const MarkPlot& plot, const std::array<MarkLabelBox, 2>& labels);

// The layout every target shares (the screen, a picture, a printed page),
// each with its own plot, first tick's time and label sizes: both labels
// from their home corners, moved within the plot and clear of the first
// tick's time and of each other as MarkLabelCorners says. The screen's homes
// are beside the mark and below (else above) its row; a picture's and a
// page's are the screen's places scaled to them. A label of no width or
// height (no text, or its mark off the page) covers nothing and stays.
std::array<platform::Point, 2> KeepMarkLabelsApart(const MarkPlot& plot, const std::array<MarkLabelBox, 2>& labels,
                                                   const std::array<platform::Point, 2>& homes);

}  // namespace quelvar
