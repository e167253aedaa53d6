/*
 * Multiplies statvfs's unprivileged free block count by the fragment size, widening both to 64
 * bits first.
 */
#include "platform/FileSystemSpace.h"

#include <sys/statvfs.h>

namespace quelvar::platform {

std::optional<uint64_t> AvailableBytes(const std::string& path) {
  struct statvfs info {};
  if (::statvfs(path.c_str(), &info) != 0) return std::nullopt;
  return static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
}

}  // namespace quelvar::platform
