#include "platform/StatusLineFit.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace quelvar::platform {

namespace {

constexpr std::string_view kEllipsis = "…";
// Of the room left when the middle gives way, the share of the start: what
// happened is worth a little more than the reason's last words.
constexpr int kHeadSharePercent = 55;
constexpr int kFirstClausePercent = 75;
// Before a file's name kept whole, the end (the reason that names the file)
// is worth more than the start.
constexpr int kBeforeNameHeadPercent = 45;
// A cut in the middle moves to the nearest clause or list boundary when that
// loses no more than this share of the side's room: a word is not cut in two
// ("启…动") where a boundary lies near.
constexpr int kSnapPercent = 40;

bool IsAsciiPathCharacter(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u <= 0x20 || u >= 0x7F) return false;
  return std::string_view("()[]<>,;:!?'\"").find(c) == std::string_view::npos;
}

// The punctuation the program's texts put around a path, and the clause and
// list marks a cut in the middle may end at.
constexpr std::string_view kWidePunctuation[] = {"，", "。", "；", "：", "！", "？", "（", "）",
                                                 "、", "“",  "”",  "《", "》", "【", "】"};

// The length in bytes of the wide punctuation mark at `i`, or 0.
size_t WidePunctuationAt(std::string_view text, size_t i) {
  for (const std::string_view mark : kWidePunctuation) {
    if (text.substr(i).starts_with(mark)) return mark.size();
  }
  return 0;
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

// A path's characters: any but blanks and punctuation, whatever the script,
// so a folder named in Chinese is part of its path.
bool InPathAt(std::string_view text, size_t i) {
  const auto u = static_cast<unsigned char>(text[i]);
  if (u < 0x80) return IsAsciiPathCharacter(text[i]);
  return WidePunctuationAt(text, i) == 0;
}

// A path: from a '/' to its last '/' the folders, which may give way; after
// it the name, which stays (a folder's path ending in '/' keeps its last
// folder as its name). The program's words may follow a path without a
// blank ("目录/a/记录中不能建立文件"): they are kept with the name.
struct PathSpan {
  size_t begin = 0;        // the first '/'
  size_t nameAt = 0;       // the last '/', which stays with the name
  size_t end = 0;          // past the name and the words run into it
  bool plainName = false;  // the name is ASCII path characters alone
};

std::vector<PathSpan> FindPaths(std::string_view text) {
  std::vector<PathSpan> paths;
  size_t i = 0;
  while (i < text.size()) {
    // A '/' after a letter or digit ("KB/s") starts no path.
    if (text[i] != '/' ||
        (i > 0 && static_cast<unsigned char>(text[i - 1]) < 0x80 && IsAsciiPathCharacter(text[i - 1]))) {
      i = NextCharacter(text, i);
      continue;
    }
    size_t end = i;
    std::vector<size_t> slashes;
    while (end < text.size() && InPathAt(text, end)) {
      if (text[end] == '/') slashes.push_back(end);
      end = NextCharacter(text, end);
    }
    // The last '/' that has a name after it; a trailing one belongs to the name.
    // A '/' followed by the program's words ("/a/b/所在的磁盘") ends a
    // folder's path like a trailing one: the folder is the name.
    size_t nameAt = slashes.back();
    const bool wordsAfter = nameAt + 1 < end && static_cast<unsigned char>(text[nameAt + 1]) >= 0x80;
    if ((nameAt + 1 == end || wordsAfter) && slashes.size() > 1) nameAt = slashes[slashes.size() - 2];
    if (nameAt > i) {
      bool plain = true;
      for (size_t k = nameAt; k < end; ++k) plain = plain && IsAsciiPathCharacter(text[k]);
      paths.push_back({i, nameAt, end, plain});
    }
    i = end;
  }
  return paths;
}

// One path as it is shown: its folders kept before `head` and from `tail`
// (byte offsets into them), "…" between once any has gone.
struct ShownPath {
  std::string folders;  // from the first '/' to before the last
  std::string name;     // the last '/', the name and the words run into it
  bool mayVanish = false;
  bool cut = false;
  size_t head = 0;
  size_t tail = 0;
  bool vanished = false;

  std::string Text() const {
    if (vanished) return std::string(kEllipsis);
    if (!cut) return folders + name;
    return folders.substr(0, head) + std::string(kEllipsis) + folders.substr(tail) + name;
  }
  bool FoldersGone() const { return cut && head == 0 && tail == folders.size(); }
  bool CanGiveWay() const { return !FoldersGone() || (mayVanish && !vanished); }
  // The folders still shown.
  std::string KeptFolders() const { return cut ? folders.substr(0, head) + folders.substr(tail) : folders; }
  // How much of `name` is the file's or folder's own name, never cut: up to
  // its next '/' (a folder's), else its ASCII path characters (a file's;
  // the program's words that may follow are not).
  size_t OwnNameLength() const {
    const size_t slash = name.find('/', 1);
    if (slash != std::string::npos) return slash + 1;
    size_t n = 1;
    while (n < name.size() && IsAsciiPathCharacter(name[n])) ++n;
    return n;
  }
};

// Gives one more character of the path's folders way, from their middle
// out, the wider side first; then, for a path that may, the whole path.
void GiveWay(ShownPath& p, const std::function<int(std::string_view)>& widthOf) {
  if (!p.cut) {
    // The cut starts at the folders' middle by width.
    const int half = widthOf(p.folders) / 2;
    size_t at = 0;
    while (at < p.folders.size()) {
      const size_t next = NextCharacter(p.folders, at);
      if (widthOf(std::string_view(p.folders).substr(0, next)) > half) break;
      at = next;
    }
    p.head = p.tail = at;
    p.cut = true;
  }
  if (p.FoldersGone()) {
    p.vanished = true;
    return;
  }
  const int headWidth = widthOf(std::string_view(p.folders).substr(0, p.head));
  const int tailWidth = widthOf(std::string_view(p.folders).substr(p.tail));
  if (p.tail == p.folders.size() || (p.head > 0 && headWidth > tailWidth)) {
    p.head = PreviousCharacter(p.folders, p.head);
  } else {
    p.tail = NextCharacter(p.folders, p.tail);
  }
}

bool IsBoundaryBefore(std::string_view text, size_t i) {
  if (i == 0 || i >= text.size()) return true;
  const size_t previous = PreviousCharacter(text, i);
  const char c = text[previous];
  if (c == ' ' || std::string_view(",;:!?)(").find(c) != std::string_view::npos) return true;
  return WidePunctuationAt(text, previous) != 0;
}

std::string WithoutMiddle(const std::string& text, int width, const std::function<int(std::string_view)>& widthOf,
                          size_t keptAt = std::string::npos, size_t keptLength = 0);

std::string WithoutMiddleOnce(const std::string& text, int width, const std::function<int(std::string_view)>& widthOf,
                              size_t& head, size_t& tail, int headSharePercent = kHeadSharePercent) {
  const int room = std::max(width - widthOf(kEllipsis), 0);
  int headRoom = room * headSharePercent / 100;
  // The message's first clause ("...保存失败!") is what happened: kept whole
  // when it takes no more than kFirstClausePercent of the room.
  size_t clauseEnd = std::string::npos;
  for (const std::string_view end : {"!", "！", "，", "。", "；"}) {
    const size_t at = text.find(end);
    if (at != std::string::npos) clauseEnd = std::min(clauseEnd, at + end.size());
  }
  if (clauseEnd != std::string::npos) {
    const int clause = widthOf(std::string_view(text).substr(0, clauseEnd));
    // A reason in brackets after it: its end (the system's words and the
    // file) is worth more than its first words, so the start ends there.
    const bool reasonFollows =
        text.find('(', clauseEnd) != std::string::npos || text.find("（", clauseEnd) != std::string::npos;
    if (clause <= room * kFirstClausePercent / 100) headRoom = reasonFollows ? clause : std::max(headRoom, clause);
  }
  head = 0;
  while (head < text.size()) {
    const size_t next = NextCharacter(text, head);
    if (widthOf(std::string_view(text).substr(0, next)) > headRoom) break;
    head = next;
  }
  // Back to a boundary near enough.
  for (size_t at = head; at > 0; at = PreviousCharacter(text, at)) {
    if (widthOf(std::string_view(text).substr(at, head - at)) > headRoom * kSnapPercent / 100) break;
    if (IsBoundaryBefore(text, at)) {
      head = at;
      break;
    }
  }
  const int tailRoom = room - widthOf(std::string_view(text).substr(0, head));
  tail = text.size();
  while (tail > head) {
    const size_t previous = PreviousCharacter(text, tail);
    if (widthOf(std::string_view(text).substr(previous)) > tailRoom) break;
    tail = previous;
  }
  for (size_t at = tail; at < text.size(); at = NextCharacter(text, at)) {
    if (widthOf(std::string_view(text).substr(tail, at - tail)) > tailRoom * kSnapPercent / 100) break;
    if (IsBoundaryBefore(text, at)) {
      tail = at;
      break;
    }
  }
  return text.substr(0, head) + std::string(kEllipsis) + text.substr(tail);
}

// The middle given way; a kept span (the message's file name) that falls in
// it stays, between two cuts.
std::string WithoutMiddle(const std::string& text, int width, const std::function<int(std::string_view)>& widthOf,
                          size_t keptAt, size_t keptLength) {
  size_t head = 0;
  size_t tail = 0;
  std::string line = WithoutMiddleOnce(text, width, widthOf, head, tail);
  if (keptAt == std::string::npos || keptAt + keptLength <= head || keptAt >= tail) return line;
  const std::string kept = text.substr(keptAt, keptLength);
  const int keptWidth = widthOf(kept) + widthOf(kEllipsis);
  if (keptWidth * 2 > width) return line;
  // The text before the name and after it give way each in its middle, in
  // the room the name leaves.
  const std::string before = text.substr(0, keptAt);
  const std::string after = text.substr(keptAt + keptLength);
  const int rest = width - widthOf(kept);
  const int beforeWidth = widthOf(before);
  const int afterWidth = widthOf(after);
  const int beforeRoom = std::min(beforeWidth, std::max(rest - std::min(afterWidth, rest / 2), 0));
  const int afterRoom = rest - beforeRoom;
  size_t h = 0;
  size_t t = 0;
  const std::string shownBefore = widthOf(before) <= beforeRoom
                                      ? before
                                      : WithoutMiddleOnce(before, beforeRoom, widthOf, h, t, kBeforeNameHeadPercent);
  const std::string shownAfter =
      widthOf(after) <= afterRoom ? after : WithoutMiddleOnce(after, afterRoom, widthOf, h, t);
  // What happened comes first: a name kept at its cost is not worth it.
  size_t clauseEnd = std::string::npos;
  for (const std::string_view end : {"!", "！", "，", "。", "；"}) {
    const size_t at = before.find(end);
    if (at != std::string::npos) clauseEnd = std::min(clauseEnd, at + end.size());
  }
  if (clauseEnd != std::string::npos && shownBefore.compare(0, clauseEnd, before, 0, clauseEnd) != 0) return line;
  return shownBefore + kept + shownAfter;
}

// A list of names ("甲、乙、丙、丁") with its middle items given way
// ("甲、…、丁"): the first and the last item stay, with the words around.
std::string WithoutListMiddles(const std::string& text) {
  constexpr std::string_view kListMark = "、";
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t first = text.find(kListMark, at);
    if (first == std::string::npos) break;
    // The list's last mark: the marks that follow with no clause mark or
    // blank between.
    size_t last = first;
    for (size_t i = first + kListMark.size(); i < text.size(); i = NextCharacter(text, i)) {
      if (text.substr(i).starts_with(kListMark)) {
        last = i;
      } else if (text[i] == ' ' || WidePunctuationAt(text, i) != 0 ||
                 std::string_view(",;:!?()").find(text[i]) != std::string_view::npos) {
        break;
      }
    }
    const size_t cutFrom = first + kListMark.size();
    if (last > first) {
      out += text.substr(at, cutFrom - at);
      out += kEllipsis;
      at = last;
    } else {
      out += text.substr(at, cutFrom - at);
      at = cutFrom;
    }
  }
  out += text.substr(at);
  return out;
}

