#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quelvar::platform {

// One entry of the program's file filter "Description|*.a;*.b|...".
struct FileFilterEntry {
  std::string description;
  std::vector<std::string> patterns;
};

// Splits the program's filter text into its entries; a trailing description
// without patterns is dropped.
std::vector<FileFilterEntry> ParseFileFilter(std::string_view filter);

// The same filter in the form file dialogs of the toolkit take, each
// description followed by a bracket of its patterns for the toolkit to filter
// by, which the dialog hides, showing the description as the program wrote it:
// "Description (*.a *.b);;所有文件 (*.*) (*)". "*.*" becomes "*", every file,
// with or without a dot in its name.
std::string ToolkitFileFilter(std::string_view filter);

// The program's dialogs append the default extension when the chosen name
// has none ("F001" -> "F001.DAT"); a name with an extension stays.
std::string WithDefaultExtension(std::string_view fileName, std::string_view defaultExt);

// The last part of a name typed into a file dialog ("*", "F2026*", "sub/*.DAT").
std::string_view TypedFileNamePart(std::string_view typed);

// A typed name whose last part holds a wildcard (*, ? or [) is a filter the
// dialog lists the folder by, never a file's name: in a save dialog always,
// in an open dialog unless a file of that very name exists (made by another
// program) and is opened.
bool TypedNameIsFilter(std::string_view typed, bool save, bool existingFile);

}  // namespace quelvar::platform
