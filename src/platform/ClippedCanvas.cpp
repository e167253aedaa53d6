#include "platform/ClippedCanvas.h"

#include <algorithm>
#include <cmath>

namespace quelvar::platform {

namespace {

// The part of the parameter range t0 .. t1 of the line p + t d that keeps
// q + t e >= 0 (Liang-Barsky): false when nothing is left.
bool Keep(double e, double q, double& t0, double& t1) {
  if (e == 0.0) return q >= 0.0;
  const double t = -q / e;
  if (e > 0.0) {
    t0 = std::max(t0, t);
  } else {
    t1 = std::min(t1, t);
  }
  return t0 <= t1;
}

int Round(double v, int low, int high) { return std::clamp(static_cast<int>(std::lround(v)), low, high); }

}  // namespace

ClippedCanvas::ClippedCanvas(Canvas& target, Rect clip)
    : OffsetCanvas(target, {0, 0}, target.Width(), target.Height()), clip_(clip) {}

void ClippedCanvas::SetPixel(int x, int y, Color color) {
  if (x < clip_.left || x > clip_.right || y < clip_.top || y > clip_.bottom) return;
  OffsetCanvas::SetPixel(x, y, color);
}

void ClippedCanvas::DrawLine(Point from, Point to) {
  const int inset = std::max(GetPen().width, 1) / 2;
  const int left = clip_.left + inset, right = clip_.right - inset;
  const int top = clip_.top + inset, bottom = clip_.bottom - inset;
  if (left > right || top > bottom) return;
  const auto inside = [&](Point p) { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; };
  // Most segments of a trace lie wholly inside: they pass as they are.
  if (inside(from) && inside(to)) {
    OffsetCanvas::DrawLine(from, to);
    return;
  }
  const double dx = static_cast<double>(to.x) - from.x;
  const double dy = static_cast<double>(to.y) - from.y;
  double t0 = 0.0, t1 = 1.0;
  if (!Keep(dx, static_cast<double>(from.x) - left, t0, t1) ||
      !Keep(-dx, static_cast<double>(right) - from.x, t0, t1) || !Keep(dy, static_cast<double>(from.y) - top, t0, t1) ||
      !Keep(-dy, static_cast<double>(bottom) - from.y, t0, t1)) {
    return;
  }
  const Point a{Round(from.x + t0 * dx, left, right), Round(from.y + t0 * dy, top, bottom)};
  const Point b{Round(from.x + t1 * dx, left, right), Round(from.y + t1 * dy, top, bottom)};
  OffsetCanvas::DrawLine(a, b);
}

}  // namespace quelvar::platform