// The line's clauses: split after each clause mark and before a double
// blank (the start's text and its warnings).
std::vector<std::string> Clauses(const std::string& text) {
  std::vector<std::string> clauses(1);
  for (size_t i = 0; i < text.size();) {
    if (std::string_view(text).substr(i).starts_with("  ") && !clauses.back().empty() && clauses.back().back() != ' ') {
      clauses.emplace_back();
    }
    bool markHere = false;
    for (const std::string_view mark : {"，", "；", "。"}) {
      if (std::string_view(text).substr(i).starts_with(mark) && !clauses.back().empty()) markHere = true;
    }
    if (markHere) clauses.emplace_back();
    const size_t next = NextCharacter(text, i);
    clauses.back() += text.substr(i, next - i);
    i = next;
  }
  return clauses;
}

// A clause after the first that names no file and opens no reason may give
// way: it says what follows from the rest ("，记录将无法保存") or what to do.
bool ClauseMayGo(const std::string& clause) {
  return clause.find('/') == std::string::npos && clause.find('(') == std::string::npos &&
         clause.find("（") == std::string::npos;
}

// True when the text before `path` holds its file's name: its name up to
// the end of its first extension ("F1.DAT" of "/a/F1.DAT.tmp-7-0").
bool NamedBefore(std::string_view text, const PathSpan& path) {
  std::string_view name = text.substr(path.nameAt + 1, path.end - path.nameAt - 1);
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const size_t extensionEnd = name.find('.', dot + 1);
  if (extensionEnd != std::string_view::npos) name = name.substr(0, extensionEnd);
  return text.substr(0, path.begin).find(name) != std::string_view::npos;
}

