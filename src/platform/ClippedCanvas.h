#pragma once

#include "platform/OffsetCanvas.h"

namespace quelvar::platform {

// A canvas whose lines and pixels are kept within a rectangle of the target
// (inclusive of its right and bottom edges): what lies outside is cut off,
// a line crossing the edge ends on it. A wide pen is kept within the
// rectangle too, its centre line cut that much inside. For what may run far
// outside the plot (traces at a high gain); texts and fills pass unclipped.
class ClippedCanvas : public OffsetCanvas {
 public:
  // `clip`: the rectangle's corners, both inside it.
  ClippedCanvas(Canvas& target, Rect clip);

  void SetPixel(int x, int y, Color color) override;

 protected:
  void DrawLine(Point from, Point to) override;

 private:
  Rect clip_;
};

}  // namespace quelvar::platform
