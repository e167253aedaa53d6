/*
 * Counts the entries of /proc/self/fd, less the one the listing itself holds, and subtracts that
 * count from the soft limit.
 */
#include "platform/FileDescriptors.h"

#include <dirent.h>
#include <sys/resource.h>

#include <cerrno>

namespace quelvar::platform {

std::optional<int64_t> FreeFileDescriptors() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return std::nullopt;
  DIR* listing = ::opendir("/proc/self/fd");
  if (listing == nullptr) {
    // Too many files open to list them, so none is free.
    if (errno == EMFILE || errno == ENFILE) return 0;
    return std::nullopt;
  }
  int64_t open = 0;
  while (const dirent* entry = ::readdir(listing)) {
    if (entry->d_name[0] != '.') ++open;
  }
  ::closedir(listing);
  --open;  // the listing's own
  if (limit.rlim_cur == RLIM_INFINITY) return INT64_MAX;
  const auto soft = static_cast<int64_t>(limit.rlim_cur);
  // Example: soft limit 1024 and 10 entries listed, so 9 open, gives 1015.
  return soft > open ? soft - open : 0;
}

}  // namespace quelvar::platform
