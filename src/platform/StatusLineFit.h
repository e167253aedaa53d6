#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quelvar::platform {

// What a one-line status panel shows of a message in `width` pixels, the
// panel's text metrics given by `widthOf`. A message says first what
// happened and last why, with the files it names between, so it gives way in
// that order: line breaks become blanks; each path too long for the line
// keeps its first folder and its file name ("/home/…/F001.DAT"), then its
// file name alone ("…/F001.DAT"), the longest path first (of paths as long,
// the later), and every path but the first (the reason's), or one whose
// file the words before it name already, may go to "…" alone; and when it
// still
// does not fit, its middle gives way to "…", its start and end kept. A text
// that fits is shown as it is. The whole text is the panel's tooltip.
std::string FitStatusLine(std::string_view text, int width, const std::function<int(std::string_view)>& widthOf);

}  // namespace quelvar::platform
