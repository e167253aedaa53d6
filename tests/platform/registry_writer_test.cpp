// The settings writer: a save hands the tree's text over and returns, the disk
// is written on the writer's thread, in order, the newest text of a tree
// replacing one not yet written; the end writes the last text; a failure found
// on the writer is told through the problem notice.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileLock.h"
#include "platform/FileRegistry.h"
#include "registry_test_support.h"

namespace quelvar::platform::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr const char* kOtherKey = "\\SOFTWARE\\QuelvarTorque1\\Run";

// Holds the writer before each write, as a hung share would, until opened; it
// tells which trees came to it, in their order. A write on the test's own
// thread (the fault these tests guard) is noted and let through, not hung.
class WriterGate {
 public:
  void Pass(std::string_view tree) {
    std::unique_lock lock(mutex_);
    if (std::this_thread::get_id() == testThread_) {
      onTestThread_ = true;
      return;
    }
    arrived_.emplace_back(tree);
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  void WaitForArrivals(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return arrived_.size() >= count; });
  }
  void Open() {
    const std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  std::vector<std::string> Arrived() {
    const std::lock_guard lock(mutex_);
    return arrived_;
  }
  bool WrittenOnTestThread() {
    const std::lock_guard lock(mutex_);
    return onTestThread_;
  }

 private:
  const std::thread::id testThread_ = std::this_thread::get_id();
  bool onTestThread_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> arrived_;
  bool open_ = false;
};

std::optional<std::int32_t> OnDisk(const TempDir& dir, const char* key, const char* name) {
  return FileRegistry(dir.Path()).ReadInt32(key, name);
}

TEST(RegistryWriter, SaveReturnsWhileTheDiskIsHeldAndReadsSeeTheTreeInMemory) {
  TempDir dir;
  WriterGate gate;  // outlives the store, whose end waits for the writer
  FileRegistry reg(dir.Path());
  reg.SetWriteGateForTesting([&gate](std::string_view tree) { gate.Pass(tree); });

  EXPECT_TRUE(reg.WriteInt32(kRunKey, "A", 1));  // returns although the writer is held
  ASSERT_FALSE(gate.WrittenOnTestThread());
  gate.WaitForArrivals(1);
  EXPECT_FALSE(std::filesystem::exists(dir.TreeFile("QuelvarTorque")));
  EXPECT_EQ(reg.ReadInt32(kRunKey, "A"), 1);
  {
    RegistryBatch batch(reg);  // a dialog's OK: its batch ends without waiting either
    EXPECT_TRUE(reg.WriteInt32(kRunKey, "B", 2));
  }
  EXPECT_EQ(reg.ReadInt32(kRunKey, "B"), 2);
  EXPECT_FALSE(std::filesystem::exists(dir.TreeFile("QuelvarTorque")));

  gate.Open();
  EXPECT_TRUE(reg.Flush());
  EXPECT_EQ(OnDisk(dir, kRunKey, "A"), 1);
  EXPECT_EQ(OnDisk(dir, kRunKey, "B"), 2);
}

// Another instance holding the tree's lock file stands for a slow peer: the
// lock is still taken for every write, but by the writer, not the caller.
TEST(RegistryWriter, SaveReturnsWhileAnotherHoldsTheTreesLock) {
  TempDir dir;
  std::filesystem::create_directories(dir.Software());
  std::string error;
  auto held = std::make_unique<FileLock>(dir.Software() / "QuelvarTorque.reg.lock", error);
  ASSERT_TRUE(held->Held()) << error;
  FileRegistry reg(dir.Path());
  // A write on the test's own thread (the fault) lets the lock go first, so
  // the test fails rather than hangs.
  bool onTestThread = false;
  reg.SetWriteGateForTesting([&, testThread = std::this_thread::get_id()](std::string_view) {
    if (std::this_thread::get_id() != testThread) return;
    onTestThread = true;
    held.reset();
  });
  EXPECT_TRUE(reg.WriteInt32(kRunKey, "A", 1));
  ASSERT_FALSE(onTestThread);
  EXPECT_FALSE(std::filesystem::exists(dir.TreeFile("QuelvarTorque")));
  held.reset();
  EXPECT_TRUE(reg.Flush());
  EXPECT_EQ(OnDisk(dir, kRunKey, "A"), 1);
}

TEST(RegistryWriter, NewerTextOfATreeReplacesTheUnwrittenOneAndTreesKeepTheirOrder) {
  TempDir dir;
  WriterGate gate;
  FileRegistry reg(dir.Path());
  reg.SetWriteGateForTesting([&gate](std::string_view tree) { gate.Pass(tree); });

  ASSERT_TRUE(reg.WriteInt32(kRunKey, "Generation", 1));
  ASSERT_FALSE(gate.WrittenOnTestThread());
  gate.WaitForArrivals(1);  // the first text is taken and held on its way to the disk
  ASSERT_TRUE(reg.WriteInt32(kOtherKey, "Instance", 1));
  for (int generation = 2; generation <= 5; ++generation)
    ASSERT_TRUE(reg.WriteInt32(kRunKey, "Generation", generation));
  gate.Open();
  ASSERT_TRUE(reg.Flush());

  // Generation 1, then the other tree, then generation 5 alone: 2 to 4 never
  // reached the disk, and nothing older came after it.
  EXPECT_THAT(gate.Arrived(), ElementsAre("QuelvarTorque", "QuelvarTorque1", "QuelvarTorque"));
  EXPECT_EQ(OnDisk(dir, kRunKey, "Generation"), 5);
  EXPECT_EQ(OnDisk(dir, kOtherKey, "Instance"), 1);
}

