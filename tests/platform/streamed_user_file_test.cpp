// A user's file written piece by piece: whole once committed, absent (or the
// earlier file unchanged) otherwise.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AtomicFile.h"

namespace {

using quelvar::platform::StreamedUserFile;

class StreamedUserFileTest : public ::testing::Test {
 protected:
  std::filesystem::path dir;
  void SetUp() override {
    dir = std::filesystem::path(testing::TempDir()) / ("quelvar-streamed-" + std::to_string(getpid()) + "-" +
                                                       testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  static std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  size_t Entries() const { return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), {})); }
};

TEST_F(StreamedUserFileTest, CommittedPiecesReplaceTheFileWhole) {
  std::ofstream(dir / "a.txt") << "old";
  StreamedUserFile file(dir / "a.txt");
  std::string error;
  ASSERT_TRUE(file.Open(error)) << error;
  std::string expected;
  // Enough pieces to pass the buffer several times.
  for (int i = 0; i < 100000; ++i) {
    const std::string piece = "row " + std::to_string(i) + "\r\n";
    file.Write(piece);
    expected += piece;
    if (i == 10) {
      EXPECT_EQ(Read(dir / "a.txt"), "old");
    }
  }
  EXPECT_EQ(Read(dir / "a.txt"), "old");
  ASSERT_TRUE(file.Commit(error)) << error;
  EXPECT_EQ(Read(dir / "a.txt"), expected);
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(StreamedUserFileTest, AbandonedOrUnmadeFilesLeaveNothingBehind) {
  std::ofstream(dir / "a.txt") << "old";
  {
    StreamedUserFile file(dir / "a.txt");
    std::string error;
    ASSERT_TRUE(file.Open(error));
    file.Write(std::string(1 << 20, 'x'));
  }
  EXPECT_EQ(Read(dir / "a.txt"), "old");
  EXPECT_EQ(Entries(), 1u);
  StreamedUserFile unmade(dir / "no" / "b.txt");
  std::string error;
  EXPECT_FALSE(unmade.Open(error));
  unmade.Write("x");
  EXPECT_FALSE(unmade.Commit(error));
  EXPECT_EQ(Entries(), 1u);
}

// A write that fails after Open (here the file size limit, with SIGXFSZ
// ignored so the write returns EFBIG) must fail the Commit, remove the
// temporary file and leave the earlier target as it was: a small table that
// fails only in Commit's last write, and a large one that fails on the way.
TEST_F(StreamedUserFileTest, AWriteThatFailsAfterOpenFailsTheCommitAndLeavesTheOldFile) {
  for (const size_t size : {size_t{100}, size_t{3} << 20}) {
    SCOPED_TRACE(size);
    std::ofstream(dir / "a.txt") << "old";
    // The limit lives in a child so the test process keeps its own.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{10, 10};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
      StreamedUserFile file(dir / "a.txt");
      std::string error;
      if (!file.Open(error)) ::_exit(3);
      for (size_t done = 0; done < size; done += 50) file.Write(std::string(50, 'x'));
      const bool committed = file.Commit(error);
      ::_exit(committed ? 4 : error.empty() ? 5 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);  // Commit failed and said why
    EXPECT_EQ(Read(dir / "a.txt"), "old");
    EXPECT_EQ(Entries(), 1u);  // no temporary file left
  }
}

}  // namespace

namespace {

// A write cut off by a kill leaves its temporary file behind. It is found by
// the base its owner knows as its own, when its writer no longer runs; files
// of a running writer, other names and folders are not.
TEST_F(StreamedUserFileTest, TemporariesOfAKilledWriterAreFoundByTheirBaseAndNothingElse) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    StreamedUserFile file(dir / "F20261212000000.DAT");
    std::string error;
    if (!file.Open(error)) _exit(1);
    file.Write("half a record");
    _exit(0);  // killed mid-write: no destructor removes the temporary file
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  std::string dead;  // "<name>.tmp-<pid>-<n>"
  for (const auto& entry : std::filesystem::directory_iterator(dir)) dead = entry.path().filename().string();
  ASSERT_EQ(dead.rfind("F20261212000000.DAT.tmp-" + std::to_string(child) + "-", 0), 0u) << dead;
  EXPECT_EQ(quelvar::platform::TemporaryFileBase(dead), "F20261212000000.DAT");

  const std::string running = "F1.DAT.tmp-" + std::to_string(getpid()) + "-7";  // a write going on now
  const std::string other = "notes.txt.tmp-" + std::to_string(child) + "-0";    // a base not taken
  const std::string kept[] = {running,      other,   "notes.tmp-abc-1", "x.tmp-" + std::to_string(child),
                              "F2.DAT.tmp", "F3.DAT"};
  for (const std::string& name : kept) std::ofstream(dir / name) << "keep";
  std::filesystem::create_directory(dir / ("F4.DAT.tmp-" + std::to_string(child) + "-1"));

  auto isRecord = [](std::string_view base) { return base.size() > 4 && base.substr(base.size() - 4) == ".DAT"; };
  EXPECT_EQ(quelvar::platform::AbandonedTemporaryFiles(dir, isRecord), std::vector<std::string>{dead});
  for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
  EXPECT_TRUE(quelvar::platform::AbandonedTemporaryFiles(dir / "missing", isRecord).empty());
  EXPECT_EQ(quelvar::platform::TemporaryFileBase("notes.tmp-abc-1"), "");
}

