// Files handed to a thread of their own: the caller goes on while the folder
// is held, the files are written in order, and Join and the end wait for them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ThreadGateForTest.h"
#include "platform/FileTaskThread.h"
#include "registry_test_support.h"

namespace quelvar::platform::test {
namespace {

TEST(FileTaskThreadWrites, WriteReturnsWhileTheFolderIsHeldAndJoinWaitsForEveryFile) {
  TempDir dir;
  ThreadGate folder;  // outlives the writes, whose end waits for the thread
  FileTaskThread writes(nullptr, FileTaskThread::AtDestruction::FinishAll);
  writes.SetBeforeTask(folder.Hook());
  const auto file = dir.Path() / "CompositeDef.CPD";
  writes.Write(file, "first");
  folder.WaitUntilHeld();  // on another thread: this one went on
  writes.Write(file, "second");
  EXPECT_FALSE(std::filesystem::exists(file));
  folder.Open();
  writes.Join();
  EXPECT_EQ(ReadText(file), "second");  // in the order given: the later one last
}

TEST(FileTaskThreadWrites, TheEndWritesWhatIsLeftAndARelativePathIsTakenFromNow) {
  TempDir dir;
  ThreadGate folder;
  auto writes = std::make_unique<FileTaskThread>(nullptr, FileTaskThread::AtDestruction::FinishAll);
  writes->SetBeforeTask(folder.Hook());
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  writes->Write("relative.CPD", "bytes");
  std::filesystem::current_path(before);
  folder.WaitUntilHeld();
  folder.Open();
  writes.reset();
  EXPECT_EQ(ReadText(dir.Path() / "relative.CPD"), "bytes");
}

}  // namespace
}  // namespace quelvar::platform::test
