// A file the user named is written only where a regular file is or none is
// yet: a FIFO, a device or a directory by that name is refused by name
// before it is opened, and stays as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/NotRegularFilesForTest.h"
#include "platform/RegularFileTarget.h"

namespace quelvar::platform {
namespace {

std::filesystem::path TestDir() {
  return std::filesystem::path(testing::TempDir()) / ("quelvar-regular-" + std::to_string(getpid()) + "-" +
                                                      testing::UnitTest::GetInstance()->current_test_info()->name());
}

// Each writer of a user's file, as (path) -> its error text; empty when it wrote.
struct Writer {
  const char* name;
  std::function<std::string(const std::filesystem::path&)> write;
};

const Writer kWriters[] = {
    {"WriteUserFileAtomically",
     [](const std::filesystem::path& p) {
       std::string error;
       return WriteUserFileAtomically(p, "data", error) ? std::string() : error;
     }},
    {"StreamedUserFile",
     [](const std::filesystem::path& p) {
       StreamedUserFile file(p);
       std::string error;
       if (!file.Open(error)) return error;
       file.Write("data");
       return file.Commit(error) ? std::string() : error;
     }},
    {"OpenRegularFileForWriting",
     [](const std::filesystem::path& p) {
       std::string error;
       const int fd = OpenRegularFileForWriting(p, O_WRONLY | O_CREAT | O_TRUNC, error);
       if (fd >= 0) ::close(fd);
       return fd >= 0 ? std::string() : error;
     }},
};

TEST(UserFileTargets, MendedANotRegularFileIsRefusedByNameUnopenedByEveryWriter) {
  const quelvar::test::NotRegularFiles files(TestDir());
  for (const Writer& writer : kWriters) {
    for (const auto& c : files.Cases()) {
      SCOPED_TRACE(std::string(writer.name) + " on a " + c.kind);
      const std::string error = writer.write(c.path);
      EXPECT_EQ(error, std::string(kNotRegularFileReason) + ": " + c.path.string());
      files.ExpectUntouched(c);
    }
  }
}

TEST(UserFileTargets, ARegularFileANewFileAndALinkToAFileAreWritten) {
  const std::filesystem::path dir = TestDir();
  std::filesystem::create_directories(dir);
  for (const Writer& writer : kWriters) {
    SCOPED_TRACE(writer.name);
    const std::filesystem::path fresh = dir / "new.txt";
    EXPECT_EQ(writer.write(fresh), "");
    EXPECT_TRUE(std::filesystem::is_regular_file(fresh));
    EXPECT_EQ(writer.write(fresh), "");  // now there, and replaced
    std::filesystem::create_symlink(fresh, dir / "link.txt");
    EXPECT_EQ(writer.write(dir / "link.txt"), "");
    std::filesystem::remove(dir / "link.txt");
    std::filesystem::remove(fresh);
    // A name in a folder that is not there is the system's to refuse.
    EXPECT_NE(writer.write(dir / "none" / "x.txt").find(std::strerror(ENOENT)), std::string::npos);
  }
  std::filesystem::remove_all(dir);
}

TEST(UserFileTargets, OnlyWhatIsThereAndNotARegularFileIsNotRegular) {
  const quelvar::test::NotRegularFiles files(TestDir());
  for (const auto& c : files.Cases()) EXPECT_TRUE(IsNotRegularFile(c.path)) << c.kind;
  EXPECT_FALSE(IsNotRegularFile(TestDir() / "missing"));
  EXPECT_FALSE(IsNotRegularFile(TestDir() / "fifo.out" / "below"));
  EXPECT_EQ(NotRegularFileError(TestDir() / "missing"), "");
}

}  // namespace
}  // namespace quelvar::platform
