/*
 * Prints the cover page from a GBK text file ahead of a print job. The file is cut into printed
 * lines of at most 127 bytes without splitting a two-byte character, and each line is converted to
 * UTF-8. The lines are drawn down the page, and a new page with header and footer starts after
 * every perPage lines. PrintCoverPage returns whether it printed. A set CoverProgramRan flag
 * stands in for one cover print: the flag is cleared and nothing is printed.
 */
#include "view/CoverPage.h"

#include <string>

#include "common/NumberFormat.h"
#include "platform/GbkText.h"
#include "platform/ReadOnlyFile.h"
#include "view/TextPages.h"

namespace quelvar {

namespace {

constexpr size_t kPieceLimit = 127;

bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// The file's text as a text-mode read gives it: CR LF becomes LF.
std::string TextModeBytes(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    // A lone CR, or a CR as the last byte, is kept as text.
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text += bytes[i];
  }
  return text;
}

}  // namespace

std::vector<std::string> CoverPageLines(std::string_view gbkBytes) {
  const std::string text = TextModeBytes(gbkBytes);
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    // Walk whole characters up to the limit or through the line feed.
    size_t end = at;
    bool lineFeed = false;
    while (end < text.size() && end - at < kPieceLimit) {
      const unsigned char c = static_cast<unsigned char>(text[end]);
      if (c == '\n') {
        lineFeed = true;
        break;
      }
      // A lead byte in the final position counts as one byte, so the walk never runs past the
      // text.
      const size_t width = IsLeadByte(c) && end + 1 < text.size() ? 2 : 1;
      // With 126 bytes taken and a lead byte next, 126 + 2 > 127, so that character starts the
      // next printed line instead of being split.
      if (end + width - at > kPieceLimit) break;
      end += width;
    }
    lines.push_back(platform::GbkToUtf8(std::string_view(text).substr(at, end - at)));
    // A line of exactly the limit is one printed line, not one and an empty one.
    if (!lineFeed && end < text.size() && text[end] == '\n') lineFeed = true;
    at = lineFeed ? end + 1 : end;
  }
  return lines;
}

bool PrintCoverPage(const LiveConfig& config, PrintState& print, JobPages& pages, const PageFrame& frame) {
  if (config.IDAutoCover == 0) return false;
  // The flag is reset here, so the next job prints the cover again.
  if (print.CoverProgramRan != 0) {
    print.CoverProgramRan = 0;
    return false;
  }
  if (print.CoverPageTextFile.empty()) return false;
  // Read without waiting: a FIFO chosen as the cover would stop the print.
  platform::ReadOnlyFile file;
  if (!file.Open(print.CoverPageTextFile)) return false;
  std::string bytes(static_cast<size_t>(file.Size()), '\0');
  if (!file.ReadAt(0, bytes.data(), bytes.size())) return false;
  const std::vector<std::string> lines = CoverPageLines(bytes);

  platform::Canvas& first = pages.Canvas();
  first.SetFont(frame.PrinterFont);
  // "lg" measures ascender to descender, and LineSpacePixels is added as the gap between lines.
  const int lineHeight = first.TextHeight("lg") + print.LineSpacePixels;
  const int top = frame.Margins[2];
  const int bottom = frame.Margins[3];
  const int32_t perPage = LayoutTextPages(frame.PageHeight, top, bottom, lineHeight, 0).LinesPerPage;
  const std::string& footer = print.PageFooter;
  auto startPage = [&]() -> platform::Canvas& {
    platform::Canvas& canvas = pages.StartPage();
    canvas.SetFont(frame.PrinterFont);
    DrawCentred(canvas, frame, top, frame.Header);
    DrawCentred(canvas, frame, frame.PageHeight - canvas.TextHeight(footer) - bottom, footer);
    return canvas;
  };
  platform::Canvas* canvas = &startPage();
  int32_t line = 0;
  for (const std::string& text : lines) {
    ++line;
    // The line count is raised before drawing, so the first line sits one line height below the
    // header drawn at `top`. The product is computed in 64 bits and then saturated.
    canvas->TextOut(frame.Margins[0], SaturateToInt32(top + int64_t{line} * lineHeight), text);
    if (line >= perPage) {
      pages.BreakPage();
      canvas = &startPage();
      line = 0;
    }
  }
  // Ends the last cover page, so the job's own pages start on a fresh one.
  pages.BreakPage();
  return true;
}

}  // namespace quelvar
