/*
 * Maps tree names to files in a software directory: tree "X" is stored in "X.reg" with a sibling
 * lock file "X.reg.lock". ForEachTreeFile scans the directory for entries of that shape, and
 * FindTreeFile and ListTreeFiles are built on that scan. ReadTreeFile loads one file's text under
 * a byte limit and reports a status rather than throwing. SetAside renames a file to the first
 * free ".bad" name. No function keeps state between calls, and each one closes whatever it opened.
 */
#include "platform/RegistryFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/FailingCall.h"
#include "platform/RegistryNames.h"

namespace quelvar::platform {

namespace {

constexpr std::string_view kExtension = ".reg";
// Highest suffix SetAside tries: ".bad", then ".bad1" through ".bad99", 100 names in all.
constexpr int kMaxAsideNumber = 99;

std::string ErrnoText(int err) { return std::strerror(err); }

// Calls `visit` with the tree name of every "*.reg" entry until it returns false.
template <typename Visit>
void ForEachTreeFile(const std::filesystem::path& softwareDir, Visit visit) {
  // A directory that cannot be opened is treated as holding no trees, and `visit` is never called.
  DIR* dir = ::opendir(softwareDir.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    // Requires at least one character before the extension, so an entry named exactly ".reg" is
    // skipped, and so are "." and "..".
    if (name.size() <= kExtension.size()) continue;
    const std::string_view stem = name.substr(0, name.size() - kExtension.size());
    // The extension is compared with EqualsNoCase, so "Foo.REG" gives the stem "Foo", spelled as
    // it is on disk.
    if (!EqualsNoCase(name.substr(stem.size()), kExtension) || !IsValidTreeName(stem)) continue;
    if (!visit(stem)) break;
  }
  ::closedir(dir);
}

}  // namespace

// Always appends the extension exactly as kExtension spells it, after the caller's spelling of the
// name; FindTreeFile gives the on-disk spelling when case may differ.
std::filesystem::path TreeFilePath(const std::filesystem::path& softwareDir, std::string_view treeName) {
  return softwareDir / (std::string(treeName) + std::string(kExtension));
}

std::filesystem::path TreeLockPath(const std::filesystem::path& softwareDir, std::string_view treeName) {
  return softwareDir / (std::string(treeName) + std::string(kExtension) + ".lock");
}

std::optional<std::string> FindTreeFile(const std::filesystem::path& softwareDir, std::string_view treeName) {
  std::optional<std::string> found;
  // The first case-insensitive match is kept until an exact-case match replaces it. For example,
  // with "app.reg" listed before "App.reg" and treeName "App", "app" is kept first and then
  // replaced by "App".
  ForEachTreeFile(softwareDir, [&](std::string_view stem) {
    if (!EqualsNoCase(stem, treeName)) return true;
    if (!found || stem == treeName) found = std::string(stem);
    // Only an exact match stops the scan; otherwise the first case-insensitive match in readdir
    // order is returned.
    return stem != treeName;
  });
  return found;
}

// Names come in readdir order, which is unsorted.
std::vector<std::string> ListTreeFiles(const std::filesystem::path& softwareDir) {
  std::vector<std::string> names;
  ForEachTreeFile(softwareDir, [&](std::string_view stem) {
    names.emplace_back(stem);
    return true;
  });
  return names;
}

TreeFileText ReadTreeFile(const std::filesystem::path& file, std::size_t limit) {
  TreeFileText result;
  // O_NONBLOCK keeps a FIFO at this path from blocking the open; fstat then rejects it as not
  // regular.
  const int fd =
      CallFailsForTesting(FileCall::OpenToRead) ? -1 : ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // A missing file is not an error: status and error keep their default values.
    if (errno != ENOENT) {
      result.status = TreeFileText::Status::Unreadable;
      result.error = ErrnoText(errno);
    }
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    result.status = TreeFileText::Status::Unreadable;
    result.error = ErrnoText(errno);
  } else if (!S_ISREG(info.st_mode)) {
    result.status = TreeFileText::Status::Unreadable;
    result.error = "不是普通文件";
  } else if (static_cast<std::uintmax_t>(info.st_size) > limit) {
    result.status = TreeFileText::Status::TooLarge;
  } else {
    // The size may change under us; read until the end, but never past the limit.
    result.status = TreeFileText::Status::Ok;
    char buffer[64 * 1024];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        result.status = TreeFileText::Status::Unreadable;
        result.error = ErrnoText(errno);
        break;
      }
      if (n == 0) break;
      // Example: limit 100, fstat said 90, but the file has since grown to 120. The check fails
      // once the total would pass 100, giving TooLarge.
      if (result.text.size() + static_cast<std::size_t>(n) > limit) {
        result.status = TreeFileText::Status::TooLarge;
        break;
      }
      result.text.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  // Any status other than Ok returns empty text, so a partial read is never handed on.
  if (result.status != TreeFileText::Status::Ok) result.text.clear();
  return result;
}

std::optional<std::filesystem::path> SetAside(const std::filesystem::path& file, std::string& error) {
  for (int number = 0; number <= kMaxAsideNumber; ++number) {
    std::filesystem::path aside = file;
    aside += number == 0 ? std::string(".bad") : ".bad" + std::to_string(number);
    struct stat info {};
    // lstat does not follow links, so a symbolic link at the name, even a dangling one, counts as
    // taken.
    if (::lstat(aside.c_str(), &info) == 0) continue;
    // Any failure other than ENOENT, such as permission denied, ends the search instead of being
    // read as a free name.
    if (errno != ENOENT) {
      error = "无法检查 " + aside.string() + " (" + ErrnoText(errno) + ")";
      return std::nullopt;
    }
    if (::rename(file.c_str(), aside.c_str()) != 0) {
      error = "无法改名为 " + aside.string() + " (" + ErrnoText(errno) + ")";
      return std::nullopt;
    }
    return aside;
  }
  // Reached only when all 100 names already exist.
  error = "直到 " + file.string() + ".bad" + std::to_string(kMaxAsideNumber) + " 的名称均已被占用";
  return std::nullopt;
}

}  // namespace quelvar::platform
