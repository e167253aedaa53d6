/*
 * Refuses to write to a user-named path when something other than a regular file exists there. It
 * checks the path by stat before opening, then checks again on the open descriptor.
 */
#include "platform/RegularFileTarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quelvar::platform {

bool IsNotRegularFile(const std::filesystem::path& path) {
  struct stat st {};
  // A stat failure, as when nothing exists yet, gives false, which allows creation.
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

std::string NotRegularFileError(const std::filesystem::path& path) {
  if (!IsNotRegularFile(path)) return {};
  return std::string(kNotRegularFileReason) + ": " + path.string();
}

int OpenRegularFileForWriting(const std::filesystem::path& path, int flags, std::string& error) {
  error = NotRegularFileError(path);
  if (!error.empty()) return -1;
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = std::string("无法建立 (") + std::strerror(errno) + "): " + path.string();
    return -1;
  }
  struct stat st {};
  // Checks the object actually opened rather than the path, so a swap after the first check is
  // caught.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = std::string(kNotRegularFileReason) + ": " + path.string();
    return -1;
  }
  // Waiting on a regular file is the system's business, as for any write.
  const int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
}

}  // namespace quelvar::platform