// The probe a killed check of a directory left is removed, and nothing else.
TEST_F(StreamedUserFileTest, AnAbandonedProbeFileIsRemovedAtStartUp) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const std::string base = std::string(quelvar::platform::kProbeFileBase);
  const std::string probe = base + ".tmp-" + std::to_string(child) + "-0";
  const std::string written = base + ".tmp-" + std::to_string(child) + "-1";  // holds data: no probe
  // An earlier process that had this one's number (the start probes nothing before it).
  const std::string ofOwnNumber = base + ".tmp-" + std::to_string(getpid()) + "-999";
  std::ofstream(dir / probe).flush();
  std::ofstream(dir / ofOwnNumber).flush();
  std::ofstream(dir / written) << "data";
  EXPECT_EQ(quelvar::platform::TryCreateFileIn(dir), 0);
  quelvar::platform::RemoveAbandonedProbeFiles(dir);
  EXPECT_FALSE(std::filesystem::exists(dir / probe));
  EXPECT_FALSE(std::filesystem::exists(dir / ofOwnNumber));
  EXPECT_TRUE(std::filesystem::exists(dir / written));
  EXPECT_EQ(Entries(), 1u);
}

// A kill between a probe's creation and its rename left it in whatever
// folder was written into, and only the save directory was ever cleaned:
// the first file this process writes into a folder, by any writer, removes
// the probes of writers gone there, and nothing else.
TEST_F(StreamedUserFileTest, MendedAbandonedProbesGoFromEveryFolderWrittenInto) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const std::string base = std::string(quelvar::platform::kProbeFileBase);
  const struct {
    const char* writer;
    std::function<bool(const std::filesystem::path& folder)> write;
  } cases[] = {
      {"WriteUserFileAtomically",
       [](const std::filesystem::path& folder) {
         std::string error;
         return quelvar::platform::WriteUserFileAtomically(folder / "export.txt", "x", error);
       }},
      {"StreamedUserFile",
       [](const std::filesystem::path& folder) {
         StreamedUserFile file(folder / "export.txt");
         std::string error;
         return file.Open(error) && file.Commit(error);
       }},
      {"TryCreateFileIn",
       [](const std::filesystem::path& folder) { return quelvar::platform::TryCreateFileIn(folder) == 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.writer);
    // A folder of its own, named anew in every run of the test: each is a
    // folder this process has not written into.
    std::string made = (dir / "folder-XXXXXX").string();
    ASSERT_NE(::mkdtemp(made.data()), nullptr);
    const std::filesystem::path folder = made;
    const std::string dead = base + ".tmp-" + std::to_string(child) + "-0";
    const std::string written = base + ".tmp-" + std::to_string(child) + "-1";  // holds data: no probe
    const std::string held = base + ".tmp-" + std::to_string(child) + "-2";     // another process's, locked
    std::ofstream(folder / dead).flush();
    std::ofstream(folder / written) << "data";
    std::ofstream(folder / held).flush();
    const int other = ::open((folder / held).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(c.write(folder));
    ::close(other);
    EXPECT_FALSE(std::filesystem::exists(folder / dead));
    EXPECT_TRUE(std::filesystem::exists(folder / written));
    EXPECT_TRUE(std::filesystem::exists(folder / held));
  }
}

// A temporary file is held by its writer from before its name exists until
// it has its final name: a start beside it (another instance, as process 1
// too) takes neither a user's file being streamed nor a probe held by
// another process, whatever the number in their names; let go, an empty
// probe is removed.
TEST_F(StreamedUserFileTest, MendedATemporaryFileOfAWriterAtWorkIsNeverTakenForAbandoned_TakenAcrossPidNamespaces) {
  auto isRecord = [](std::string_view base) { return base == "F20261212000000.DAT"; };
  StreamedUserFile file(dir / "F20261212000000.DAT");
  std::string error;
  ASSERT_TRUE(file.Open(error)) << error;
  file.Write("half a record");
  ASSERT_EQ(Entries(), 1u);  // only the temporary file: the probe it began as is gone
  using quelvar::platform::OwnTemporaries;
  EXPECT_TRUE(quelvar::platform::AbandonedTemporaryFiles(dir, isRecord, OwnTemporaries::Abandoned).empty());

  const std::string probe =
      std::string(quelvar::platform::kProbeFileBase) + ".tmp-" + std::to_string(getpid()) + "-12345";
  std::ofstream(dir / probe).flush();
  const int other = ::open((dir / probe).c_str(), O_RDONLY | O_CLOEXEC);  // another process's probe
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  quelvar::platform::RemoveAbandonedProbeFiles(dir);
  EXPECT_TRUE(std::filesystem::exists(dir / probe));
  ::close(other);
  quelvar::platform::RemoveAbandonedProbeFiles(dir);
  EXPECT_FALSE(std::filesystem::exists(dir / probe));

  ASSERT_TRUE(file.Commit(error)) << error;
  EXPECT_EQ(Read(dir / "F20261212000000.DAT"), "half a record");
  EXPECT_EQ(Entries(), 1u);
}

}  // namespace
