#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quelvar::platform {

// Bytes the program may still write on the file system that holds `path`
// (what statvfs(3) gives an unprivileged user); nothing when it cannot be
// asked (no such path, no permission).
std::optional<uint64_t> AvailableBytes(const std::string& path);

// Where a check takes the free space from: AvailableBytes, or a test's own.
using AvailableBytesSource = std::function<std::optional<uint64_t>(const std::string& path)>;

}  // namespace quelvar::platform