TEST(RegistryWriter, TheEndWritesTheLastTextOfEveryTree) {
  TempDir dir;
  WriterGate gate;
  auto reg = std::make_unique<FileRegistry>(dir.Path());
  reg->SetWriteGateForTesting([&gate](std::string_view tree) { gate.Pass(tree); });
  ASSERT_TRUE(reg->WriteInt32(kRunKey, "Generation", 1));
  ASSERT_FALSE(gate.WrittenOnTestThread());
  gate.WaitForArrivals(1);
  ASSERT_TRUE(reg->WriteInt32(kRunKey, "Generation", 2));
  ASSERT_TRUE(reg->WriteInt32(kOtherKey, "Instance", 1));
  reg->BeginUpdate();  // a batch never ended: the end saves it too
  ASSERT_TRUE(reg->WriteInt32(kOtherKey, "Instance", 2));

  std::thread end([&reg] { reg.reset(); });
  gate.Open();
  end.join();
  EXPECT_EQ(OnDisk(dir, kRunKey, "Generation"), 2);
  EXPECT_EQ(OnDisk(dir, kOtherKey, "Instance"), 2);
}

TEST(RegistryWriter, AFailureOnTheWriterIsToldOnceUntilASaveWorksAgain) {
  TempDir dir;
  FileRegistry reg(dir.Path());
  std::mutex mutex;
  int notices = 0;
  reg.SetProblemNotice([&] {
    const std::lock_guard lock(mutex);
    ++notices;
  });
  const auto told = [&] {
    const std::lock_guard lock(mutex);
    return notices;
  };
  ASSERT_TRUE(reg.WriteInt32(kRunKey, "A", 1));
  ASSERT_TRUE(reg.Flush());
  EXPECT_EQ(told(), 0);

  // Something in the way of the temporary file makes every save fail, even for root.
  const auto obstacle = dir.Software() / "QuelvarTorque.reg.tmp";
  std::filesystem::create_directory(obstacle);
  EXPECT_TRUE(reg.WriteInt32(kRunKey, "B", 2));  // handed over: the failure comes later
  EXPECT_FALSE(reg.Flush());
  EXPECT_EQ(told(), 1);
  EXPECT_THAT(reg.TakeProblems(), ElementsAre(HasSubstr("设置 QuelvarTorque 未保存: ")));
  // The same failure again, at the next write (which retries the tree): not told again.
  EXPECT_TRUE(reg.WriteInt32(kRunKey, "C", 3));
  EXPECT_FALSE(reg.Flush());
  EXPECT_EQ(told(), 1);
  EXPECT_EQ(OnDisk(dir, kRunKey, "B"), std::nullopt);

  // A write that changes nothing still retries the tree that failed.
  std::filesystem::remove(obstacle);
  EXPECT_TRUE(reg.WriteInt32(kRunKey, "C", 3));
  ASSERT_TRUE(reg.Flush());
  EXPECT_EQ(OnDisk(dir, kRunKey, "B"), 2);
  EXPECT_EQ(OnDisk(dir, kRunKey, "C"), 3);
  reg.TakeProblems();

  // Failing again after a save that worked is told again.
  std::filesystem::create_directory(obstacle);
  EXPECT_TRUE(reg.WriteInt32(kRunKey, "D", 4));
  EXPECT_FALSE(reg.Flush());
  EXPECT_EQ(told(), 2);
  reg.SetProblemNotice(nullptr);
  std::filesystem::remove(obstacle);
}

// Refusals known before any disk is touched are still the call's result.
TEST(RegistryWriter, TreeTooLargeIsRefusedAtOnce) {
  TempDir dir;
  FileRegistry reg(dir.Path());
  RegistryBatch batch(reg);
  const RegistryBytes big(1024 * 1024, 0xab);
  for (int i = 0; i < 24; ++i) ASSERT_TRUE(reg.WriteBinary(kRunKey, "Big" + std::to_string(i), big));
  EXPECT_FALSE(reg.SaveChanges());
  EXPECT_THAT(reg.TakeProblems(), ElementsAre(HasSubstr("大于 64 MiB")));
  EXPECT_FALSE(std::filesystem::exists(dir.TreeFile("QuelvarTorque")));
  for (int i = 0; i < 24; ++i) ASSERT_TRUE(reg.DeleteValue(kRunKey, "Big" + std::to_string(i)));
}

}  // namespace
}  // namespace quelvar::platform::test
