#include "platform/FileDialogText.h"

#include <algorithm>

namespace quelvar::platform {

namespace {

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

// True when `description` ends in a bracket listing exactly `patterns`, in
// their order, apart by spaces (the only separator the toolkit reads there).
bool DescribesPatterns(std::string_view description, const std::vector<std::string>& patterns) {
  if (description.empty() || description.back() != ')') return false;
  const size_t open = description.rfind('(');
  if (open == std::string_view::npos) return false;
  std::vector<std::string_view> listed;
  for (std::string_view p : Split(description.substr(open + 1, description.size() - open - 2), ' ')) {
    if (!p.empty()) listed.push_back(p);
  }
  return !patterns.empty() && std::equal(listed.begin(), listed.end(), patterns.begin(), patterns.end());
}

}  // namespace

std::vector<FileFilterEntry> ParseFileFilter(std::string_view filter) {
  std::vector<FileFilterEntry> out;
  if (filter.empty()) return out;
  const auto parts = Split(filter, '|');
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    FileFilterEntry entry{std::string(parts[i]), {}};
    for (std::string_view p : Split(parts[i + 1], ';')) {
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
    for (size_t i = 0; i < e.patterns.size(); ++i) {
      if (i > 0) patterns += ' ';
      patterns += e.patterns[i];
    }
    out += e.description;
    // The program's descriptions mostly carry their patterns already
    // ("配置文件 (*.qcg)"); the toolkit filters by the last bracket, so
    // one that says the same is not written twice.
    if (!DescribesPatterns(e.description, e.patterns)) out += " (" + patterns + ")";
  }
  return out;
}

std::string WithDefaultExtension(std::string_view fileName, std::string_view defaultExt) {
  std::string name(fileName);
  if (name.empty() || defaultExt.empty()) return name;
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.rfind('.');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  if (!hasExt) name += "." + std::string(defaultExt);
  return name;
}

}  // namespace quelvar::platform
