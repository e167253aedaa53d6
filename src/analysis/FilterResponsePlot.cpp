/*
 * Paints a gain response on a white canvas: a base line with ticks at the cutoff (if finite),
 * 0.5pi and pi, then a polyline through the samples spread evenly from x = 0 to the pi tick.
 */
#include "analysis/FilterResponsePlot.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/NumberFormat.h"
#include "platform/Canvas.h"

namespace quelvar {

namespace {

constexpr int kBaseAbove = 30;  // the base line's distance from the bottom
constexpr int kTickHeight = 5;
constexpr double kPixelsPerGain = 100.0;

// A pixel coordinate from a real one, kept far inside the integer range so
// a wild gain cannot overflow the drawing calls.
int Pixel(double v) { return TruncToInt32(std::clamp(v, -1.0e6, 1.0e6)); }

}  // namespace

void DrawFilterResponse(platform::Canvas& canvas, const std::vector<double>& response, double omegaC) {
  const int w = canvas.Width();
  const int h = canvas.Height();
  canvas.SetBrush({platform::kWhite, platform::BrushStyle::Solid});
  canvas.FillRect({0, 0, w, h});
  canvas.SetPen({platform::kBlack, 1, platform::PenStyle::Solid});
  canvas.SetFontColor(platform::kBlack);
  canvas.SetBrushStyle(platform::BrushStyle::Clear);
  const int base = h - kBaseAbove;
  const int span = w - kBaseAbove;
  canvas.MoveTo(0, base);
  canvas.LineTo(w, base);
  auto tick = [&](int x, int textX, const char* label) {
    canvas.MoveTo(x, base);
    canvas.LineTo(x, base - kTickHeight);
    canvas.TextOut(textX, base + 2, label);
  };
  if (std::isfinite(omegaC)) {
    // Radians map linearly onto 0..span, so omegaC = pi/2 with a span of 400 gives x = 200.
    const int wc = Pixel(span * omegaC / std::numbers::pi);
    tick(wc, wc - 5, "wc");
  }
  tick(span / 2, span / 2 - 10, "0.5pi");
  tick(span, w - 35, "pi");
  if (response.empty()) return;
  // n samples make n - 1 gaps. A single sample still divides by 1 and draws no line. Five samples
  // over a span of 400 land at x = 0, 100, ..., 400.
  const double intervals = std::max<double>(static_cast<double>(response.size()) - 1.0, 1.0);
  // A gain of 1 sits 100 pixels above the base line, and negative gains fall below it.
  auto y = [&](double gain) { return Pixel(base - kPixelsPerGain * gain); };
  canvas.MoveTo(0, y(response[0]));
  for (size_t j = 1; j < response.size(); ++j) {
    canvas.LineTo(Pixel(static_cast<double>(j) * span / intervals), y(response[j]));
  }
}

}  // namespace quelvar