std::string JoinedClauses(const std::vector<std::string>& clauses, const std::vector<bool>& gone) {
  std::string line;
  for (size_t i = 0; i < clauses.size(); ++i) {
    if (!gone[i]) {
      line += clauses[i];
    } else if (i == 0 || !gone[i - 1]) {
      line += kEllipsis;
    }
  }
  return line;
}

// Clauses that may go give way, whole: the latest of those whose going
// alone makes the line fit, else the last, and again.
std::string WithoutClauses(const std::string& text, int width, const std::function<int(std::string_view)>& widthOf) {
  const std::vector<std::string> clauses = Clauses(text);
  std::vector<bool> gone(clauses.size(), false);
  std::string line = text;
  for (;;) {
    size_t chosen = 0;
    for (size_t i = clauses.size(); i-- > 1;) {
      if (gone[i] || !ClauseMayGo(clauses[i])) continue;
      if (chosen == 0) chosen = i;
      std::vector<bool> trial = gone;
      trial[i] = true;
      if (widthOf(JoinedClauses(clauses, trial)) <= width) {
        chosen = i;
        break;
      }
    }
    if (chosen == 0) return line;
    gone[chosen] = true;
    line = JoinedClauses(clauses, gone);
    if (widthOf(line) <= width) return line;
  }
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

  // The text around the paths, and each path as it is shown.
  std::vector<std::string> between;
  std::vector<ShownPath> paths;
  size_t at = 0;
  for (const PathSpan& p : FindPaths(line)) {
    between.push_back(line.substr(at, p.begin - at));
    ShownPath shown;
    shown.folders = line.substr(p.begin, p.nameAt - p.begin);
    shown.name = line.substr(p.nameAt, p.end - p.nameAt);
    // Every path but the first (the message's own file) may give way
    // whole, when its name holds none of the program's words; so may one
    // whose file the words before it already name ("波形文件F1.DAT保存失败!(…:
    // /a/F1.DAT.tmp-7-0)"): the reason then stays in view.
    shown.mayVanish = p.plainName && (!paths.empty() || NamedBefore(line, p));
    paths.push_back(std::move(shown));
    at = p.end;
  }
  between.push_back(line.substr(at));
  const auto joined = [&] {
    std::string joinedLine = between[0];
    for (size_t i = 0; i < paths.size(); ++i) joinedLine += paths[i].Text() + between[i + 1];
    return joinedLine;
  };
  for (;;) {
    // The path with the widest folders gives way first (of paths as wide,
    // the later); a path that may vanish does so last.
    ShownPath* widest = nullptr;
    int widestWidth = 0;
    for (ShownPath& p : paths) {
      if (!p.CanGiveWay()) continue;
      const int w = widthOf(p.KeptFolders());
      if (widest == nullptr || w >= widestWidth) {
        widest = &p;
        widestWidth = w;
      }
    }
    if (widest == nullptr) break;
    GiveWay(*widest, widthOf);
    line = joined();
    if (widthOf(line) <= width) return line;
  }
  // Then the middle items of a list of names, then the clauses that may go.
  line = WithoutListMiddles(line);
  if (widthOf(line) <= width) return line;
  line = WithoutClauses(line, width, widthOf);
  if (widthOf(line) <= width) return line;
  // The first path's own name stays whole.
  size_t keptAt = std::string::npos;
  size_t keptLength = 0;
  if (!paths.empty() && !paths[0].vanished) {
    const std::string name = paths[0].name.substr(0, paths[0].OwnNameLength());
    const std::string form = paths[0].Text();
    const size_t found = line.find(form.substr(0, form.size() - paths[0].name.size()) + name);
    if (found != std::string::npos) {
      keptAt = found + form.size() - paths[0].name.size();
      keptLength = name.size();
    }
  }
  return WithoutMiddle(line, width, widthOf, keptAt, keptLength);
}

}  // namespace quelvar::platform
