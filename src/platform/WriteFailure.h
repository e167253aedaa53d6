#pragma once

#include <string>
#include <string_view>

namespace quelvar::platform {

// What a file that could not be written says to the user: the command's own
// words first, then which file and why, so the user knows where to look.
// The reason is the writer's (empty when it gave none), without the file
// at its end where the writer named it there.

// A message box's text: "<what>\r\n文件：<path>\r\n原因：<reason>".
std::string WriteFailureBoxText(std::string_view what, std::string_view path, std::string_view reason);

// The same on one line, for a status bar or a dialog's status label.
std::string WriteFailureLine(std::string_view what, std::string_view path, std::string_view reason);

// The system's text for an errno value (empty for 0), as the writers give it.
std::string ErrnoReason(int err);

}  // namespace quelvar::platform
