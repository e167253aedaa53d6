#include "view/MarkGeometry.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "common/NumberFormat.h"

namespace quelvar {

namespace {

// Margins of the plot when the scale values are drawn inside it.
constexpr int kInnerLeft = 4;
constexpr int kInnerTop = 2;
// Distance of a value label from its mark's line.
constexpr int kLabelGap = 8;
// A label that fits neither below nor above its level stays this far below
// the paint box's top.
constexpr int kLabelTopMargin = 3;
// Pixels kept between two labels moved apart.
constexpr int kLabelSpacing = 2;
// Pixels kept between the scale texts and a value label.
constexpr int kScaleTextGap = 4;

using platform::Rect;

// The start of a span of `size` moved within low .. high (exclusive) as
// little as it must be; low when it is larger.
int Fit(int start, int size, int low, int high) {
  if (size >= high - low) return low;
  return std::clamp(start, low, high - size);
}

bool Meet(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

MarkPlot MarkPlotOf(const ViewOptions& options, const ScaleLabelMetrics& labels, int imageWidth, int imageHeight) {
  MarkPlot plot;
  plot.L = options.ScaleOut ? labels.ScreenLabelWidth : kInnerLeft;
  plot.T = options.ScaleOut ? labels.ScreenTextHeight : kInnerTop;
  plot.W = imageWidth - plot.L - 1;
  plot.H = imageHeight - plot.T - 1;
  plot.ImageWidth = imageWidth;
  plot.ImageHeight = imageHeight;
  return plot;
}

int32_t PixelToPoint(const MarkPlot& plot, int32_t displayWidth, int x) {
  x = std::max(x, plot.L);
  const int64_t span = int64_t{plot.ImageWidth} - plot.L;
  // A paint box no wider than the scale area has no plot: every press is
  // on its first point.
  if (span <= 0) return 1;
  const int64_t p = (int64_t{x} - plot.L) * displayWidth / span + 1;
  if (p > displayWidth) return displayWidth;
  return p <= 0 ? 1 : static_cast<int32_t>(p);
}

int PointToPixel(const MarkPlot& plot, int32_t displayWidth, int32_t p) {
  const int64_t steps = int64_t{displayWidth} - 1;
  if (steps <= 0) return plot.L;
  return SaturateToInt32(plot.L + (int64_t{p} - 1) * plot.W / steps);
}

void ClampMarks(WaveViewState& view, const MarkPlot& plot) {
  // Written as max-then-min so a range turned upside down (a paint box
  // smaller than its margins) still gives a value, never undefined clamping.
  const auto clamp = [](int32_t value, int32_t low, int32_t high) { return std::min(std::max(value, low), high); };
  view.Mark1X = clamp(view.Mark1X, 1, view.DisplayWidth);
  view.Mark2X = clamp(view.Mark2X, 1, view.DisplayWidth);
  view.Mark1Y = clamp(view.Mark1Y, plot.T, plot.H);
  view.Mark2Y = clamp(view.Mark2Y, plot.T, plot.H);
}

int MarkLabelTop(int imageTop, int imageHeight, int labelHeight, int y) {
  if (y + labelHeight + kLabelGap < imageHeight) return imageTop + y + kLabelGap;
  const int above = imageTop + y - labelHeight - kLabelGap;
  return above < imageTop ? imageTop + kLabelTopMargin : above;
}

int MarkLabelLeft(int imageLeft, int imageWidth, int x, int w) {
  if (x + w + kLabelGap < imageWidth) return imageLeft + x + kLabelGap;
  return imageLeft + x - w - kLabelGap;
}

int MarkLabelLeftBound(const MarkPlot& plot) {
  if (plot.ScaleTextRight <= 0) return plot.L;
  return std::max(plot.L, std::min(plot.ScaleTextRight + kScaleTextGap, plot.L + plot.W));
}

std::array<platform::Point, 2> MarkLabelCorners(const MarkPlot& plot, const std::array<MarkLabelBox, 2>& labels) {
  std::array<platform::Point, 2> homes;
  for (size_t i = 0; i < 2; ++i) {
    const MarkLabelBox& l = labels[i];
    homes[i] = {MarkLabelLeft(0, plot.ImageWidth, l.Column, l.Width),
                MarkLabelTop(0, plot.ImageHeight, l.Height, l.Row)};
  }
  return KeepMarkLabelsApart(plot, labels, homes);
}

std::array<platform::Point, 2> KeepMarkLabelsApart(const MarkPlot& plot, const std::array<MarkLabelBox, 2>& labels,
                                                   const std::array<platform::Point, 2>& homes) {
  const int leftmost = MarkLabelLeftBound(plot);
  const int right = plot.L + plot.W + 1;
  const int bottom = plot.T + plot.H + 1;
  const auto inPlot = [&](const MarkLabelBox& l, int left, int top) {
    const int w = std::max(l.Width, 0), h = std::max(l.Height, 0);
    const int x = Fit(left + l.Shift, w, leftmost, right), y = Fit(top + l.Shift, h, plot.T, bottom);
    return Rect{x, y, x + w, y + h};
  };
  // The label's box moved the least it must to meet none of `covered`: up or
  // down, to the other side of its mark, or beside one of them. Empty when
  // no such place is within the plot.
  const auto clear = [&](const MarkLabelBox& l, const Rect& own, const std::vector<Rect>& covered) {
    const int w = own.right - own.left, h = own.bottom - own.top;
    const int otherSide = own.left - l.Shift > l.Column ? l.Column - l.Width - kLabelGap : l.Column + kLabelGap;
    std::vector<int> lefts{own.left, otherSide + l.Shift};
    std::vector<int> tops{own.top};
    for (const Rect& c : covered) {
      lefts.insert(lefts.end(), {c.right + kLabelSpacing, c.left - kLabelSpacing - w});
      tops.insert(tops.end(), {c.bottom + kLabelSpacing, c.top - kLabelSpacing - h});
    }
    std::optional<Rect> best;
    int bestDistance = 0;
    for (const int left : lefts) {
      for (const int top : tops) {
        const Rect moved = inPlot(l, left - l.Shift, top - l.Shift);
        if (std::any_of(covered.begin(), covered.end(), [&](const Rect& c) { return Meet(moved, c); })) continue;
        const int distance = std::abs(moved.left - own.left) + std::abs(moved.top - own.top);
        if (!best || distance < bestDistance) {
          best = moved;
          bestDistance = distance;
        }
      }
    }
    return best;
  };
  const auto meetsAny = [](const Rect& box, const std::vector<Rect>& others) {
    return std::any_of(others.begin(), others.end(), [&](const Rect& o) { return Meet(box, o); });
  };

  std::vector<Rect> fixedTexts;
  if (plot.FirstTickText.right > plot.FirstTickText.left) fixedTexts.push_back(plot.FirstTickText);
  std::array<Rect, 2> boxes;
  for (size_t i = 0; i < 2; ++i) boxes[i] = inPlot(labels[i], homes[i].x, homes[i].y);
  // A label with nothing to show covers nothing and is not moved.
  const auto shown = [](const MarkLabelBox& l) { return l.Width > 0 && l.Height > 0; };
  if (shown(labels[0]) && meetsAny(boxes[0], fixedTexts)) {
    boxes[0] = clear(labels[0], boxes[0], fixedTexts).value_or(boxes[0]);
  }
  std::vector<Rect> beforeTwo = fixedTexts;
  if (shown(labels[0])) beforeTwo.push_back(boxes[0]);
  if (shown(labels[1]) && meetsAny(boxes[1], beforeTwo)) {
    std::optional<Rect> moved = clear(labels[1], boxes[1], beforeTwo);
    if (!moved && shown(labels[0]) && Meet(boxes[1], boxes[0])) moved = clear(labels[1], boxes[1], {boxes[0]});
    if (moved) boxes[1] = *moved;
  }
  return {platform::Point{boxes[0].left - labels[0].Shift, boxes[0].top - labels[0].Shift},
          platform::Point{boxes[1].left - labels[1].Shift, boxes[1].top - labels[1].Shift}};
}

}  // namespace quelvar
