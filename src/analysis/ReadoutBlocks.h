#pragma once

#include <optional>
#include <vector>

#include "platform/Canvas.h"

namespace quelvar {

// Whether two text boxes (right and bottom exclusive) share a pixel.
bool BoxesMeet(const platform::Rect& a, const platform::Rect& b);

// The top of the second of two mark readouts drawn over a plot, so that it
// does not print over the first: its own top when the two blocks do not
// meet; else just below the first, or just above it when below would pass
// `lowestTop`; its own top when the plot has room for neither.
int SeparatedReadoutTop(const platform::Rect& first, const platform::Rect& second, int highestTop, int lowestTop);

// The top nearest `box`'s own (the lower one of two as near), between
// highestTop and lowestTop, at which the box meets none of `obstacles`:
// its own top, or just below or above an obstacle or at either end of the
// range. Nothing when no such top keeps it clear.
std::optional<int> ClearReadoutTop(const platform::Rect& box, const std::vector<platform::Rect>& obstacles,
                                   int highestTop, int lowestTop);

}  // namespace quelvar
