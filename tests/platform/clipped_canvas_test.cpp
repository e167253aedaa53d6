// Lines and pixels kept within a rectangle: what lies inside passes as it
// is, what crosses an edge ends on it, what lies outside is dropped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ClippedCanvas.h"
#include "platform/RecordingCanvas.h"

namespace {

using namespace quelvar::platform;

TEST(ClippedCanvas, LinesAreCutAtTheRectanglesEdges) {
  struct Case {
    Point from, to;
    int width;
    std::vector<std::string> log;
  } cases[] = {
      {{10, 10}, {50, 40}, 1, {"line (10,10)-(50,40) pen #000000 1 solid"}},
      {{10, 100}, {10, 100}, 1, {"line (10,100)-(10,100) pen #000000 1 solid"}},  // a corner is inside
      {{20, 20}, {20, -80}, 1, {"line (20,20)-(20,0) pen #000000 1 solid"}},
      {{20, -80}, {20, 300}, 1, {"line (20,0)-(20,100) pen #000000 1 solid"}},
      {{-50, 50}, {150, 50}, 1, {"line (10,50)-(110,50) pen #000000 1 solid"}},
      {{0, 0}, {40, 40}, 1, {"line (10,10)-(40,40) pen #000000 1 solid"}},
      {{200, 20}, {300, 20}, 1, {}},
      {{-5, -5}, {5, -1}, 1, {}},
      // A pen 5 wide reaches 2 pixels beside its line: the line stops 2 short.
      {{20, 50}, {20, 500}, 5, {"line (20,50)-(20,98) pen #000000 5 solid"}},
      {{11, 50}, {11, 60}, 5, {}},
  };
  for (const Case& c : cases) {
    RecordingCanvas target(200, 200);
    {
      ClippedCanvas clipped(target, {10, 0, 110, 100});
      clipped.SetPenWidth(c.width);
      clipped.MoveTo(c.from.x, c.from.y);
      clipped.LineTo(c.to.x, c.to.y);
    }
    EXPECT_EQ(target.Log(), c.log) << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y;
  }
}

TEST(ClippedCanvas, PixelsOutsideAreDroppedAndTheTargetKeepsItsState) {
  RecordingCanvas target(200, 200);
  target.SetPen({kBlack, 3, PenStyle::Solid});
  {
    ClippedCanvas clipped(target, {10, 0, 110, 100});
    clipped.SetPen({Color{255, 0, 0}, 1, PenStyle::Solid});
    clipped.SetPixel(9, 50, kWhite);
    clipped.SetPixel(110, 100, kWhite);
    clipped.SetPixel(50, 101, kWhite);
  }
  EXPECT_EQ(target.Log(), (std::vector<std::string>{"pixel (110,100) #FFFFFF"}));
  EXPECT_EQ(target.GetPen().width, 3);
}

}  // namespace
