/*
 * Paints the two-trace oscilloscope in a fixed order: record the drawn channels, move the view to
 * a phase-lock point, keep it within the data, lay out the plot, fill the background, draw the
 * overlap marker and X axis, settle the trace levels and automatic gains, then draw the division
 * labels and lines, the clipped traces with their sum and difference, and the frame. A Frame
 * carries the plot geometry, text height, grid style and colour choice to the local helpers.
 * Automatic-range gains go into the settings before the labels read them.
 */
#include "view/OscilloscopeRenderer.h"

#include <algorithm>
#include <string>

#include "common/ConfigBounds.h"
#include "common/NumberFormat.h"
#include "platform/ClippedCanvas.h"
#include "units/EngineeringUnits.h"
#include "units/StandInValues.h"
#include "view/GridStroke.h"
#include "view/OscilloscopeAxis.h"
#include "view/OscilloscopeTraces.h"
#include "view/Palette.h"
#include "view/PhaseLock.h"
#include "view/XAxis.h"

namespace quelvar {

namespace {

using platform::Canvas;
using platform::Color;

// Plot margins while the scale labels sit inside the plot; ScaleOut moves the plot right of and
// below the labels instead.
constexpr int kPlotLeft = 4;
constexpr int kPlotTop = 2;
// Significant digits of the division labels' fixed-point values.
constexpr int kLabelDigits = 15;
// Trace colours: trace k takes curve colour k - 1, the sum 5, the difference 6.
constexpr int32_t kSumColorKey = 5;
constexpr int32_t kDifferenceColorKey = 6;

struct Frame {
  OscilloscopePlot plot;
  int th = 0;
  GridStyle grid;
  bool colour = true;
  int row = kPaletteRowBlack;
};

// In monochrome every slot is black; otherwise the slot's stored entry in the frame's palette row.
Color SlotColor(const Frame& f, const LiveConfig& config, int slot) {
  if (!f.colour) return platform::kBlack;
  return Color::FromStored(config.ColorPalette[static_cast<size_t>(f.row)][static_cast<size_t>(slot)]);
}

// Step 1: the traces' channels in ascending order, each counted as analog
// or switch.
void RecordDrawnChannels(const OscilToolSettings& s, int32_t analogNum, WaveViewState& view) {
  // Cleared first, so DivisionLabels takes its maximum from 0 and a paint with no trace on leaves
  // both counts at 0.
  view.DrawnAnalogCount = 0;
  view.DrawnSwitchCount = 0;
  view.DrawnScaleRight = 0;
  view.DrawnFirstTickBox = {};
  int32_t drawn = 0;
  for (const auto& [on, channel] : {std::pair{s.UseChn1, s.ChnAd1}, std::pair{s.UseChn2, s.ChnAD2}}) {
    if (on == 0) continue;
    view.DrawnChannels[static_cast<size_t>(drawn++)] = channel;
    // A channel below analogNum counts as analog, any other as a switch.
    ++(channel < analogNum ? view.DrawnAnalogCount : view.DrawnSwitchCount);
  }
  // Kept ascending: trace 1 on channel 5 and trace 2 on channel 2 give DrawnChannels 2, 5.
  if (drawn == 2 && view.DrawnChannels[1] < view.DrawnChannels[0])
    std::swap(view.DrawnChannels[0], view.DrawnChannels[1]);
}

// The division lines' offsets from the centre: 0, one and two divisions
// above, one and two below.
struct Divisions {
  double c = 0.0;
  double d1 = 0.0;
  double d2 = 0.0;
};

// c and d1 use integer division, d2 does not: H = 103 gives 51, 20 and 41.2.
Divisions DivisionsOf(int H) { return {static_cast<double>(H / 2), static_cast<double>(H / 5), 0.4 * H}; }

// The division values, written from column 0; the view keeps the widest
// one's right end for the mark labels to stay clear of.
void DivisionLabels(Canvas& canvas, const Frame& f, const WaveformPaintInput& in, const OscilToolSettings& s,
                    WaveViewState& view) {
  const LiveConfig& config = *in.Config;
  const Divisions d = DivisionsOf(f.plot.H);
  const auto at = [&](double offset, const std::string& text) {
    // Lifting the text by half a text height centres it on its line; written from column 0, its
    // width is its right end.
    canvas.TextOut(0, TruncToInt32(f.plot.Top + d.c + offset - f.th / 2), text);
    view.DrawnScaleRight = std::max(view.DrawnScaleRight, canvas.TextWidth(text));
  };
  const int32_t analogNum = std::clamp(config.Analog_Num, 0, kMaxAnalogChannels);
  // Two traces share the scale, so only generic units are written; negative offsets lie above the
  // centre.
  if (config.Analog_Num != 1 && s.UseChn1 != 0 && s.UseChn2 != 0) {
    at(0, " 0 U");
    at(-d.d1, "+2 U");
    at(-d.d2, "+4 U");
    at(d.d1, "-2 U");
    at(d.d2, "-4 U");
    return;
  }
  // One trace: the first when the card has one analog channel or trace 1 is on, otherwise the
  // second, even when neither is on.
  const int trace = config.Analog_Num == 1 || s.UseChn1 != 0 ? 1 : 2;
  const OscilTrace t = OscilTraceOf(s, trace);
  // A switch trace sits one division above the centre when high and one below when low, so only
  // those lines are labelled.
  if (t.Channel < 0 || t.Channel >= analogNum) {
    at(-d.d1, "1");
    at(d.d1, "0");
    return;
  }
  // Values computed from a stand-in are none: the scale says so once.
  if (in.Refused != nullptr && ValueFromStandIn(config, *in.Refused, t.Channel)) {
    at(0, kStandInValueText);
    return;
  }
  static const TorqueTables kIdentityTorque;
  const TorqueTables& torque = in.Torque != nullptr ? *in.Torque : kIdentityTorque;
  const AnalogChannel& channel = config.AnalogChannelTable[static_cast<size_t>(t.Channel)];
  // An offset step is 0.002 V and a division 2 / gain V: gain 2 with YOffset 500 puts 1 V at the
  // centre, 2 V and 3 V above, 0 V and -1 V below, each converted to engineering units.
  const double y0 = t.YOffset * 0.002;
  const double division = 2.0 / std::max(t.Gain, 1);
  const auto value = [&](int k) {
    return FormatFixed(VoltsToEngineering(config, torque, channel, y0 + k * division), kLabelDigits, 3) +
           channel.ChnUnits;
  };
  at(0, value(0));
  at(-d.d1, value(1));
  at(-d.d2, value(2));
  at(d.d1, value(-1));
  at(d.d2, value(-2));
}

void DivisionLines(Canvas& canvas, const Frame& f) {
  const Divisions d = DivisionsOf(f.plot.H);
  const OscilloscopePlot& p = f.plot;
  const auto line = [&](double offset, int length) {
    HorizontalGridStroke(canvas, f.grid, p.Left, p.N, TruncToInt32(p.Top + d.c + offset), length);
  };
  // The centre line passes one and a half text heights as the stroke's length argument, the other
  // lines one.
  line(0, f.th * 3 / 2);
  for (const double offset : {d.d1, d.d2, -d.d1, -d.d2}) line(offset, f.th);
}

}  // namespace

OscilloscopePaintResult PaintOscilloscope(Canvas& canvas, const WaveformPaintInput& in, OscilToolSettings& settings,
                                          WaveViewState& view, OscilloscopeRun run) {
  OscilloscopePaintResult result;
  result.XPosition = view.XPosition;
  // Without config, layout or display nothing is drawn and XPosition comes back unchanged.
  if (in.Config == nullptr || in.Layout == nullptr || in.Display == nullptr) return result;
  const LiveConfig& config = *in.Config;
  const DisplayDescriptor& display = *in.Display;
  const ViewOptions& o = view.Options;
  const int32_t analogNum = std::clamp(config.Analog_Num, 0, kMaxAnalogChannels);

  // 1. Pen width and renderer outputs.
  const int savedPenWidth = canvas.GetPen().width;
  RecordDrawnChannels(settings, config.Analog_Num, view);

  // 2. Phase lock, on the screen of a running, unpaused oscilloscope only.
  if (settings.FixMode != 0 && view.DisplayWidth < display.DispPoints && run.Running && !run.Paused &&
      in.ToPicture == 0) {
    // The lock follows trace 2's channel only when trace 2 is on and FixChn is 2.
    const int32_t channel = settings.UseChn2 != 0 && settings.FixChn == 2 ? settings.ChnAD2 : settings.ChnAd1;
    const PhaseLockData data{&display, in.Layout, config.NumSamp, analogNum};
    FindPhaseLockPoint(data, channel, static_cast<PhaseLockMode>(settings.FixMode), settings.FixVolt, view);
  }

  // 3. Grid style; the view kept within the data.
  Frame f;
  f.grid = {!o.NoGridLines, o.GridDotted};
  // Runs after the phase lock, so its result is clamped too: DispPoints 1000, width 300 and
  // XPosition 800 give 700.
  if (int64_t{view.XPosition} + view.DisplayWidth > display.DispPoints) {
    view.XPosition = SaturateToInt32(int64_t{display.DispPoints} - view.DisplayWidth);
  }
  result.XPosition = view.XPosition;

  // 4. Geometry.
  OscilloscopePlot& p = f.plot;
  p.Left = kPlotLeft;
  p.Top = kPlotTop;
  p.N = canvas.Width() - 5;
  p.H = canvas.Height() - 3;
  f.th = in.TextHeight;
  // With canvas width 800 and LabelWidth 60, N becomes 795 + 4 - 60 = 739 from Left 60, and the
  // plot starts one text row down.
  if (o.ScaleOut) {
    p.N = p.N + 4 - in.LabelWidth;
    p.Left = in.LabelWidth;
    p.Top = f.th;
    p.H = p.H + 2 - f.th;
  }
  if (in.FixedScale == 1) {
    p.N = FixedScaleWidth(view.DisplayWidth, in.PerPointCMPixels, in.PerSampTimePoints, in.Layout->MaxMultiFreq);
  }
  f.colour = in.Colour == 1;
  f.row = PaletteRow(in.WhiteBG);

  // 5. Background.
  const bool whiteBackground = !f.colour || f.row == kPaletteRowWhite;
  canvas.SetBrush({whiteBackground ? platform::kWhite : platform::kBlack, platform::BrushStyle::Solid});
  // Reaches one pixel past the plot's right and bottom edges, where the frame lines at Left + N
  // and Top + H are drawn.
  canvas.FillRect({0, 0, p.Left + p.N + 1, p.Top + p.H + 1});

  // 6.-8. Overlap marks, colours, X axis.
  XAxisInput axis;
  axis.Left = p.Left;
  axis.Top = p.Top;
  axis.N = p.N;
  axis.M = p.H;
  axis.TextH = f.th;
  axis.GridLines = f.grid.Lines;
  axis.GridDotted = f.grid.Dotted;
  axis.Colour = in.Colour;
  axis.WhiteBG = f.row;
  axis.Palette = &config.ColorPalette;
  axis.ScaleCount = in.ScaleCount;
  axis.OverlapPoints = in.OverlapPoints;
  axis.Display = &display;
  axis.Layout = in.Layout;
  axis.NumSamp = config.NumSamp;
  DrawOverlapMarker(canvas, axis, view);
  canvas.SetFontColor(SlotColor(f, config, kSlotText));
  canvas.SetPenColor(SlotColor(f, config, kSlotScale));
  // Relative time starts the axis at 0 on the first shown point; absolute time counts from point
  // 0.
  const int64_t origin = o.AbsoluteTime ? 0 : view.XPosition;
  if (o.XAxialTime) {
    DrawOscilloscopeTimeAxis(canvas, axis, view.XPosition, view.DisplayWidth, origin);
  } else {
    DrawOscilloscopePointAxis(canvas, axis, view.XPosition, view.DisplayWidth, origin);
  }

  // 9. Statistics and automatic range, so that the labels show the new gains.
  const OscilloscopeSource source{&config, in.Layout, &display};
  // zero holds each trace's centre code, which the trace drawing below uses.
  const std::array<double, 2> zero = PrepareTraceLevels(source, view, settings, result.AutoRanged);

  // 10. Division labels and lines.
  canvas.SetPenColor(SlotColor(f, config, kSlotScale));
  DivisionLabels(canvas, f, in, settings, view);
  DivisionLines(canvas, f);

  // 11. The traces, then their sum and difference, cut off at the plot's
  // edges (a switch trace at a high gain swings beyond them).
  if (in.ToPicture == 1) canvas.SetPenWidth(in.LineWidth);
  {
    // Clipping ends with this block, so the frame below is drawn unclipped.
    platform::ClippedCanvas traces(canvas, {p.Left, p.Top, p.Left + p.N, p.Top + p.H});
    const auto pen = [&](int32_t key) {
      // In monochrome the scale pen, black, draws every trace.
      if (f.colour) traces.SetPenColor(Color::FromStored(ChannelColor(config, key, f.row)));
    };
    if (settings.UseChn1 != 0) {
      pen(0);
      DrawOscilloscopeTrace(traces, p, source, view, settings, 1, zero[0]);
    }
    if (settings.UseChn2 != 0 && config.Analog_Num != 1) {
      pen(1);
      DrawOscilloscopeTrace(traces, p, source, view, settings, 2, zero[1]);
    }
    if (CombinedTracesApply(source, settings)) {
      if (settings.AddTraces != 0) {
        pen(kSumColorKey);
        DrawCombinedTrace(traces, p, source, view, settings, false);
      }
      if (settings.SubtractTraces != 0) {
        pen(kDifferenceColorKey);
        DrawCombinedTrace(traces, p, source, view, settings, true);
      }
    }
  }

  // 12. The frame.
  if (in.ToPicture == 1) canvas.SetPenWidth(savedPenWidth);
  if (f.colour) canvas.SetPenColor(SlotColor(f, config, kSlotScale));
  canvas.MoveTo(p.Left, p.Top);
  canvas.LineTo(p.Left, p.Top + p.H);
  canvas.LineTo(p.Left + p.N, p.Top + p.H);
  canvas.LineTo(p.Left + p.N, p.Top);
  canvas.LineTo(p.Left, p.Top);
  return result;
}

}  // namespace quelvar
