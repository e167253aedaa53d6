/*
 * Places text readouts over a plot so they do not print over each other: a box overlap test, a
 * rule that moves a second readout off the first, and a search for the nearest clear top among
 * several obstacles. Every returned top lies within highestTop..lowestTop, or is the box's own top
 * when no move fits.
 */
#include "analysis/ReadoutBlocks.h"

#include <cstdlib>

namespace quelvar {

namespace {

// Pixels kept between two readout blocks moved apart.
constexpr int kReadoutSpacing = 2;

}  // namespace

bool BoxesMeet(const platform::Rect& a, const platform::Rect& b) {
  // Strict comparisons: boxes that only touch along an edge do not meet.
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

int SeparatedReadoutTop(const platform::Rect& first, const platform::Rect& second, int highestTop, int lowestTop) {
  if (!BoxesMeet(first, second)) return second.top;
  const int height = second.bottom - second.top;
  const int below = first.bottom + kReadoutSpacing;
  // Below the first is tried first and kept when its top does not pass lowestTop.
  if (below <= lowestTop) return below;
  const int above = first.top - kReadoutSpacing - height;
  if (above >= highestTop) return above;
  return second.top;
}

std::optional<int> ClearReadoutTop(const platform::Rect& box, const std::vector<platform::Rect>& obstacles,
                                   int highestTop, int lowestTop) {
  const int height = box.bottom - box.top;
  std::vector<int> candidates{box.top, highestTop, lowestTop};
  for (const platform::Rect& o : obstacles) {
    candidates.push_back(o.bottom + kReadoutSpacing);
    candidates.push_back(o.top - kReadoutSpacing - height);
  }
  std::optional<int> best;
  for (const int top : candidates) {
    // Tops outside the allowed range are skipped before the overlap test.
    if (top < highestTop || top > lowestTop) continue;
    const platform::Rect moved{box.left, top, box.right, top + height};
    bool clear = true;
    for (const platform::Rect& o : obstacles) clear = clear && !BoxesMeet(moved, o);
    if (!clear) continue;
    const int distance = std::abs(top - box.top);
    const int bestDistance = best ? std::abs(*best - box.top) : 0;
    // The nearest to the box's own top wins, and a tie goes to the larger top, lower on screen:
    // own top 50 with clear tops 40 and 60 gives 60.
    if (!best || distance < bestDistance || (distance == bestDistance && top > *best)) best = top;
  }
  return best;
}

}  // namespace quelvar
