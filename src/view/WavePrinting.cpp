/*
 * Prints the shown waveform range as one print job, or draws a single page of it on a preview
 * canvas, and prints plain text pages as a job. PrintWaveforms first recomputes the print pixels
 * and opens the job with its cover page and optional trigger report. It then measures the header,
 * footer and comment to size the picture area and picks a fixed-scale or page-count layout. Each
 * page is painted by moving the view's XPosition and DisplayWidth onto that page's range. Those
 * fields and the drawn label boxes are restored at the end. SplitCrLfLines turns a CR LF table
 * into the lines PrintTextPages takes.
 */
#include "view/WavePrinting.h"

#include <algorithm>

#include "common/NumberFormat.h"
#include "platform/OffsetCanvas.h"
#include "view/CoverPage.h"
#include "view/DisplayLayout.h"
#include "view/OscilloscopeRenderer.h"
#include "view/PageMarks.h"
#include "view/Palette.h"
#include "view/PrintLayout.h"
#include "view/PrintPages.h"
#include "view/PrintSettings.h"
#include "view/ScreenWaveformInput.h"
#include "view/TextPages.h"
#include "view/TriggerAlgorithmReport.h"
#include "view/WaveformRenderer.h"

namespace quelvar {

namespace {

std::string JobTitle(const AppState& state) { return state.startup.WindowWord + "打印任务"; }

// The picture font comes from the WMF font settings and is always black, whatever the configured
// colour scheme.
platform::Font PictureFont(const LiveConfig& c) {
  return {c.WMFFontName, c.WMFFontSize, c.WMFFontStyle, platform::kBlack};
}

// The picture area of a waveform page and the picture font's metrics there.
struct PictureArea {
  platform::Point Origin;
  int Width = 1;
  int Height = 1;
  int32_t TextHeight = 0;
  int32_t LabelWidth = 0;
};

}  // namespace

int32_t PrintWaveforms(AppState& state, platform::PrintTarget& target, const PrintContext& context, int32_t automatic,
                       platform::Canvas* preview, int32_t page) {
  // Without valid display data nothing is opened or changed and 0 pages is returned.
  if (state.display.DispValid == 0) return 0;
  LiveConfig& c = state.config;
  PrintState& print = state.print;
  WaveViewState& v = state.wave;
  const DisplayDescriptor& d = state.display;
  // Pixel sizes depend on the target's horizontal resolution, so they are recomputed before any
  // measuring or layout uses them.
  RecomputePrintPixels(c, target.PixelsPerInchX(), print);

  const bool printing = preview == nullptr;
  if (printing) {
    // A refused job returns -1 before the run log, cover page or view are touched.
    if (!target.BeginDocument(JobTitle(state))) return -1;
    if (context.RunLog) {
      context.RunLog(std::string(automatic != 0 ? "\r\n 自动" : "\r\n 手动") + "打印波形于:" + context.DateTime);
    }
  }
  const PageFrame frame = MakePageFrame(c, print, target, context.DateTime);
  JobPages pages(target);
  if (printing) {
    PrintCoverPage(c, print, pages, frame);
    // The report is part of this job: a second job begun inside this one
    // is what a printer refuses.
    if (context.SelectFault && state.history.TriggerType == 2) {
      DrawTextPages(pages, frame, print.PageFooter, c.IDIncludePageNo, print.LineSpacePixels,
                    TriggerAlgorithmReport(c, state.layout, state.history), "录波启动算法信息", nullptr);
    }
  }

  const int32_t W = v.DisplayWidth;
  // What the screen's labels keep clear of: each page's paint writes its
  // own, and the screen's labels may be placed again before its next paint.
  const int32_t screenScaleRight = v.DrawnScaleRight;
  const platform::Rect screenFirstTickBox = v.DrawnFirstTickBox;
  int32_t start = v.XPosition;
  // A range reaching past the data is pulled back to end at the last point. Example: DispPoints
  // 1000, W 400, XPosition 800 gives start 600. With DispPoints 300 the start becomes 0. The
  // 64-bit sum cannot overflow.
  if (int64_t{start} + W > d.DispPoints) start = std::max(SaturateToInt32(int64_t{d.DispPoints} - W), 0);

  const int L = frame.Margins[0], R = frame.Margins[1], T = frame.Margins[2], B = frame.Margins[3];
  const int PW = frame.PageWidth, PH = frame.PageHeight;
  const std::string& comment = state.history.Comment;
  // Text is measured on the canvas that will be drawn on: the job's page canvas when printing, the
  // preview canvas otherwise.
  platform::Canvas& measure = printing ? pages.Canvas() : *preview;
  measure.SetFont(frame.PrinterFont);
  const int hH = measure.TextHeight(frame.Header);
  const int hF = measure.TextHeight(PrintFooterText(print.PageFooter, c.IDIncludePageNo, 1, 1));
  const int hC = measure.TextHeight(comment);
  PictureArea area;
  area.Origin = {L, SaturateToInt32(int64_t{T} + hH + hC)};
  area.Width = SaturateToInt32(std::max<int64_t>(int64_t{PW} - L - R, 1));
  // The picture gets what is left after header, footer, comment and the top and bottom margins,
  // and never less than 1. Example: PH 3000, hH 60, hF 50, hC 60, T 100, B 100 gives 2630.
  area.Height = SaturateToInt32(std::max<int64_t>(int64_t{PH} - hH - hF - hC - T - B, 1));
  {
    platform::OffsetCanvas picture(measure, area.Origin, area.Width, area.Height);
    picture.SetFont(PictureFont(c));
    // Metrics are taken through the same offset canvas and picture font that each page paints
    // with, so label sizes match the drawn pages.
    area.TextHeight = picture.TextHeight("1");
    area.LabelWidth = WidestLabel(ScaleLabelTexts(c, state.startup.PresentationMode),
                                  [&](const std::string& t) { return picture.TextWidth(t); });
  }

  const bool fixed = c.IDFixedScale != 0;
  WavePageLayout layout;
  if (fixed) {
    // When scale labels are drawn outside the plot, their widest text is kept free on the left;
    // otherwise 4 pixels are.
    const int32_t allowance = context.ScaleOut ? area.LabelWidth : 4;
    const int32_t printable = FixedScalePrintableWidth(PW, L, R, allowance);
    print.PagePoints = FixedScalePagePoints(printable, print.PerSampTimePoints, print.PerPointCMPixels);
    // PagePoints counts base-rate samples. The layout needs display points, so it is multiplied by
    // MaxMultiFreq, with values below 1 taken as 1. Example: 500 samples at rate 4 give 2000.
    const int32_t displayPagePoints =
        SaturateToInt32(int64_t{print.PagePoints} * std::max(state.layout.MaxMultiFreq, 1));
    layout = WavePageLayout::FixedScale(start, W, displayPagePoints, d.DispPoints);
  } else {
    // The clamp is written back into the configuration, so a WavePage below 1 stays 1 after this
    // call.
    c.WavePage = std::clamp(c.WavePage, 1, kMostWavePages);
    layout = WavePageLayout::PageCount(start, W, c.WavePage, c.PrintScaleNum);
  }
  const int32_t count = layout.Count();

  WaveformPaintInput input = ScreenWaveformInput(state);
  input.ToPicture = 1;
  input.LineWidth = print.LineWidth;
  input.FixedScale = fixed ? 1 : 0;
  input.WhiteBG = 1;
  input.ScaleCount = c.PrintScaleNum;
  input.Colour = c.IDWaveColor;
  input.TextHeight = area.TextHeight;
  input.LabelWidth = area.LabelWidth;
  input.PerPointCMPixels = print.PerPointCMPixels;
  input.PerSampTimePoints = print.PerSampTimePoints;
  // The callback holds a pointer to input rather than a copy, so it sees the OverlapPoints that
  // drawPage sets for each page.
  const WaveformPaintInput* self = &input;
  input.PaintOscilloscope = [&state, self](platform::Canvas& canvas) {
    const OscilloscopeRun run{state.RunState == kRunOscilloscope, state.acq.OscilPaused != 0};
    PaintOscilloscope(canvas, *self, state.oscilTool, state.wave, run);
  };

  const bool marks = PageMarksWanted(c.IDGraphInst, d.DataSourceMode, context.ViewTrace, state.oscilTool.MeasTime);
  PageMarkPlot plot;
  plot.PictureWidth = area.Width;
  plot.PictureHeight = area.Height;
  // These offsets mirror the picture's label space: label width and text height with ScaleOut,
  // else 4 and 2 pixels.
  plot.Left = context.ScaleOut ? area.LabelWidth : 4;
  plot.Top = context.ScaleOut ? area.TextHeight : 2;
  plot.FixedScale = fixed;
  plot.ImageHeight = context.ImageHeight;
  const auto& white = c.ColorPalette[kPaletteRowWhite];
  // In fixed scale the marks keep the view's Y positions; otherwise their labels sit at the tops
  // the window reported.
  std::array<PageMark, 2> pageMarks{
      PageMark{v.Mark1X, fixed ? v.Mark1Y : context.MarkLabelTops[0], context.MarkCaptions[0],
               platform::Color::FromStored(white[kSlotYellowMark])},
      PageMark{v.Mark2X, fixed ? v.Mark2Y : context.MarkLabelTops[1], context.MarkCaptions[1],
               platform::Color::FromStored(white[kSlotRedMark])}};

  // Draws header, comment and numbered footer, then moves the view onto page i's range and paints
  // it. Because this writes into the view state, the restore after the pages is needed.
  auto drawPage = [&](platform::Canvas& canvas, int32_t i) {
    canvas.SetFont(frame.PrinterFont);
    DrawCentred(canvas, frame, T, frame.Header);
    DrawCentred(canvas, frame, T + hH, comment);
    DrawCentred(canvas, frame, PH - hF - B, PrintFooterText(print.PageFooter, c.IDIncludePageNo, i + 1, count));
    const WavePageRange range = layout.Page(i);
    v.XPosition = range.First;
    v.DisplayWidth = range.Width;
    input.OverlapPoints = range.Overlap;
    platform::OffsetCanvas picture(canvas, area.Origin, area.Width, area.Height);
    picture.SetFont(PictureFont(c));
    PaintWaveform(picture, input, v);
    if (!marks) return;
    // The renderer may have moved a page that reached past the data back;
    // the marks follow the page as drawn.
    plot.Width = fixed ? FixedScaleWidth(v.DisplayWidth, print.PerPointCMPixels, print.PerSampTimePoints,
                                         state.layout.MaxMultiFreq)
                       : area.Width - plot.Left - 1;
    // The marks avoid the scale text and first tick box just recorded by this page's paint, not
    // the screen's.
    plot.ScaleTextRight = v.DrawnScaleRight;
    plot.FirstTickBox = v.DrawnFirstTickBox;
    DrawPageMarks(picture, plot, start, v.XPosition, v.DisplayWidth, pageMarks, c.IDWaveColor != 0, context.BGTrans);
  };

  if (printing) {
    for (int32_t i = 0; i < count; ++i) {
      // Each page gets a fresh page from the job, and progress is reported once that page is
      // drawn.
      drawPage(pages.StartPage(), i);
      if (context.Progress) context.Progress(i + 1, count);
    }
    target.EndDocument();
    v.RepaintRequested = 1;
  } else if (page >= 0 && page < count) {
    drawPage(*preview, page);
  }
  // The corrected start, the width and the screen's label boxes saved before painting are put
  // back.
  v.XPosition = start;
  v.DisplayWidth = W;
  v.DrawnScaleRight = screenScaleRight;
  v.DrawnFirstTickBox = screenFirstTickBox;
  return count;
}

int32_t PrintTextPages(AppState& state, platform::PrintTarget& target, const PrintContext& context,
                       const std::vector<std::string>& lines, const std::string& title) {
  LiveConfig& c = state.config;
  PrintState& print = state.print;
  RecomputePrintPixels(c, target.PixelsPerInchX(), print);
  if (!target.BeginDocument(JobTitle(state))) return -1;
  const PageFrame frame = MakePageFrame(c, print, target, context.DateTime);
  JobPages pages(target);
  PrintCoverPage(c, print, pages, frame);
  // Holds the last done count DrawTextPages reported, and stays 0 if it reports none.
  int32_t printed = 0;
  DrawTextPages(pages, frame, print.PageFooter, c.IDIncludePageNo, print.LineSpacePixels, lines, title,
                [&](int32_t done, int32_t total) {
                  printed = done;
                  if (context.Progress) context.Progress(done, total);
                });
  target.EndDocument();
  return printed;
}

// Splits only at CR LF pairs; a lone CR or LF stays inside a line. The remainder is always pushed,
// so "" gives one empty line and "a\r\nb\r\n" gives "a", "b", "".
std::vector<std::string> SplitCrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (true) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      return lines;
    }
    lines.push_back(text.substr(at, end - at));
    // The search resumes past both characters of the break.
    at = end + 2;
  }
}

}  // namespace quelvar
