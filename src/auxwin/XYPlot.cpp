/*
 * Draws an X-Y plot: one analog channel's samples set the horizontal position and one or more
 * other channels the vertical, taken from the oscilloscope tool's two traces or from the channels
 * the wave view draws. ChooseXYChannels picks the channels, refusing when fewer than two qualify
 * or their rates differ. DrawXYPlot paints background, names, frame, grid and scales, takes the
 * shown range from XYSamplesOf and pairs the samples with PairXYSamples for each curve.
 * DrawXYCrossHair needs the XYPlotGeometry returned by a draw of the same surface, with positions
 * from XYCrossFraction; without a completed draw it draws nothing.
 */
#include "auxwin/XYPlot.h"

#include <algorithm>
#include <array>

#include "common/ConfigBounds.h"
#include "common/NumberFormat.h"
#include "units/EngineeringUnits.h"
#include "units/StandInValues.h"
#include "view/ChannelSamples.h"
#include "view/Palette.h"

namespace quelvar {

namespace {

using platform::Canvas;
using platform::Color;

// The DataSourceMode in which channels, gains and offsets come from the oscilloscope tool's
// settings instead of the wave view.
constexpr int32_t kDataSourceOscilloscope = 2;
// The plot spans five divisions each way; grid lines stand at these tenths.
constexpr std::array<int32_t, 5> kGridTenths = {5, 3, 1, 7, 9};
// Offsets of the oscilloscope are counted in steps of 2 mV.
constexpr double kOscilOffsetVolts = 0.002;
constexpr Color kCrossColor{255, 0, 0};

bool IsAnalog(int32_t channel, int32_t analogNum) {
  // A channel must lie within both the card's count and the channel table.
  return channel >= 0 && channel < analogNum && channel < kMaxAnalogChannels;
}

// A gain below 1 (a damaged setting) would divide by zero; it counts as 1.
int32_t ValidGain(int32_t gain) { return std::max(gain, 1); }

const AnalogChannel& ChannelOf(const LiveConfig& config, int32_t channel) {
  // A number outside the table reads the nearest end of the table instead of reading past it.
  return config.AnalogChannelTable[static_cast<size_t>(std::clamp(channel, 0, kMaxAnalogChannels - 1))];
}

Color Stored(uint32_t bgr) { return Color::FromStored(bgr); }

struct Scheme {
  bool colour = true;
  int row = kPaletteRowBlack;
  Color background = platform::kBlack;
  Color text = platform::kWhite;
};

// A white background swaps the background and text colours and selects the palette row that
// matches.
Scheme SchemeOf(const XYDrawOptions& o) {
  Scheme s;
  s.colour = o.Colour;
  s.row = o.WhiteBackground ? kPaletteRowWhite : kPaletteRowBlack;
  s.background = o.WhiteBackground ? platform::kWhite : platform::kBlack;
  s.text = o.WhiteBackground ? platform::kBlack : platform::kWhite;
  return s;
}

Color KeyColour(const Scheme& s, const LiveConfig& config, int32_t key) {
  // The key is the display position, so a curve keeps the colour of its place in the wave view;
  // monochrome uses the text colour.
  return s.colour ? Stored(ChannelColor(config, key, s.row)) : s.text;
}

void WriteText(Canvas& canvas, int x, int y, const std::string& text, Color colour) {
  canvas.SetFontColor(colour);
  canvas.TextOut(x, y, text);
}

// Integer tenths of the length, truncated: start 40, length 300 and tenths 3 give 130.
int32_t GridPosition(int32_t start, int32_t length, int32_t tenths) { return start + length * tenths / 10; }

// Divisions from the centre of the grid line at `tenths`, counted upwards
// along X (left to right).
int32_t DivisionsOf(int32_t tenths) { return (tenths - 5) / 2; }

// The torque curves a plot converts with: none given is the identity.
const TorqueTables& TorqueOf(const XYPlotSource& source) {
  // The default is static, so the returned reference stays valid after the call.
  static const TorqueTables kIdentity{};
  return source.Torque != nullptr ? *source.Torque : kIdentity;
}

}  // namespace

XYChannels ChooseXYChannels(const XYPlotSource& source) {
  const LiveConfig& config = *source.Config;
  const WaveViewState& view = *source.View;
  const int32_t analogNum = config.Analog_Num;
  XYChannels result;
  // The refusal stays set unless every check below passes.
  result.Refusal = kXYTooFewChannels;
  if (source.Display->DataSourceMode == kDataSourceOscilloscope) {
    const OscilToolSettings& s = *source.Oscil;
    result.Oscilloscope = true;
    // Both traces must be switched on and must name analog channels of the card.
    if (s.UseChn1 == 0 || s.UseChn2 == 0 || !IsAnalog(s.ChnAd1, analogNum) || !IsAnalog(s.ChnAD2, analogNum)) {
      return result;
    }
    // The trace colours: curve 0 for trace 1, curve 1 for trace 2.
    result.X = s.ChnAd1;
    result.XKey = 0;
    result.Y = {s.ChnAD2};
    result.YKeys = {1};
  } else {
    // The renderer lists display positions (channel numbers on a page).
    const bool pageScope = view.Options.Scope == ChannelScope::Page;
    const int32_t drawn = std::clamp(view.DrawnAnalogCount, 0, kMaxDisplayPositions);
    std::vector<std::pair<int32_t, int32_t>> channels;  // (channel, key)
    for (int32_t k = 0; k < drawn; ++k) {
      const int32_t key = view.DrawnChannels[static_cast<size_t>(k)];
      if (key < 0 || key >= kMaxAnalogChannels) continue;
      // Outside page scope a key is a display position, turned into a channel through the display
      // order.
      const int32_t channel = pageScope ? key : config.AnalogDisplayOrder[static_cast<size_t>(key)];
      if (IsAnalog(channel, analogNum)) channels.emplace_back(channel, key);
    }
    // The first valid drawn channel becomes X, and every later one a Y curve.
    if (channels.size() < 2) return result;
    result.X = channels[0].first;
    result.XKey = channels[0].second;
    for (size_t i = 1; i < channels.size(); ++i) {
      result.Y.push_back(channels[i].first);
      result.YKeys.push_back(channels[i].second);
    }
  }
  // All curves share one sample index, so every Y must run at X's rate.
  result.Rate = OscilloscopeRateOf(*source.Layout, result.X, analogNum);
  for (const int32_t y : result.Y) {
    if (OscilloscopeRateOf(*source.Layout, y, analogNum) != result.Rate) {
      result.Refusal = kXYRatesDiffer;
      return result;
    }
  }
  result.Ok = true;
  result.Refusal.clear();
  return result;
}

XYSampleRange XYSamplesOf(const WaveViewState& view, const DisplayDescriptor& display, int32_t rate,
                          int32_t maxMultiFreq) {
  // m is this channel's rate and M the fastest; view positions convert to this channel's samples
  // by m / M.
  const int64_t m = std::clamp(rate, 1, kMaxMultiFreq);
  const int64_t M = std::max<int64_t>(maxMultiFreq, 1);
  // The samples of the shown points only: while the live ring's tail fills a
  // block, the matrix's last rows are that block's unfilled ones.
  const int64_t held = static_cast<int64_t>(std::max(display.DispRows, 0)) * m;
  const int64_t total = display.DispPoints > 0 ? std::min(held, int64_t{display.DispPoints} * m / M) : held;
  XYSampleRange r;
  r.First = std::max<int64_t>(view.XPosition, 0) * m / M;
  // Count rounds up, so a partly covered sample is kept. Example: m 2, M 4, XPosition 100,
  // DisplayWidth 301, DispRows 200 and DispPoints 500 give held 400, total min(400, 250) = 250,
  // First 50 and Count (602 + 3) / 4 = 151, within 250 - 50.
  r.Count = (std::max<int64_t>(view.DisplayWidth, 0) * m + M - 1) / M;
  // A First at or past the total gives Count 0.
  r.Count = std::clamp<int64_t>(r.Count, 0, std::max<int64_t>(total - r.First, 0));
  return r;
}

std::vector<XYCodePair> PairXYSamples(const DisplayDescriptor& display, const SampleLayout& layout, int32_t numSamp,
                                      int32_t x, int32_t y, int32_t rate, XYSampleRange range) {
  const ChannelSamples xs = ChannelSamplesOf(display, layout, numSamp, x, rate);
  const ChannelSamples ys = ChannelSamplesOf(display, layout, numSamp, y, rate);
  std::vector<XYCodePair> pairs;
  pairs.reserve(static_cast<size_t>(std::max<int64_t>(range.Count, 0)));
  for (int64_t i = 0; i < range.Count; ++i) {
    XYCodePair p;
    // A pair is kept only when both channels hold that sample, so the result can be shorter than
    // range.Count.
    if (xs.Read(range.First + i, p.X) && ys.Read(range.First + i, p.Y)) pairs.push_back(p);
  }
  return pairs;
}

double XYEngineeringValue(const AnalogChannel& channel, double volts) {
  return static_cast<double>(channel.ChnCoeA) + static_cast<double>(channel.ChnCoeB) * volts;
}

double XYScaleValue(const LiveConfig& config, const TorqueTables& torque, const AnalogChannel& channel, double volts) {
  const int32_t type = channel.ChnIDDC;
  // Volts-line types convert through the channel's linear coefficients.
  if (ConvertsOnVoltsLine(type)) return XYEngineeringValue(channel, volts);
  // Torque power scales in plain volts, matching the "V" unit that XYScaleUnit gives it.
  if (type == kChannelTorquePower) return volts;
  if (ConvertsOnCodeLine(type)) {
    // Code-line types take the volts back to a code, with 0 V at VZero and 5 V at ADMax: VZero
    // 2048, ADMax 4095 and 2.5 V give 3071.5.
    const double code = config.VZero + volts / 5.0 * (static_cast<double>(config.ADMax) - config.VZero);
    return RawToEngineering(config, torque, channel, static_cast<float>(code));
  }
  return VoltsToEngineering(config, torque, channel, volts);
}

std::string XYScaleUnit(const AnalogChannel& channel) {
  return channel.ChnIDDC == kChannelTorquePower ? "V" : channel.ChnUnits;
}

void DrawXYMessage(Canvas& canvas, const std::string& message, bool whiteBackground) {
  const Color background = whiteBackground ? platform::kWhite : platform::kBlack;
  canvas.SetBrush({background, platform::BrushStyle::Solid});
  canvas.FillRect({0, 0, canvas.Width(), canvas.Height()});
  canvas.SetBrushStyle(platform::BrushStyle::Clear);
  WriteText(canvas, 0, 0, message, whiteBackground ? platform::kBlack : platform::kWhite);
}

XYPlotGeometry DrawXYPlot(Canvas& canvas, const XYPlotSource& source, const XYDrawOptions& options) {
  const LiveConfig& config = *source.Config;
  const Scheme s = SchemeOf(options);
  XYPlotGeometry g;

  // 1. Background.
  canvas.SetBrush({s.background, platform::BrushStyle::Solid});
  canvas.FillRect({0, 0, canvas.Width(), canvas.Height()});
  canvas.SetBrushStyle(platform::BrushStyle::Clear);
  canvas.SetPen({s.text, 1, platform::PenStyle::Solid});

  // 2, 3. Channels, or the refusal.
  const XYChannels ch = ChooseXYChannels(source);
  if (!ch.Ok) {
    g.Message = ch.Refusal;
    WriteText(canvas, 0, 0, g.Message, s.text);
    return g;
  }

  // 4. Scales.
  double oX = 0.0;
  double oY = 0.0;
  int32_t gX = 1;
  int32_t gY = 1;
  if (ch.Oscilloscope) {
    const OscilToolSettings& o = *source.Oscil;
    gX = ValidGain(o.YZoom1);
    gY = ValidGain(o.YZoom2);
    oX = o.YOffset1;
    oY = o.YOffset2;
    // The oscilloscope's offsets count in 2 mV steps, whatever the gain.
    g.XCentreVolts = oX * kOscilOffsetVolts;
    g.YCentreVolts = oY * kOscilOffsetVolts;
  } else {
    gX = gY = ValidGain(source.View->YZoom);
    oX = oY = source.View->YOffset;
    // The view's offset counts in divisions of 2 / gain volts: gain 4 and offset 1 put 0.5 V at
    // the centre, with 0.5 V per division.
    g.XCentreVolts = oX * 2.0 / gX;
    g.YCentreVolts = oY * 2.0 / gY;
  }
  g.XVoltsPerDiv = 2.0 / gX;
  g.YVoltsPerDiv = 2.0 / gY;
  g.XChannel = ch.X;
  g.YChannel = ch.Y.front();
  if (source.Refused != nullptr) {
    g.XStandIn = ValueFromStandIn(config, *source.Refused, g.XChannel);
    g.YStandIn = ValueFromStandIn(config, *source.Refused, g.YChannel);
  }

  // 5. Layout. A surface too small for a plot keeps a plot of one pixel, so
  // that nothing divides by its size.
  const int32_t h = canvas.TextHeight("lg") + 2;
  const int32_t w = canvas.TextWidth("-5.00V") + 2;
  g.LineHeight = h;
  g.PlotLeft = w;
  g.PlotWidth = std::max(canvas.Width() - w - 1, 1);
  g.PlotTop = 3;
  g.PlotHeight = std::max(canvas.Height() - 3 - 2 * h - 2, 1);
  const int32_t centreX = g.PlotLeft + g.PlotWidth / 2;

  // 6. Channel names below the plot (more than one Y: theirs inside it).
  const AnalogChannel& xChannel = ChannelOf(config, ch.X);
  const AnalogChannel& yFirst = ChannelOf(config, ch.Y.front());
  const Color xColour = KeyColour(s, config, ch.XKey);
  const Color yColour = KeyColour(s, config, ch.YKeys.front());
  const int32_t namesY = g.PlotTop + g.PlotHeight + h + 2;
  // With one Y, "X name -" ends at the centre and the Y name starts just after it. With several,
  // the X name is centred below and the Y names are listed inside the plot's top left, each in its
  // curve's colour.
  if (ch.Y.size() == 1) {
    const std::string xName = xChannel.ChnName + " -";
    WriteText(canvas, centreX - canvas.TextWidth(xName), namesY, xName, xColour);
    WriteText(canvas, centreX + 2, namesY, yFirst.ChnName, yColour);
  } else {
    WriteText(canvas, centreX - canvas.TextWidth(xChannel.ChnName) / 2, namesY, xChannel.ChnName, xColour);
    for (size_t i = 0; i < ch.Y.size(); ++i) {
      WriteText(canvas, g.PlotLeft + 4, g.PlotTop + 4 + static_cast<int32_t>(i) * h, ChannelOf(config, ch.Y[i]).ChnName,
                KeyColour(s, config, ch.YKeys[i]));
    }
  }

  // 7. Frame and dotted grid.
  const Color frame = s.colour ? Stored(config.ColorPalette[static_cast<size_t>(s.row)][kSlotScale]) : s.text;
  canvas.SetFontColor(s.colour ? Stored(config.ColorPalette[static_cast<size_t>(s.row)][kSlotText]) : s.text);
  canvas.SetPen({frame, 1, platform::PenStyle::Solid});
  canvas.Rectangle({g.PlotLeft, g.PlotTop, g.PlotLeft + g.PlotWidth + 1, g.PlotTop + g.PlotHeight + 1});
  canvas.SetPenStyle(platform::PenStyle::Dot);
  // Dotted lines stand at 1, 3, 5, 7 and 9 tenths: the centre and ±1 and ±2 divisions, with the
  // frame at ±2.5.
  for (const int32_t t : kGridTenths) {
    const int32_t x = GridPosition(g.PlotLeft, g.PlotWidth, t);
    canvas.MoveTo(x, g.PlotTop);
    canvas.LineTo(x, g.PlotTop + g.PlotHeight);
    const int32_t y = GridPosition(g.PlotTop, g.PlotHeight, t);
    canvas.MoveTo(g.PlotLeft, y);
    canvas.LineTo(g.PlotLeft + g.PlotWidth, y);
  }
  canvas.SetPenStyle(platform::PenStyle::Solid);

  // 8, 9. Scales: X below the plot, Y at the left edge (upwards on screen).
  const TorqueTables& torque = TorqueOf(source);
  for (const int32_t t : kGridTenths) {
    // (t - 5) / 2 gives 0 at the centre and -2 .. 2 at the other lines. Each label shows the value
    // at centre + k divisions, and only the centre label carries the unit.
    const int32_t k = DivisionsOf(t);
    if (g.XStandIn && k != 0) continue;
    std::string text =
        g.XStandIn ? std::string(kStandInValueText)
                   : FormatGeneral(XYScaleValue(config, torque, xChannel, g.XCentreVolts + k * g.XVoltsPerDiv), 7);
    if (k == 0 && !g.XStandIn) text += XYScaleUnit(xChannel);
    const int32_t x = GridPosition(g.PlotLeft, g.PlotWidth, t);
    WriteText(canvas, x - canvas.TextWidth(text) / 2, g.PlotTop + g.PlotHeight + 1, text, xColour);
  }
  for (const int32_t t : kGridTenths) {
    // The sign is flipped because screen y grows downwards: the top line (1 tenth) shows +2
    // divisions.
    const int32_t k = -DivisionsOf(t);
    if (g.YStandIn && k != 0) continue;
    std::string text =
        g.YStandIn ? std::string(kStandInValueText)
                   : FormatGeneral(XYScaleValue(config, torque, yFirst, g.YCentreVolts + k * g.YVoltsPerDiv), 7);
    if (k == 0 && !g.YStandIn) text += XYScaleUnit(yFirst);
    const int32_t y = GridPosition(g.PlotTop, g.PlotHeight, t);
    WriteText(canvas, 0, y - h / 2, text, yColour);
  }

  // 10, 11. Samples and the curve's offsets in pixels.
  const LiveConfig& c = config;
  const XYSampleRange range = XYSamplesOf(*source.View, *source.Display, ch.Rate, source.Layout->MaxMultiFreq);
  int64_t dX = 0;
  int64_t dY = 0;
  if (ch.Oscilloscope) {
    // The offsets become pixels: 5000 steps of 2 mV at gain 1 are 10 V, the five divisions of the
    // full width. The divisor of at least 1 keeps gains above 5000 from dividing by zero.
    dX = static_cast<int64_t>(-g.PlotWidth) * source.Oscil->YOffset1 / std::max<int64_t>(5000 / gX, 1);
    dY = static_cast<int64_t>(g.PlotHeight) * source.Oscil->YOffset2 / std::max<int64_t>(5000 / gY, 1);
  } else {
    // Each division of view offset moves the curve by a fifth of the plot.
    dX = TruncToInt64(-g.PlotWidth * 0.2 * oX);
    dY = TruncToInt64(g.PlotHeight * 0.2 * oY);
  }
  // A card description whose full scale equals its zero has no scale.
  const double span = static_cast<double>(c.ADMax) - c.VZero;
  // A perCode of 0 draws every point at the offset centre instead of dividing by zero.
  const double perCode = span != 0.0 ? 1.0 / span : 0.0;
  const double halfW = g.PlotWidth / 2.0;
  const double halfH = g.PlotHeight / 2.0;

  // 12. One curve per Y channel.
  const double pX = xChannel.ChnPreAmp;
  for (size_t i = 0; i < ch.Y.size(); ++i) {
    // In monochrome the pen keeps the frame's colour, which is then the text colour.
    if (s.colour) canvas.SetPenColor(KeyColour(s, config, ch.YKeys[i]));
    const double pY = ChannelOf(config, ch.Y[i]).ChnPreAmp;
    const std::vector<XYCodePair> pairs =
        PairXYSamples(*source.Display, *source.Layout, c.NumSamp, ch.X, ch.Y[i], ch.Rate, range);
    bool first = true;
    for (const XYCodePair& p : pairs) {
      // A code at ADMax with gain 1, pre-amplification 1 and no offset lands at halfW + halfW, the
      // right edge; y subtracts so that higher codes rise on screen.
      const double fx = dX + halfW + halfW * gX * pX * (p.X - c.VZero) * perCode;
      const double fy = dY + halfH - halfH * gY * pY * (p.Y - c.VZero) * perCode;
      // Points outside the plot are pinned to the frame rather than dropped.
      const int32_t x = g.PlotLeft + std::clamp(TruncToInt32(fx), 0, g.PlotWidth);
      const int32_t y = g.PlotTop + std::clamp(TruncToInt32(fy), 0, g.PlotHeight);
      // Scatter marks each point with a one-pixel line; otherwise the first point starts the
      // polyline.
      if (options.Scatter) {
        canvas.MoveTo(x, y);
        canvas.LineTo(x, y + 1);
      } else if (first) {
        canvas.MoveTo(x, y);
      } else {
        canvas.LineTo(x, y);
      }
      first = false;
    }
  }
  // Only a completed draw marks the geometry as usable by the cross hair.
  g.Drawn = true;
  return g;
}

void DrawXYCrossHair(Canvas& canvas, const XYPlotGeometry& plot, const LiveConfig& config, const TorqueTables& torque,
                     double crossX, double crossY) {
  if (!plot.Drawn) return;
  canvas.SetPen({kCrossColor, 1, platform::PenStyle::Solid});
  // crossX from -0.5 to 0.5 maps to the plot's left to right edge.
  const int32_t x = TruncToInt32(plot.PlotWidth * (crossX + 0.5) + plot.PlotLeft);
  const int32_t y = TruncToInt32(plot.PlotHeight * (crossY + 0.5) + plot.PlotTop);
  canvas.MoveTo(plot.PlotLeft, y);
  canvas.LineTo(plot.PlotLeft + plot.PlotWidth, y);
  canvas.MoveTo(x, plot.PlotTop);
  canvas.LineTo(x, plot.PlotTop + plot.PlotHeight);

  const AnalogChannel& xc = ChannelOf(config, plot.XChannel);
  const AnalogChannel& yc = ChannelOf(config, plot.YChannel);
  const double xVolts = plot.XCentreVolts + plot.XVoltsPerDiv * crossX * 5;
  // The plot spans five divisions, so crossX 0.2 at 0.5 V per division reads the centre plus 0.5
  // V. Y subtracts because crossY grows downwards.
  const double yVolts = plot.YCentreVolts - plot.YVoltsPerDiv * crossY * 5;
  const auto reading = [&](bool standIn, const AnalogChannel& c, double volts) {
    return standIn ? std::string(kStandInValueText)
                   : FormatFixed(XYScaleValue(config, torque, c, volts), 15, 3) + XYScaleUnit(c);
  };
  const std::string xText = "X: " + reading(plot.XStandIn, xc, xVolts);
  const std::string yText = "Y: " + reading(plot.YStandIn, yc, yVolts);
  const int32_t h = plot.LineHeight;
  const int32_t one = canvas.TextWidth("1");
  const int32_t wide = std::max(canvas.TextWidth(xText), canvas.TextWidth(yText));
  int32_t left = x + one;
  // The readout sits right of the vertical line and moves to its left when it would pass the
  // plot's right edge.
  if (left + wide > plot.PlotLeft + plot.PlotWidth) left = x - one - wide;
  int32_t top = y + h / 2;
  // It likewise sits below the horizontal line and moves above it when its two lines would pass
  // the plot's bottom.
  if (top + 2 * h > plot.PlotTop + plot.PlotHeight) top = TruncToInt32(y - 2.5 * h);
  canvas.SetBrushStyle(platform::BrushStyle::Clear);
  WriteText(canvas, left, top, xText, kCrossColor);
  WriteText(canvas, left, top + h, yText, kCrossColor);
}

double XYCrossFraction(int32_t mouse, int32_t plotStart, int32_t plotLength) {
  const double length = std::max(plotLength, 1);
  // Gives the fraction of the plot from its centre: start 40, length 300 and mouse 265 give 0.25.
  // A length below 1 counts as 1.
  return std::clamp((mouse - plotStart - 0.5 * length) / length, -0.5, 0.5);
}

}  // namespace quelvar
