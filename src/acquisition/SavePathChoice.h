#pragma once

#include <optional>
#include <string>

namespace quelvar {

// The save-path dialog's choice `chosen` is refused when no file can be made
// there (tried by creating and removing a temporary file): every record after
// it would be lost. The status text naming the directory, the system's reason
// and the directory `kept`; nothing when the directory takes files.
std::optional<std::string> SavePathRefusal(const std::string& chosen, const std::string& kept);

}  // namespace quelvar
