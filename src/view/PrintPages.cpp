/*
 * Turns the print settings into printer pixels stored in PrintState, and splits a waveform's point
 * range into pages. WavePageLayout has two modes: a given page count, or fixed-scale pages of a
 * set width. Page returns each page's range. It also builds header and footer texts and the page
 * frame. JobPages tracks whether the target's current page is still unused, so a page break
 * followed by a start yields one new page, not two.
 */
#include "view/PrintPages.h"

#include <algorithm>

#include "common/NumberFormat.h"
#include "view/PrintLayout.h"

namespace quelvar {

void RecomputePrintPixels(const LiveConfig& config, int pixelsPerInchX, PrintState& print) {
  const double perCm = PixelsPerCentimetre(pixelsPerInchX);
  // Margins are ordered left, right, top, bottom; DrawCentred reads index 0 as left and 1 as
  // right.
  print.PageMarginPixels = {
      CentimetresToPixels(config.PageSpaceLeftCM, perCm), CentimetresToPixels(config.PageSpaceRightCM, perCm),
      CentimetresToPixels(config.PageSpaceUpCM, perCm), CentimetresToPixels(config.PageSpaceBottomCM, perCm)};
  print.LineSpacePixels = CentimetresToPixels(config.LineSpaceCM, perCm);
  // Below one pixel the fixed scale would divide by zero.
  print.PerPointCMPixels = std::max(CentimetresToPixels(config.PerPointCM, perCm), 1);
  print.PerSampTimePoints = PerSampTimePointsFor(config.PerSampTime, config.ChannelRate);
}

WavePageLayout WavePageLayout::PageCount(int32_t start, int32_t width, int32_t pages, int32_t leastPoints) {
  WavePageLayout layout;
  layout.start_ = start;
  layout.width_ = std::max(width, 1);
  layout.count_ = std::max(pages, 1);
  if (layout.count_ > 1) {
    // Width is divided so that count pages, each stepping nine tenths of a page, cover it.
    // Example: width 1000 with 3 pages gives 10000 / 28 + 1 = 358; the pages start at 0, 322 and
    // 644, and the last ends at 1002. The result is never below leastPoints.
    const int64_t points = int64_t{layout.width_} * 10 / (int64_t{layout.count_} * 9 + 1) + 1;
    layout.pagePoints_ = SaturateToInt32(std::max<int64_t>(points, std::max(leastPoints, 1)));
  } else {
    // One page spans the whole width.
    layout.pagePoints_ = layout.width_;
  }
  return layout;
}

WavePageLayout WavePageLayout::FixedScale(int32_t start, int32_t width, int32_t pagePoints, int32_t dispPoints) {
  WavePageLayout layout;
  layout.fixed_ = true;
  layout.start_ = start;
  layout.width_ = std::max(width, 0);
  layout.pagePoints_ = std::max(pagePoints, 1);
  // A page of one point has no nine tenths to step by; it steps by one so
  // the pages move on.
  layout.step_ = std::max(layout.pagePoints_ * 9 / 10, 1);
  layout.dispPoints_ = dispPoints;
  int64_t count = FixedScalePageCount(layout.width_, layout.pagePoints_);
  // The count is also capped by how many steps fit between start and dispPoints. Example: start
  // 100, dispPoints 500, step 90 gives (400 + 89) / 90 = 5.
  const int64_t left = int64_t{dispPoints} - start;
  if (left > 0) count = std::min(count, (left + layout.step_ - 1) / layout.step_);
  layout.count_ = static_cast<int32_t>(std::max<int64_t>(count, 1));
  return layout;
}

WavePageRange WavePageLayout::Page(int32_t index) const {
  WavePageRange page;
  const bool last = index >= count_ - 1;
  if (!fixed_) {
    if (count_ == 1) return {start_, width_, 0};
    // A page starts at pagePoints * index * 9 / 10, rounded once, not at index whole steps.
    // Example: 358 points gives starts 322 and 644.
    page.First = SaturateToInt32(start_ + int64_t{pagePoints_} * index * 9 / 10);
    page.Width = pagePoints_;
    // The overlap is the part of this page the next one repeats, for example 358 - 322 = 36; the
    // last page has none.
    page.Overlap = last ? 0 : pagePoints_ - pagePoints_ * 9 / 10;
    return page;
  }
  const int64_t first = start_ + int64_t{step_} * index;
  int64_t points = pagePoints_;
  // A fixed-scale page is trimmed where the displayed points end, but keeps at least one point.
  if (first + points > dispPoints_) points = dispPoints_ - first;
  page.First = SaturateToInt32(first);
  page.Width = SaturateToInt32(std::max<int64_t>(points, 1));
  page.Overlap = last ? 0 : pagePoints_ - pagePoints_ * 9 / 10;
  return page;
}

// With the date option off, the header is returned unchanged; otherwise the fixed label and the
// time text follow after two spaces.
std::string PrintHeaderText(const std::string& pageHeader, int32_t includeDate, const std::string& dateTime) {
  if (includeDate == 0) return pageHeader;
  return pageHeader + "  打印日期 " + dateTime;
}

// The page number appears as page/pages inside fixed text after the footer.
std::string PrintFooterText(const std::string& pageFooter, int32_t includePageNo, int32_t page, int32_t pages) {
  if (includePageNo == 0) return pageFooter;
  return pageFooter + "《第 " + std::to_string(page) + "/" + std::to_string(pages) + " 页》";
}

PageFrame MakePageFrame(const LiveConfig& config, const PrintState& print, const platform::PrintTarget& target,
                        const std::string& dateTime) {
  PageFrame frame;
  frame.PageWidth = target.PageWidth();
  frame.PageHeight = target.PageHeight();
  frame.Margins = print.PageMarginPixels;
  // Printer text is always drawn in black.
  frame.PrinterFont = {config.PrinterFontName, config.PrinterFontSize, config.PrinterFontStyle, platform::kBlack};
  frame.Header = PrintHeaderText(print.PageHeader, config.IDIncludeDate, dateTime);
  return frame;
}

void DrawCentred(platform::Canvas& canvas, const PageFrame& frame, int y, const std::string& text) {
  const int64_t left = frame.Margins[0];
  // Free space between the margins, in 64 bits. Text wider than the space makes it negative and
  // shifts the text left of the left margin.
  const int64_t free = int64_t{frame.PageWidth} - canvas.TextWidth(text) - left - frame.Margins[1];
  canvas.TextOut(SaturateToInt32(left + free / 2), y, text);
}

platform::Canvas& JobPages::StartPage() {
  // A page left blank, as BreakPage leaves it, is used as it is instead of starting another.
  if (!blank_) target_.NewPage();
  blank_ = false;
  return target_.PageCanvas();
}

void JobPages::BreakPage() {
  // The next StartPage then draws on this new page without ejecting it empty.
  target_.NewPage();
  blank_ = true;
}

}  // namespace quelvar
