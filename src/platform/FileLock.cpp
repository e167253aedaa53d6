/*
 * Takes an exclusive flock on a lock file, creating it if needed, and waits until any other holder
 * lets go. The descriptor is kept only once the lock is held; otherwise error says why.
 */
#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quelvar::platform {

FileLock::FileLock(const std::filesystem::path& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = "无法打开锁文件 " + path.string() + " (" + std::strerror(errno) + ")";
    return;
  }
  int rc = 0;
  // A signal that interrupts the wait does not end it.
  do {
    rc = ::flock(fd, LOCK_EX);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    error = "无法加锁 " + path.string() + " (" + std::strerror(errno) + ")";
    ::close(fd);
    return;
  }
  fd_ = fd;
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace quelvar::platform
