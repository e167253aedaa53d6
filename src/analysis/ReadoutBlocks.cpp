#include "analysis/ReadoutBlocks.h"

namespace quelvar {

namespace {

// Pixels kept between two readout blocks moved apart.
constexpr int kReadoutSpacing = 2;

}  // namespace

bool BoxesMeet(const platform::Rect& a, const platform::Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

int SeparatedReadoutTop(const platform::Rect& first, const platform::Rect& second, int highestTop, int lowestTop) {
  if (!BoxesMeet(first, second)) return second.top;
  const int height = second.bottom - second.top;
  const int below = first.bottom + kReadoutSpacing;
  if (below <= lowestTop) return below;
  const int above = first.top - kReadoutSpacing - height;
  if (above >= highestTop) return above;
  return second.top;
}

}  // namespace quelvar
