/*
 * Draws a computed spectrum result as one or more stacked panels with axes, ticks, labels and
 * curves, and lays two movable marks with value readouts over it. SetupFrequencyPlot must run
 * first: it fills the state's per-curve and per-group value ranges, the Finite flag and the
 * visible point count. DrawFrequencyPlot reads these, clamps the horizontal scroll, and writes
 * into the state the plot's geometry, the line height, the first visible point and the boxes of
 * the panel names. DrawFrequencyReadout and the mark functions rely on that stored geometry, so
 * they follow a draw.
 */
#include "analysis/FrequencyPlot.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "analysis/ReadoutBlocks.h"
#include "analysis/TextRows.h"
#include "common/NumberFormat.h"
#include "units/StandInValues.h"
#include "view/Palette.h"

namespace quelvar {

namespace {

using platform::Canvas;
using platform::Color;

// Pixels between the widest Y label and the plot's left edge, where the
// ticks start.
constexpr int kYLabelGap = 3;
// The step search ends after this many rounds whatever the range.
constexpr int kMaxStepRounds = 8;
// Upper bound on the tick count ScaleXAxis reports, so a tiny step over a wide range cannot make
// the tick loop run for very long.
constexpr int32_t kMaxXTicks = 1000;
// Whole axis steps around a value up to this stay finite numbers.
constexpr double kLargestAxisValue = 1e300;
// Fills the canvas outside the plot frame when drawing in colour.
constexpr Color kGrey{128, 128, 128};
// Pixels between the panels' names and a readout moved right past them.
constexpr int kNameSpacing = 4;

// The colours of one drawing: the palette row that matches the background, the background itself,
// and the text and scale colours.
struct Scheme {
  bool colour = true;
  int row = kPaletteRowWhite;
  Color background = platform::kWhite;
  Color text = platform::kBlack;
  Color scale = platform::kBlack;
};

// With colour, text and scale colours come from the background's palette row; without it both are
// black on white or white on black.
Scheme SchemeOf(const LiveConfig& config, bool white, bool colour) {
  Scheme s;
  s.colour = colour;
  s.row = white ? kPaletteRowWhite : kPaletteRowBlack;
  s.background = white ? platform::kWhite : platform::kBlack;
  const Color plain = white ? platform::kBlack : platform::kWhite;
  const auto& row = config.ColorPalette[static_cast<size_t>(s.row)];
  s.text = colour ? Color::FromStored(row[kSlotText]) : plain;
  s.scale = colour ? Color::FromStored(row[kSlotScale]) : plain;
  return s;
}

// A monochrome plot draws every curve in the text colour; a coloured one takes the colour of the
// curve's channel from the scheme's palette row.
Color CurveColour(const Scheme& s, const LiveConfig& config, const SpectrumResult& r, int32_t curve) {
  if (!s.colour) return s.text;
  return Color::FromStored(ChannelColor(config, r.CurveChannel[static_cast<size_t>(curve)], s.row));
}

// Curve k's points start at k times NumPoints; an index past the end of Values reads 0 rather than
// touching memory outside it.
double Value(const SpectrumResult& r, int32_t curve, int32_t point) {
  const size_t i = static_cast<size_t>(curve) * static_cast<size_t>(r.NumPoints) + static_cast<size_t>(point);
  return i < r.Values.size() ? r.Values[i] : 0.0;
}

// dB as ten times log10, so 100 shows as 20; zero gives minus infinity and a negative value gives
// NaN, which the curve drawing clamps.
double Shown(double v, bool log) { return log ? 10.0 * std::log10(v) : v; }

// The divisor is held at 1 or more; for example 6 curves in 2 groups give 3 per group.
int32_t CurvesPerGroup(const SpectrumResult& r) { return r.NumCurves / std::max(r.GroupCount, 1); }

void Text(Canvas& canvas, int x, int y, const std::string& text, Color colour) {
  canvas.SetFontColor(colour);
  canvas.TextOut(x, y, text);
}

void Line(Canvas& canvas, int x0, int y0, int x1, int y1) {
  canvas.MoveTo(x0, y0);
  canvas.LineTo(x1, y1);
}

// One panel of the plot: its curves, whether it shows them in dB, its scale.
struct Panel {
  int32_t firstCurve = 0;
  int32_t lastCurve = 0;
  bool log = false;
  YAxisScale scale;
};

// Multi-axial panel k holds curve k alone; otherwise it holds group k's curves, k*per up to
// (k+1)*per but not past the curve count. One curve is scaled to its own range, several to their
// group's range, converted to dB first when the panel is logarithmic.
Panel PanelOf(const SpectrumResult& r, const FrequencyPlotView& view, const FrequencyPlotState& state, int32_t k,
              int32_t curves, int32_t divisions) {
  const int32_t per = std::max(CurvesPerGroup(r), 1);
  Panel p;
  p.firstCurve = view.MultiAxial ? k : k * per;
  p.lastCurve = view.MultiAxial ? k + 1 : std::min(curves, (k + 1) * per);
  // An empty panel keeps a default scale; the callers skip it.
  if (p.firstCurve >= p.lastCurve) return p;
  p.log = PanelIsLogarithmic(r, view.Log, p.firstCurve);
  double ymax = 0.0;
  double ymin = 0.0;
  if (p.lastCurve - p.firstCurve == 1) {
    ymax = state.CurveMax[static_cast<size_t>(p.firstCurve)];
    ymin = state.CurveMin[static_cast<size_t>(p.firstCurve)];
  } else {
    // Only two group ranges exist, so every panel from 1 on uses the second.
    const size_t g = static_cast<size_t>(std::min(k, 1));
    ymax = state.GroupMax[g];
    ymin = state.GroupMin[g];
  }
  p.scale = ScaleYAxis(Shown(ymin, p.log), Shown(ymax, p.log), divisions, view.YZoom, view.VScroll);
  return p;
}

// The value of Y label i of a panel (the lowest line, i = 0, has none).
std::string YLabelText(const YAxisScale& ys, int32_t i) {
  double v = ys.Lower + i * ys.Step;
  // Rounding error such as 1e-17 at the zero line prints as 0 rather than as a tiny exponent.
  if (std::fabs(v) < 1e-13) v = 0.0;
  return FormatGeneral(v, 6, 2);
}

// A readout block moved up or down so that it meets none of `taken`; where
// the panels are too low for that (many panels, many curves), moved right
// past the names as well. The block as it was when the plot has no room.
platform::Rect ClearOfNames(const platform::Rect& box, const std::vector<platform::Rect>& taken,
                            const std::vector<platform::Rect>& names, int plotTop, int plotBottom, int plotRight) {
  const int height = box.bottom - box.top;
  const auto at = [&](int left, int top) {
    return platform::Rect{left, top, left + box.right - box.left, top + height};
  };
  if (const auto top = ClearReadoutTop(box, taken, plotTop, plotBottom - height)) return at(box.left, *top);
  int namesRight = box.left;
  // Starting from box.left means the block can only move right.
  for (const platform::Rect& name : names) namesRight = std::max(namesRight, name.right + kNameSpacing);
  const platform::Rect past = at(namesRight, box.top);
  if (past.right > plotRight) return box;
  if (const auto top = ClearReadoutTop(past, taken, plotTop, plotBottom - height)) return at(namesRight, *top);
  return box;
}

}  // namespace

// The margin is the widest Y label plus kYLabelGap, and at least the width of "10.00" so that a
// plot with no labels still has room.
int32_t FrequencyPlotLeft(const Canvas& canvas, const std::vector<std::string>& yLabels) {
  int32_t widest = 0;
  for (const std::string& label : yLabels) widest = std::max(widest, canvas.TextWidth(label));
  return std::max(canvas.TextWidth("10.00"), widest + kYLabelGap);
}

// A fixed XPoints in point mode, otherwise NumPoints over XZoom; at least 10 but no more than the
// data holds. For example 513 points at zoom 4 give 128, and 5 points give 5.
int32_t VisiblePointsFor(const FrequencyPlotView& view, int32_t numPoints) {
  const int32_t factor = std::max(view.XZoom, 1);
  int32_t points = view.XPointMode != 0 ? view.XPoints : numPoints / factor;
  points = std::max(points, 10);
  return std::min(points, std::max(numPoints, 0));
}

// Finite turns false when any value, or any curve's span, is not a finite number. The return value
// is the last point index, 0 when there are no points.
int32_t SetupFrequencyPlot(const SpectrumResult& r, const FrequencyPlotView& view, FrequencyPlotState& state) {
  state.Finite = true;
  state.CurveMax.fill(0.0);
  state.CurveMin.fill(0.0);
  const int32_t curves = std::clamp(r.NumCurves, 0, kMaxSpectrumCurves);
  for (int32_t k = 0; k < curves; ++k) {
    // Starting at minus and plus infinity lets the first value set both bounds; a curve with no
    // points is reset to 0..0 below.
    double hi = -HUGE_VAL;
    double lo = HUGE_VAL;
    // A curve not computed (its channel rests on a stand-in) spans nothing.
    for (int32_t p = 0; p < (r.CurveStandIn[static_cast<size_t>(k)] ? 0 : r.NumPoints); ++p) {
      const double v = Value(r, k, p);
      if (!std::isfinite(v)) state.Finite = false;
      hi = std::max(hi, v);
      lo = std::min(lo, v);
    }
    if (r.NumPoints <= 0 || r.CurveStandIn[static_cast<size_t>(k)]) hi = lo = 0.0;
    // A span beyond a double's range has no axis either.
    if (!std::isfinite(hi - lo)) state.Finite = false;
    state.CurveMax[static_cast<size_t>(k)] = hi;
    state.CurveMin[static_cast<size_t>(k)] = lo;
  }
  // Group 0 covers curves 0 up to per; group 1 covers per up to the curve count only when
  // GroupCount exceeds 1, otherwise it is empty and stays 0..0. For example 4 curves in 2 groups
  // give 0..2 and 2..4.
  const int32_t per = CurvesPerGroup(r);
  for (int32_t g = 0; g < 2; ++g) {
    const int32_t first = g * per;
    const int32_t last = g == 0 ? std::min(per, curves) : (r.GroupCount > 1 ? curves : first);
    double hi = 0.0;
    double lo = 0.0;
    bool any = false;
    for (int32_t k = first; k < last; ++k) {
      if (r.CurveStandIn[static_cast<size_t>(k)]) continue;  // not drawn: the axis fits the others
      hi = !any ? state.CurveMax[static_cast<size_t>(k)] : std::max(hi, state.CurveMax[static_cast<size_t>(k)]);
      lo = !any ? state.CurveMin[static_cast<size_t>(k)] : std::min(lo, state.CurveMin[static_cast<size_t>(k)]);
      any = true;
    }
    state.GroupMax[static_cast<size_t>(g)] = hi;
    state.GroupMin[static_cast<size_t>(g)] = lo;
  }
  state.VisiblePoints = VisiblePointsFor(view, r.NumPoints);
  return std::max(r.NumPoints - 1, 0);
}

// u is the span per division, at least 1e-15, and p is the smallest power of ten not below u. The
// step is rounded up to a multiple of p/5: span 39.1 over 7 gives u 5.59, p 10, ceil(2.79) = 3,
// step 6.
double NiceAxisStep(double span, int32_t divisions) {
  const double u = std::max(span / std::max(divisions, 1), 1e-15);
  const double p = std::pow(10.0, std::ceil(std::log10(u)));
  return std::ceil(5.0 * u / p) * p * 0.2;
}

YAxisScale ScaleYAxis(double ymin, double ymax, int32_t divisions, int32_t yZoom, int32_t vScroll) {
  if (ymin + 1e-15 >= ymax) ymax = ymin + 1e-15;
  // Far from zero 1e-15 vanishes in the value's rounding, and beyond about
  // 1e293 whole steps of it overflow: a flat curve there is widened by a
  // part of its value instead.
  if (!(ymax > ymin) && !std::isfinite(ymax / NiceAxisStep(0.0, divisions))) {
    ymin = std::clamp(ymin, -kLargestAxisValue, kLargestAxisValue);
    ymax = ymin + std::fabs(ymin) * 1e-12;
  }
  // Rounding the range out to whole steps can ask for a larger step, whose
  // rounding in turn asks for the smaller one again (-8 .. 31.1 over 7
  // alternates between 6 and 8): the step only ever grows, a few times.
  double step = NiceAxisStep(ymax - ymin, divisions);
  for (int round = 0; round < kMaxStepRounds; ++round) {
    const double top = std::ceil(ymax / step) * step;
    const double bottom = std::floor(ymin / step) * step;
    const double next = NiceAxisStep(top - bottom, divisions);
    if (!(next > step)) break;
    step = next;
  }
  const double top = std::ceil(ymax / step) * step;
  const double bottom = std::floor(ymin / step) * step;
  auto n = static_cast<int32_t>(std::ceil((top - bottom) / step));
  // A flat range whose step vanished in rounding gives zero divisions; it is drawn with 2.
  if (n < 1) n = 2;
  YAxisScale s;
  s.Divisions = n;
  // Zoom divides the step but keeps n divisions, and vScroll moves the top down by that percentage
  // of the unzoomed span. For example top 32, bottom -8, step 8 (n 5), zoom 2 and scroll 10 give
  // Upper 28, Step 4 and Lower 8.
  s.Step = step / std::max(yZoom, 1);
  s.Upper = top - (top - bottom) * vScroll * 0.01;
  s.Lower = s.Upper - n * s.Step;
  return s;
}

// Aims at about ten intervals, with a step of half or a whole power of ten. Over 0..500, s0 is 50
// and p is 100, so the step is 50, First 0 and Count 10. A zero or non-finite span leaves Any
// false and no ticks are drawn.
XAxisTicks ScaleXAxis(double xmin, double xmax) {
  XAxisTicks t;
  const double lo = std::min(xmin, xmax);
  const double hi = std::max(xmin, xmax);
  const double s0 = (hi - lo) * 0.1;
  if (!(s0 > 0.0) || !std::isfinite(s0)) return t;
  const double p = std::pow(10.0, std::ceil(std::log10(s0)));
  t.Step = std::ceil(2.0 * s0 / p) * p * 0.5;
  t.First = std::floor(lo / t.Step) * t.Step;
  const double last = std::ceil(hi / t.Step) * t.Step;
  t.Count = static_cast<int32_t>(std::min<double>((last - t.First) / t.Step, kMaxXTicks));
  t.Any = true;
  return t;
}

// Truncated, then clamped to 0..plotWidth, so a fraction outside 0..1 lands on the frame's edge.
int32_t PlotX(double fraction, int32_t plotWidth) {
  const double x = std::trunc(plotWidth * fraction);
  return static_cast<int32_t>(std::clamp(x, 0.0, static_cast<double>(plotWidth)));
}

// With two groups, panels of the second group are always linear, even when dB display is on.
bool PanelIsLogarithmic(const SpectrumResult& r, bool log, int32_t firstCurve) {
  if (!log) return false;
  return !(r.GroupCount == 2 && firstCurve >= CurvesPerGroup(r));
}

// Only group 0's minimum is checked, because only group 0's panels can show dB.
bool LogDisplayPossible(const FrequencyPlotState& state) { return state.GroupMin[0] > 0.0; }

void DrawFrequencyMessage(Canvas& canvas, const std::string& text) {
  // Fills the whole canvas black, then switches to a clear brush so the white text has no box
  // behind it.
  canvas.SetBrush({platform::kBlack, platform::BrushStyle::Solid});
  canvas.FillRect({0, 0, canvas.Width(), canvas.Height()});
  canvas.SetBrushStyle(platform::BrushStyle::Clear);
  Text(canvas, 0, 0, text, platform::kWhite);
}

void DrawFrequencyPlot(Canvas& canvas, const SpectrumResult& r, FrequencyPlotView& view, FrequencyPlotState& state,
                       const LiveConfig& config, const FrequencyDrawOptions& options) {
  const int W = canvas.Width();
  const int H = canvas.Height();
  const int32_t numPoints = r.NumPoints;
  // 1. The visible window within the data.
  int32_t first = std::max(view.HScroll, 0);
  // Keeps the window ending at the last point: 513 points, 128 visible and HScroll 450 give first
  // 385. With fewer points than visible, the whole data is shown from 0.
  if (first + state.VisiblePoints > numPoints) first = numPoints - state.VisiblePoints;
  if (first < 0) {
    first = 0;
    state.VisiblePoints = numPoints;
  }
  state.FirstVisiblePoint = first;
  // The clamped scroll is written back to the view.
  view.HScroll = first;
  state.NameBoxes.clear();
  // 2. Panels.
  const int32_t curves = std::clamp(r.NumCurves, 0, kMaxSpectrumCurves);
  const int32_t groups = std::clamp(r.GroupCount, 1, 2);
  const int32_t panels = std::max(view.MultiAxial ? curves : groups, 1);
  // Past three panels each panel gets 4 divisions instead of 7, which leaves room for its labels.
  const int32_t divisions = panels > 3 ? 4 : 7;
  // 5. No dB display of a value not above 0.
  if (!LogDisplayPossible(state)) view.Log = false;
  // The panels' scales first: the Y labels they give set the left margin.
  std::vector<Panel> panelList;
  std::vector<std::string> yLabels;
  // Scales are computed before the margins because the widths of their Y labels set the plot's
  // left edge; labels 1 to Divisions are the same ones drawn later.
  if (state.Finite && numPoints >= 2 && curves > 0) {
    for (int32_t k = 0; k < panels; ++k) {
      panelList.push_back(PanelOf(r, view, state, k, curves, divisions));
      const Panel& p = panelList.back();
      if (p.firstCurve >= p.lastCurve) continue;
      for (int32_t i = 1; i <= p.scale.Divisions; ++i) yLabels.push_back(YLabelText(p.scale, i));
    }
  }
  // 3. Margins.
  const int th = canvas.TextHeight("lg");
  state.LineHeight = std::max(th, 1);
  state.PlotLeft = FrequencyPlotLeft(canvas, yLabels);
  // The top leaves one text line for the title; the bottom leaves two lines plus 10 pixels for the
  // X tick labels and the X label.
  state.PlotTop = th + 5;
  state.PlotWidth = std::max(W - state.PlotLeft - 1, 1);
  state.PlotHeight = std::max(H - state.PlotTop - 2 * th - 10, 1);
  const int left = state.PlotLeft;
  const int top = state.PlotTop;
  const int right = left + state.PlotWidth;
  const int bottom = top + state.PlotHeight;
  // 4. Colours.
  const Scheme s = SchemeOf(config, options.WhiteBackground, options.Colour);
  canvas.SetPen({s.scale, 1, platform::PenStyle::Solid});
  // Outside the frame the canvas is grey in colour mode and the background colour otherwise; the
  // frame's interior is then filled with the background.
  canvas.SetBrush({options.Colour ? kGrey : s.background, platform::BrushStyle::Solid});
  canvas.FillRect({0, 0, W, H});
  canvas.SetBrush({s.background, platform::BrushStyle::Solid});
  canvas.FillRect({left, top, right + 1, bottom + 1});
  canvas.SetBrushStyle(platform::BrushStyle::Clear);
  // 6. Title, X label, frame.
  Text(canvas, std::max(0, left + (state.PlotWidth - canvas.TextWidth(r.Title)) / 2), 2, r.Title, s.text);
  Text(canvas, std::max(0, left + (state.PlotWidth - canvas.TextWidth(r.XLabel)) / 2), H - th - 2, r.XLabel, s.text);
  canvas.Rectangle({left, top, right + 1, bottom + 1});
  // Non-finite data gets a message; fewer than two points, or no curves, leave only the frame.
  if (!state.Finite || numPoints < 2 || curves == 0) {
    if (!state.Finite) Text(canvas, left + 5, top + 5, kPlotInvalidData, s.text);
    return;
  }
  // At least 2, so the divisions by visible - 1 below cannot divide by zero.
  const int32_t visible = std::max(state.VisiblePoints, 2);
  // 7. X axis.
  const double xmin = r.XOrigin + r.DeltaX * first;
  const double xmax = r.XOrigin + r.DeltaX * (first + visible - 1);
  const XAxisTicks xt = ScaleXAxis(xmin, xmax);
  const double xlo = std::min(xmin, xmax);
  const double xhi = std::max(xmin, xmax);
  // Each step is split into ten sub-ticks of 20, 15 (the middle) and 10 pixels; sub-ticks outside
  // the visible range are skipped, and only whole steps are labelled.
  for (int32_t i = 0; xt.Any && i <= xt.Count; ++i) {
    for (int32_t j = 0; j < 10; ++j) {
      const double v = xt.First + (i + j / 10.0) * xt.Step;
      if (v < xlo || v > xhi) continue;
      const int x = left + PlotX((v - xmin) / (xmax - xmin), state.PlotWidth);
      const int length = j == 0 ? 20 : (j == 5 ? 15 : 10);
      Line(canvas, x, bottom, x, bottom - length);
      if (j == 0) {
        const std::string label = FormatGeneral(v, 8, 4);
        // Centred under its tick, but kept on the canvas (the last one).
        const int width = canvas.TextWidth(label);
        Text(canvas, std::max(std::min(x - width / 2, W - width), 0), bottom + 5, label, s.text);
        if (view.XGrid) {
          // The grid is dashed: 20-pixel pieces every 30 pixels up from the bottom, the last piece
          // running to the top.
          for (int y0 = 30; y0 < state.PlotHeight; y0 += 30) {
            const int y1 = y0 + 30 >= state.PlotHeight ? state.PlotHeight : std::min(y0 + 20, state.PlotHeight);
            Line(canvas, x, bottom - y0, x, bottom - y1);
          }
        }
      }
    }
  }
  // 8.-12. The panels.
  const int h = std::max(state.PlotHeight / panels, 1);
  // Shared by all panels, so a label is also dropped when it would print over one from the panel
  // above.
  TextRows yLabelRows;
  for (int32_t k = 0; k < panels; ++k) {
    const int panelTop = top + k * h;
    const Panel& p = panelList[static_cast<size_t>(k)];
    const int32_t firstCurve = p.firstCurve;
    const int32_t lastCurve = p.lastCurve;
    if (firstCurve >= lastCurve) continue;
    canvas.SetPenColor(s.scale);
    Line(canvas, left, panelTop, right, panelTop);
    const bool log = p.log;
    // A panel is labelled with the names of its curves, one a line, each in
    // its curve's colour, as a panel of one curve is with its name: over a
    // panel of several (the oscilloscope's two traces on one axis) the
    // axis's own word ("谱") named none of them and stood as a bare line.
    const Color labelColour = CurveColour(s, config, r, firstCurve);
    std::vector<std::pair<std::string, Color>> names;
    for (int32_t c = firstCurve; c < lastCurve; ++c) {
      names.push_back({r.CurveNames[static_cast<size_t>(c)] + (log ? "(dB)" : ""), CurveColour(s, config, r, c)});
    }
    const int namesHeight = th * static_cast<int>(names.size());
    // The names are centred in the panel, pushed up so that all of them end inside it, but never
    // above the panel's top.
    const int labelTop = std::max(std::min(panelTop + h / 2 - th / 2, panelTop + h - namesHeight), panelTop);
    for (size_t i = 0; i < names.size(); ++i) {
      const int y = labelTop + th * static_cast<int>(i);
      Text(canvas, left + 23, y, names[i].first, names[i].second);
      // The name boxes are kept so that the readout blocks can avoid them.
      state.NameBoxes.push_back(
          {left + 23, y, left + 23 + canvas.TextWidth(names[i].first), y + canvas.TextHeight(names[i].first)});
    }
    // 9. Y range.
    const YAxisScale& ys = p.scale;
    const int32_t n = ys.Divisions;
    // 10. Y labels; one that would print over a label already written
    // (divisions lower than a line of text) is left out.
    for (int32_t i = 1; i <= n; ++i) {
      // Label i sits at i/n of the panel's height above its bottom, centred on that line; i = n is
      // the panel's top.
      const int y = panelTop + static_cast<int>(h - static_cast<int64_t>(h) * i / n) - th / 2;
      if (!yLabelRows.Take(y, th)) continue;
      Text(canvas, 0, y, YLabelText(ys, i), labelColour);
    }
    // 11. Y ticks.
    canvas.SetPenColor(s.scale);
    for (int32_t i = 0; i < n; ++i) {
      for (int32_t j = 0; j < 10; ++j) {
        // Linear sub-ticks are even tenths; dB sub-ticks are at log10(j+1), as on logarithmic
        // paper. Each division's lowest line gets a major tick only from i = 1 on.
        const double fraction = log ? std::log10(j + 1.0) : j / 10.0;
        const int y = panelTop + h - static_cast<int>(std::trunc((i + fraction) * h / n));
        const bool major = j == 0 && i >= 1;
        const int length = major ? 20 : (j == 5 ? 15 : 10);
        Line(canvas, left, y, left + length, y);
        if (major && view.YGrid) {
          for (int x0 = 30; x0 < state.PlotWidth; x0 += 30) {
            const int x1 = x0 + 30 >= state.PlotWidth ? state.PlotWidth : std::min(x0 + 20, state.PlotWidth);
            Line(canvas, left + x0, y, left + x1, y);
          }
        }
      }
    }
    // 12. Curves.
    const double range = n * ys.Step;
    for (int32_t c = firstCurve; c < lastCurve; ++c) {
      if (r.CurveStandIn[static_cast<size_t>(c)]) continue;
      canvas.SetPenColor(CurveColour(s, config, r, c));
      for (int32_t p = first; p < first + visible && p < numPoints; ++p) {
        const double v = Shown(Value(r, c, p), log);
        const int x = left + PlotX(static_cast<double>(p - first) / (visible - 1), state.PlotWidth);
        double y = std::trunc(h * (ys.Upper - v) / range);
        // An infinite y, such as the dB of a zero, goes to the top when above Upper and to the
        // bottom otherwise; every y is then clamped to the panel.
        if (!std::isfinite(y)) y = v > ys.Upper ? 0.0 : h;
        y = std::clamp(y, 0.0, static_cast<double>(h));
        const int py = panelTop + static_cast<int>(y);
        // MoveTo starts each curve afresh, so curves are not joined to one another.
        if (p == first) {
          canvas.MoveTo(x, py);
        } else {
          canvas.LineTo(x, py);
        }
      }
    }
  }
}

std::vector<std::string> ReadoutLines(const SpectrumResult& r, const FrequencyPlotView& view,
                                      const FrequencyPlotState& state, int32_t mark) {
  // The mark is an index within the visible window; adding the first visible point gives the index
  // into the data.
  const int32_t index = mark + state.FirstVisiblePoint;
  std::vector<std::string> lines;
  lines.push_back("点:" + std::to_string(index));
  lines.push_back(r.XLabel + ":" + FormatGeneral(r.XOrigin + index * r.DeltaX, 7, 4));
  const int32_t curves = std::clamp(r.NumCurves, 0, kMaxSpectrumCurves);
  for (int32_t k = 0; k < curves; ++k) {
    const double v = Value(r, k, index);
    const std::string& name = r.CurveNames[static_cast<size_t>(k)];
    if (r.CurveStandIn[static_cast<size_t>(k)]) {
      lines.push_back(name + ":" + kStandInValueText);
    } else if (PanelIsLogarithmic(r, view.Log, k)) {
      lines.push_back(name + "(dB):" + FormatGeneral(10.0 * std::log10(v), 7, 4));
    } else {
      lines.push_back(name + ":" + FormatGeneral(v, 7, 4));
    }
  }
  return lines;
}

// Uses the geometry, name boxes and first visible point stored by the last DrawFrequencyPlot. Both
// marks are clamped to the visible window first.
void DrawFrequencyReadout(Canvas& canvas, const SpectrumResult& r, const FrequencyPlotView& view,
                          FrequencyPlotState& state, const LiveConfig& config, bool whiteBackground) {
  const int32_t last = std::max(state.VisiblePoints - 1, 0);
  state.Mark1 = std::clamp(state.Mark1, 0, last);
  state.Mark2 = std::clamp(state.Mark2, 0, last);
  const int th = state.LineHeight;
  const int row = whiteBackground ? kPaletteRowWhite : kPaletteRowBlack;
  const auto& palette = config.ColorPalette[static_cast<size_t>(row)];
  const int right = state.PlotLeft + state.PlotWidth;
  const int bottom = state.PlotTop + state.PlotHeight;
  struct Block {
    int x = 0;  // the mark's line
    std::vector<std::string> lines;
    platform::Rect box;
  };
  std::array<Block, 2> blocks;
  for (int which = 0; which < 2; ++which) {
    Block& b = blocks[static_cast<size_t>(which)];
    const int32_t mark = which == 0 ? state.Mark1 : state.Mark2;
    b.x = state.PlotLeft + PlotX(last > 0 ? static_cast<double>(mark) / last : 0.0, state.PlotWidth);
    b.lines = ReadoutLines(r, view, state, mark);
    int widest = 0;
    for (const std::string& line : b.lines) widest = std::max(widest, canvas.TextWidth(line));
    const int height = th * static_cast<int>(b.lines.size());
    int blockTop = which == 0 ? state.Readout1Top : state.Readout2Top;
    // The stored top is kept inside the plot, so that the block ends above the plot's bottom.
    blockTop = std::max(std::min(blockTop, bottom - height), state.PlotTop);
    int blockLeft = b.x + 5;
    // The block sits 5 pixels right of its mark's line; it flips to the left when it would pass
    // the right edge, and it never starts left of the plot.
    if (blockLeft + widest > right) blockLeft = b.x - 5 - widest;
    blockLeft = std::max(blockLeft, state.PlotLeft);
    b.box = {blockLeft, blockTop, blockLeft + widest, blockTop + height};
  }
  // Each readout keeps clear of the panels' names, and mark 2's of mark
  // 1's too.
  std::vector<platform::Rect> taken = state.NameBoxes;
  // Mark 1 is placed first, and its box joins the taken list so that mark 2 avoids it too.
  for (Block& b : blocks) {
    b.box = ClearOfNames(b.box, taken, state.NameBoxes, state.PlotTop, bottom, right);
    taken.push_back(b.box);
  }
  for (int which = 0; which < 2; ++which) {
    const Block& b = blocks[static_cast<size_t>(which)];
    const Color colour = Color::FromStored(palette[which == 0 ? kSlotYellowMark : kSlotRedMark]);
    canvas.SetPen({colour, 1, platform::PenStyle::Solid});
    Line(canvas, b.x, state.PlotTop, b.x, bottom);
    // A transparent readout draws its text straight over the curves; otherwise each line has a
    // solid background behind it.
    if (view.TransparentInst) {
      canvas.SetBrushStyle(platform::BrushStyle::Clear);
    } else {
      canvas.SetBrush({whiteBackground ? platform::kWhite : platform::kBlack, platform::BrushStyle::Solid});
    }
    for (size_t i = 0; i < b.lines.size(); ++i) {
      Text(canvas, b.box.left, b.box.top + th * static_cast<int>(i), b.lines[i], colour);
    }
  }
  canvas.SetBrushStyle(platform::BrushStyle::Clear);
}

int32_t MarkIndexAt(const FrequencyPlotState& state, int32_t x) {
  const int32_t last = std::max(state.VisiblePoints - 1, 0);
  const int64_t dx = std::max(x, state.PlotLeft) - state.PlotLeft;
  // Scales the offset from the plot's left edge to the visible points in 64 bits: width 500, last
  // 127 and an offset of 250 give 127*250/500 = 63.
  const int64_t i = static_cast<int64_t>(last) * dx / std::max(state.PlotWidth, 1);
  return static_cast<int32_t>(std::clamp<int64_t>(i, 0, last));
}

void PressMark(FrequencyPlotState& state, int32_t x, int32_t y) {
  const int32_t i = MarkIndexAt(state, x);
  // Grabs whichever mark is nearer to the point pressed; a tie goes to mark 1.
  const int32_t which = std::abs(i - state.Mark2) < std::abs(i - state.Mark1) ? 1 : 0;
  state.Dragging = 1;
  state.DraggedMark = which;
  MoveMark(state, which, x, y);
}

void MoveMark(FrequencyPlotState& state, int32_t which, int32_t x, int32_t y) {
  const int32_t i = MarkIndexAt(state, x);
  // The pointer's y is held within the plot, and the readout's top goes 8 pixels below it;
  // DrawFrequencyReadout clamps the top again when it draws.
  const int32_t yy = std::clamp(y, state.PlotTop, state.PlotTop + state.PlotHeight);
  if (which == 0) {
    state.Mark1 = i;
    state.Readout1Top = yy + 8;
  } else {
    state.Mark2 = i;
    state.Readout2Top = yy + 8;
  }
}

}  // namespace quelvar
