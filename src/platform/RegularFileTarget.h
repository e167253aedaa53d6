#pragma once

#include <filesystem>
#include <string>

namespace quelvar::platform {

// A file the user named is written only where a regular file is or none is
// yet. Anything else in its place is refused before it is opened: opening a
// FIFO for writing waits for a reader (the window would stop), a device does
// whatever writing to it does, a directory or socket takes no file, and a
// rename would replace any of them with a file.

// The reason shown to the user.
inline constexpr const char* kNotRegularFileReason = "不是普通文件";

// True when `path` names something that is not a regular file, followed
// through symbolic links (a link to a FIFO is a FIFO). A path that names
// nothing (or cannot be looked at) is not refused here: creating the file
// says what is wrong with it.
bool IsNotRegularFile(const std::filesystem::path& path);

// Empty when `path` may be written; else "不是普通文件: <path>", in the
// writers' form of a reason (the file last).
std::string NotRegularFileError(const std::filesystem::path& path);

// open(2) of a file the user named, for writing with `flags` (O_CREAT,
// O_TRUNC, ...; O_CLOEXEC is added): refused as above before it is opened,
// and opened without waiting and looked at again once open, so a FIFO put
// in its place in between is closed unwritten, never waited on. -1 with
// `error` set ("<what> (<reason>): <path>" for a system error) when it could
// not be opened.
int OpenRegularFileForWriting(const std::filesystem::path& path, int flags, std::string& error);

}  // namespace quelvar::platform
