/*
 * Reports the names of files opened in one folder, through a non-blocking inotify descriptor
 * watching it for open events. Take drains every pending event, skipping folders and events
 * without a name. When inotify_init1 fails, Watching is false and Take reads nothing.
 */
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <string>
#include <vector>

namespace quelvar::platform {

// Watches a folder for files opened in it.
class OpenedFiles {
 public:
  explicit OpenedFiles(const QString& folder) : fd_(inotify_init1(IN_NONBLOCK)) {
    if (fd_ >= 0) inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN);
  }
  ~OpenedFiles() {
    if (fd_ >= 0) close(fd_);
  }
  OpenedFiles(const OpenedFiles&) = delete;
  OpenedFiles& operator=(const OpenedFiles&) = delete;
  bool Watching() const { return fd_ >= 0; }
  // The names of the files (not folders) opened since the last call.
  std::vector<std::string> Take() {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fd_, buffer, sizeof buffer)) > 0) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        // A zero len marks an event on the watched folder itself, which carries no name.
        if ((event->mask & IN_ISDIR) == 0 && event->len > 0) names.emplace_back(event->name);
        // Each record is its header plus len name bytes, padding included.
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return names;
  }

 private:
  int fd_;
};

}  // namespace quelvar::platform
