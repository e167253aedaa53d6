#pragma once

namespace quelvar {

// Captions of the message boxes whose command has no caption of its own, one
// for each kind of box, so the same kind reads the same in every window.

// A refusal of what the user typed or asked for, or a warning of what
// follows from it (with the warning icon).
inline constexpr const char* kRefusalCaption = "警告";
// A failure: a file or setting that could not be written, an error nobody
// handled (with the error icon).
inline constexpr const char* kErrorCaption = "错误";

}  // namespace quelvar
