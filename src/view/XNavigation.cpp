/*
 * Pure helpers for the horizontal view. They turn two marks into a window of points and keep a
 * window inside the data. They pick the next compress or expand step from the checked zoom item,
 * step through the saved view history, and set the two time-axis switches after a click. Only
 * StepViewHistory writes shared state (XPosition, DisplayWidth and ViewHistoryIndex of the
 * WaveViewState); the others return values for the caller to apply.
 */
#include "view/XNavigation.h"

#include <algorithm>

#include "common/NumberFormat.h"

namespace quelvar {

// Marks are screen columns counted from 1, so mark 1 is XPosition itself. With XPosition 100 and
// marks 5 and 20, in either order, the window is first 104, count 16.
XWindow RangeBetweenMarks(int32_t xPosition, int32_t displayWidth, int32_t mark1X, int32_t mark2X) {
  // In 64 bits: marks and positions come from settings and mouse moves.
  const int64_t x = xPosition;
  const int64_t m1 = mark1X;
  const int64_t m2 = mark2X;
  int64_t first = x + m1 - 1;
  int64_t count = int64_t{displayWidth} - m1 + 1;  // coinciding: the mark to the right edge
  if (m2 > m1) {
    count = m2 - m1 + 1;
  } else if (m2 < m1) {
    first = x + m2 - 1;
    count = m1 - m2 + 1;
  }
  return {SaturateToInt32(first), SaturateToInt32(count)};
}

// Count is clamped to at least kMinXWindowPoints and at most the data length, or to that minimum
// when the data is shorter. First is then pulled in so first + count stays within dispPoints, and
// it never goes below 0.
XWindow BoundXWindowToData(const XWindow& window, int32_t dispPoints) {
  const int32_t count = std::clamp(window.count, kMinXWindowPoints, std::max(dispPoints, kMinXWindowPoints));
  const int32_t lastFirst = std::max(SaturateToInt32(int64_t{dispPoints} - count), 0);
  return {std::clamp(window.first, 0, lastFirst), count};
}

int32_t AnyCountWidth(int64_t width, int32_t dispPoints) {
  return SaturateToInt32(std::max<int64_t>(std::min<int64_t>(width, dispPoints), kMinXPointsPerScreen));
}

XZoomStep CompressStep(int32_t checkedItem, int32_t displayWidth, int32_t dispPoints) {
  switch (checkedItem) {
    case 2:
    case 4:
    case 8:
    case 16:
      return {XZoomStep::Kind::Preset, checkedItem / 2};
    case kXZoomAnyCount:
      // Doubling the width is capped at dispPoints by AnyCountWidth, which still never goes below
      // kMinXPointsPerScreen.
      return {XZoomStep::Kind::AnyCount, AnyCountWidth(int64_t{displayWidth} * 2, dispPoints)};
    default:
      return {};  // the whole record is on screen already
  }
}

XZoomStep ExpandStep(int32_t checkedItem, int32_t displayWidth, int32_t dispPoints) {
  switch (checkedItem) {
    case 1:
    case 2:
    case 4:
    case 8:
      return {XZoomStep::Kind::Preset, checkedItem * 2};
    // 16 has no larger preset, so it falls to the any-count step with half the width.
    case 16:
    case kXZoomAnyCount:
      return {XZoomStep::Kind::AnyCount, AnyCountWidth(displayWidth / 2, dispPoints)};
    default:
      return {};
  }
}

// History holds pairs of first point and width, and the index is clamped and made even to address
// a pair. Next reads the pair at the index; Previous reads the pair two back. Both wrap round the
// slots, and the index moves to the pair after the one read.
void StepViewHistory(WaveViewState& view, int32_t dispPoints, HistoryStep step) {
  const int32_t index = std::clamp(view.ViewHistoryIndex, 0, kViewHistorySlots - 2) & ~1;
  int32_t slot = index;
  int32_t next = index + 2;
  if (step == HistoryStep::Previous) {
    slot = index - 4;
    next = index - 2;
  }
  if (slot < 0) slot += kViewHistorySlots;
  if (next < 0) next += kViewHistorySlots;
  if (next >= kViewHistorySlots) next = 0;
  // At least two points, however short the data: a screen's divisors are
  // its width less one.
  const int32_t width = std::max(
      std::min(std::max(view.ViewHistory[static_cast<size_t>(slot) + 1], kMinXPointsPerScreen), dispPoints), 2);
  int64_t first = view.ViewHistory[static_cast<size_t>(slot)];
  if (first + width > dispPoints) first = int64_t{dispPoints} - width;
  view.XPosition = SaturateToInt32(std::max<int64_t>(first, 0));
  view.DisplayWidth = width;
  view.ViewHistoryIndex = next;
}

TimeAxisMarks AfterTimeAlignedClick(const TimeAxisMarks& marks) {
  // Absolute time keeps the time-aligned axis on; otherwise the click toggles it.
  return {!(marks.timeAligned && !marks.absoluteTime), marks.absoluteTime};
}

TimeAxisMarks AfterAbsoluteTimeClick(const TimeAxisMarks& marks) {
  const bool absolute = !marks.absoluteTime;
  return {marks.timeAligned || absolute, absolute};
}

}  // namespace quelvar
