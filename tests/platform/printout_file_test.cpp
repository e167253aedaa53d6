// A held print job's file, written off the window's thread: whole or absent,
// a job's own file never replacing another, a chosen one refused when it is
// not a regular file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/NotRegularFilesForTest.h"
#include "platform/PrintoutFile.h"
#include "platform/RegularFileTarget.h"

namespace {

namespace fs = std::filesystem;
using quelvar::platform::PrintTarget;
using quelvar::platform::WritePrintoutFile;

// Each test gets its own directory, named by process id and test name, and TearDown removes it.
class PrintoutFileTest : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::path(testing::TempDir()) / ("quelvar-printout-" + std::to_string(getpid()) + "-" +
                                          testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  static std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Counts directory entries, which is how the tests see that no temporary file was left behind.
  size_t Entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {})); }
};

// The base name and "-2" are already taken, so each new job's file takes the next free suffix. The
// earlier files keep their contents.
TEST_F(PrintoutFileTest, AJobsOwnFileTakesTheFirstFreeNameAndReplacesNone) {
  const std::string first = (dir / "P20261214081500.pdf").string();
  std::ofstream(dir / "P20261214081500.pdf") << "earlier job";
  std::ofstream(dir / "P20261214081500-2.pdf") << "second job";
  const struct {
    const char* what;
    const char* expected;
  } cases[] = {{"third job of the second", "P20261214081500-3.pdf"},
               {"fourth job of the second", "P20261214081500-4.pdf"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The second field is true for a job's own file; it then gets a free name instead of replacing
    // the given one.
    const auto written = WritePrintoutFile({first, true, std::string("%PDF ") + c.what});
    ASSERT_TRUE(written.ok) << written.reason;
    EXPECT_EQ(written.file, (dir / c.expected).string());
    EXPECT_EQ(Read(dir / c.expected), std::string("%PDF ") + c.what);
  }
  EXPECT_EQ(Read(dir / "P20261214081500.pdf"), "earlier job");
  EXPECT_EQ(Read(dir / "P20261214081500-2.pdf"), "second job");
  EXPECT_EQ(Entries(), 4u);  // no temporary file left
}

// A chosen file, with the flag false, is replaced in place; the count of one shows no temporary
// file is left beside it.
TEST_F(PrintoutFileTest, AChosenFileIsReplacedWhole) {
  std::ofstream(dir / "out.pdf") << "last job's pages";
  const auto written = WritePrintoutFile({(dir / "out.pdf").string(), false, "%PDF new"});
  ASSERT_TRUE(written.ok) << written.reason;
  EXPECT_EQ(written.file, (dir / "out.pdf").string());
  EXPECT_EQ(Read(dir / "out.pdf"), "%PDF new");
  EXPECT_EQ(Entries(), 1u);
}

// Each node that is not a regular file is refused with kNotRegularFileReason. The result still
// reports the chosen path, and the node is left as it was.
TEST_F(PrintoutFileTest, AChosenFileThatIsNoRegularFileIsLeftAsItWasWithTheReason) {
  const quelvar::test::NotRegularFiles nodes(dir / "nodes");
  for (const auto& node : nodes.Cases()) {
    SCOPED_TRACE(node.kind);
    const auto written = WritePrintoutFile({node.path.string(), false, "%PDF"});
    EXPECT_FALSE(written.ok);
    EXPECT_EQ(written.file, node.path.string());
    EXPECT_EQ(written.reason, quelvar::platform::kNotRegularFileReason);
    nodes.ExpectUntouched(node);
  }
}

// With the parent directory missing, both modes fail, and the reason carries the system's ENOENT
// text. Nothing is created, not even the missing directory.
TEST_F(PrintoutFileTest, ADirectoryThatIsGoneFailsWithTheSystemsReasonAndLeavesNothing) {
  for (const bool newName : {true, false}) {
    SCOPED_TRACE(newName ? "job's own file" : "chosen file");
    const auto written = WritePrintoutFile({(dir / "gone" / "P1.pdf").string(), newName, "%PDF"});
    EXPECT_FALSE(written.ok);
    EXPECT_NE(written.reason.find(std::strerror(ENOENT)), std::string::npos) << written.reason;
    EXPECT_EQ(Entries(), 0u);
  }
}

}  // namespace
