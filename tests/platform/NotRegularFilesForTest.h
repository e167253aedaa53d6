#pragma once

// The things a user may name where the program writes a file that are not
// regular files: each made in a folder of its own, with a way to see that a
// writer left it as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quelvar::test {

struct NotRegularFile {
  std::string kind;
  std::filesystem::path path;
  mode_t type = 0;  // the node's type as lstat sees it
};

// A FIFO, a directory, a character device like /dev/null and a symbolic
// link to a FIFO in `dir`. The FIFO is held open for reading without
// waiting, so that a writer that wrongly opens it fails its check instead of
// stopping the test.
class NotRegularFiles {
 public:
  explicit NotRegularFiles(const std::filesystem::path& dir) : dir_(dir) {
    std::filesystem::create_directories(dir_);
    const std::filesystem::path fifo = dir_ / "fifo.out";
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    reader_ = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(reader_, 0);
    std::filesystem::create_directory(dir_ / "folder.out");
    EXPECT_EQ(::mknod((dir_ / "null.out").c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
    std::filesystem::create_symlink(fifo, dir_ / "link.out");
    cases_ = {{"FIFO", fifo, S_IFIFO},
              {"directory", dir_ / "folder.out", S_IFDIR},
              {"device", dir_ / "null.out", S_IFCHR},
              {"link to FIFO", dir_ / "link.out", S_IFLNK}};
  }
  ~NotRegularFiles() {
    if (reader_ >= 0) ::close(reader_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  NotRegularFiles(const NotRegularFiles&) = delete;
  NotRegularFiles& operator=(const NotRegularFiles&) = delete;

  const std::vector<NotRegularFile>& Cases() const { return cases_; }

  // The node is what it was, nothing was written into the FIFO, and no
  // other file (a writer's temporary file) was left beside it.
  void ExpectUntouched(const NotRegularFile& c) const {
    struct stat st {};
    ASSERT_EQ(::lstat(c.path.c_str(), &st), 0) << c.kind;
    EXPECT_EQ(st.st_mode & S_IFMT, c.type) << c.kind;
    char byte = 0;
    EXPECT_LE(::read(reader_, &byte, 1), 0) << c.kind << ": something was written into the FIFO";
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      (void)entry;
      ++entries;
    }
    EXPECT_EQ(entries, cases_.size()) << c.kind << ": a file was left beside it";
  }

 private:
  std::filesystem::path dir_;
  int reader_ = -1;
  std::vector<NotRegularFile> cases_;
};

}  // namespace quelvar::test
