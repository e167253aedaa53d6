/*
 * Turns the program's filter text "Desc|pat;pat|..." into the toolkit's form and judges names
 * typed into file dialogs. ParseFileFilter reads the text as description and pattern pairs.
 * ToolkitFileFilter joins those pairs with ";;" and maps each pattern. The other helpers look only
 * at a typed or chosen name.
 */
#include "platform/FileDialogText.h"

#include <utility>

namespace quelvar::platform {

namespace {

// Empty parts are kept: "a||b" gives "a", "", "b". An empty text gives one empty part.
std::vector<std::string_view> Split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(sep, start);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// In the program's filters "*.*" means every file; the toolkit's "*.*" would
// leave out every name without a dot.
std::string ToolkitPattern(const std::string& pattern) { return pattern == "*.*" ? "*" : pattern; }

}  // namespace

std::vector<FileFilterEntry> ParseFileFilter(std::string_view filter) {
  std::vector<FileFilterEntry> out;
  if (filter.empty()) return out;
  const auto parts = Split(filter, '|');
  // Taken in pairs: "Data|*.DAT|All|*.*" gives two entries, and a lone last description is
  // dropped.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    FileFilterEntry entry{std::string(parts[i]), {}};
    for (std::string_view p : Split(parts[i + 1], ';')) {
      // Empty patterns, from ";;" or a trailing ';', are skipped.
      if (!p.empty()) entry.patterns.emplace_back(p);
    }
    out.push_back(std::move(entry));
  }
  return out;
}

std::string ToolkitFileFilter(std::string_view filter) {
  std::string out;
  for (const FileFilterEntry& e : ParseFileFilter(filter)) {
    if (!out.empty()) out += ";;";
    std::string patterns;
    for (const std::string& p : e.patterns) {
      if (!patterns.empty()) patterns += ' ';
      patterns += ToolkitPattern(p);
    }
    // The toolkit filters by the last bracket, which the dialog hides.
    out += (e.description.empty() ? patterns : e.description) + " (" + patterns + ")";
  }
  return out;
}

std::string_view TypedFileNamePart(std::string_view typed) {
  const size_t slash = typed.find_last_of('/');
  return slash == std::string_view::npos ? typed : typed.substr(slash + 1);
}

bool TypedNameIsFilter(std::string_view typed, bool save, bool existingFile) {
  if (TypedFileNamePart(typed).find_first_of("*?[") == std::string_view::npos) return false;
  return save || !existingFile;
}

std::string WithDefaultExtension(std::string_view fileName, std::string_view defaultExt) {
  std::string name(fileName);
  if (name.empty() || defaultExt.empty()) return name;
  // Either slash ends the directory part. So "dir.v/F001" has no extension and becomes
  // "dir.v/F001.DAT", while ".cfg" counts as having one.
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.rfind('.');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  if (!hasExt) name += "." + std::string(defaultExt);
  return name;
}

}  // namespace quelvar::platform
