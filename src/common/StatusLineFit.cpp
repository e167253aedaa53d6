#include "common/StatusLineFit.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace quelvar {

namespace {

constexpr std::string_view kEllipsis = "…";
// Of the room left when the middle gives way, the share of the start: what
// happened is worth a little more than the reason's last words.
constexpr int kHeadSharePercent = 55;
constexpr int kFirstClausePercent = 75;

// A path runs from a '/' over ASCII characters that are not blanks or the
// punctuation the program's texts put around a path. Characters beyond ASCII
// end it: the program's own words follow a path without a blank.
bool InPath(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u <= 0x20 || u >= 0x7F) return false;
  return std::string_view("()[]<>,;:!?'\"").find(c) == std::string_view::npos;
}

struct PathSpan {
  size_t begin = 0;
  size_t end = 0;
};

std::vector<PathSpan> FindPaths(const std::string& text) {
  std::vector<PathSpan> paths;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '/' || (i > 0 && InPath(text[i - 1]))) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && InPath(text[end])) ++end;
    paths.push_back({i, end});
    i = end;
  }
  return paths;
}

// The forms of a path, longest first: itself, "/first/…/last" when it has
// folders between, and "…/last"; each shorter than the one before. A path
// after the text's first (the reason's, as a rule) may give way to "…"
// alone: the first names the file the message is about.
std::vector<std::string> PathForms(std::string_view path, bool first) {
  std::vector<std::string> forms{std::string(path)};
  // A folder's path ending in '/' keeps that folder as its last part.
  const size_t lastSlash =
      path.size() > 1 && path.back() == '/' ? path.find_last_of('/', path.size() - 2) : path.find_last_of('/');
  const std::string last(path.substr(lastSlash));  // with its '/'
  const size_t secondSlash = path.find('/', 1);
  if (secondSlash != std::string_view::npos && secondSlash < lastSlash) {
    std::string form = std::string(path.substr(0, secondSlash)) + "/" + std::string(kEllipsis) + last;
    if (form.size() < forms.back().size()) forms.push_back(std::move(form));
  }
  std::string form = std::string(kEllipsis) + last;
  if (form.size() < forms.back().size()) forms.push_back(std::move(form));
  if (!first) forms.emplace_back(kEllipsis);
  return forms;
}

size_t NextCharacter(std::string_view text, size_t i) {
  ++i;
  while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  return i;
}

size_t PreviousCharacter(std::string_view text, size_t i) {
  --i;
  while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
  return i;
}

std::string WithoutMiddle(const std::string& text, int width, const std::function<int(std::string_view)>& widthOf) {
  const int room = std::max(width - widthOf(kEllipsis), 0);
  int headRoom = room * kHeadSharePercent / 100;
  // The message's first clause ("...保存失败!") is what happened: kept whole
  // when it takes no more than kFirstClausePercent of the room.
  size_t clauseEnd = std::string::npos;
  for (const std::string_view end : {"!", "！", "，", "。", "；"}) {
    const size_t at = text.find(end);
    if (at != std::string::npos) clauseEnd = std::min(clauseEnd, at + end.size());
  }
  if (clauseEnd != std::string::npos) {
    const int clause = widthOf(std::string_view(text).substr(0, clauseEnd));
    if (clause <= room * kFirstClausePercent / 100) headRoom = std::max(headRoom, clause);
  }
  size_t head = 0;
  while (head < text.size()) {
    const size_t next = NextCharacter(text, head);
    if (widthOf(std::string_view(text).substr(0, next)) > headRoom) break;
    head = next;
  }
  const int tailRoom = room - widthOf(std::string_view(text).substr(0, head));
  size_t tail = text.size();
  while (tail > head) {
    const size_t previous = PreviousCharacter(text, tail);
    if (widthOf(std::string_view(text).substr(previous)) > tailRoom) break;
    tail = previous;
  }
  return text.substr(0, head) + std::string(kEllipsis) + text.substr(tail);
}

}  // namespace

std::string FitStatusLine(std::string_view text, int width, const std::function<int(std::string_view)>& widthOf) {
  std::string line;
  line.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      // A line end of any form is one blank, none at either end.
      while (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n')) ++i;
      if (!line.empty() && i + 1 < text.size()) line += ' ';
    } else {
      line += c;
    }
  }
  if (widthOf(line) <= width) return line;

  // The text around the paths, and each path with its forms.
  struct Path {
    std::vector<std::string> forms;
    size_t form = 0;
  };
  std::vector<std::string> between;
  std::vector<Path> paths;
  size_t at = 0;
  for (const PathSpan& p : FindPaths(line)) {
    between.push_back(line.substr(at, p.begin - at));
    paths.push_back({PathForms(std::string_view(line).substr(p.begin, p.end - p.begin), paths.empty())});
    at = p.end;
  }
  between.push_back(line.substr(at));
  for (;;) {
    Path* longest = nullptr;
    for (Path& p : paths) {
      // Of paths as long, the later one first.
      if (p.form + 1 < p.forms.size() &&
          (longest == nullptr || p.forms[p.form].size() >= longest->forms[longest->form].size())) {
        longest = &p;
      }
    }
    if (longest == nullptr) break;
    ++longest->form;
    line = between[0];
    for (size_t i = 0; i < paths.size(); ++i) line += paths[i].forms[paths[i].form] + between[i + 1];
    if (widthOf(line) <= width) return line;
  }
  return WithoutMiddle(line, width, widthOf);
}

}  // namespace quelvar
