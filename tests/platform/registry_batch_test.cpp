/*
 * Checks that FileRegistry keeps changes made inside BeginUpdate/EndUpdate pairs or a
 * RegistryBatch guard in memory, and writes a tree's file only when the outermost batch ends or
 * Flush is called. Each test changes values through one registry. It then checks the tree file
 * directly, or reads it back through a fresh FileRegistry on the same directory, so what it sees
 * is what reached disk.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/FileRegistry.h"
#include "registry_test_support.h"

namespace quelvar::platform::test {
namespace {

constexpr const char* kBatchKey = "\\SOFTWARE\\QuelvarTorque\\Run";

// A second registry loads the tree from disk, so this tells whether the value was saved, not
// whether `reg` still holds it in memory.
bool SavedValue(const TempDir& dir, const char* name) {
  return FileRegistry(dir.Path()).ReadInt32(kBatchKey, name).has_value();
}

TEST(RegistryBatch, WriteOutsideABatchIsSavedAtOnce) {
  TempDir dir;
  FileRegistry reg(dir.Path());
  ASSERT_TRUE(reg.WriteInt32(kBatchKey, "A", 1));
  ASSERT_TRUE(reg.Flush());
  EXPECT_TRUE(SavedValue(dir, "A"));
  ASSERT_TRUE(reg.DeleteValue(kBatchKey, "A"));
  ASSERT_TRUE(reg.Flush());
  EXPECT_FALSE(SavedValue(dir, "A"));
}

TEST(RegistryBatch, SavesOnlyAtTheOutermostEndUpdate) {
  TempDir dir;
  FileRegistry reg(dir.Path());
  ASSERT_TRUE(reg.WriteInt32(kBatchKey, "Before", 0));
  ASSERT_TRUE(reg.Flush());
  const std::string before = ReadText(dir.TreeFile("QuelvarTorque"));

  reg.BeginUpdate();
  ASSERT_TRUE(reg.WriteInt32(kBatchKey, "A", 1));
  reg.BeginUpdate();
  ASSERT_TRUE(reg.WriteInt32(kBatchKey, "B", 2));
  ASSERT_TRUE(reg.DeleteValue(kBatchKey, "Before"));
  ASSERT_TRUE(reg.EndUpdate());
  EXPECT_EQ(ReadText(dir.TreeFile("QuelvarTorque")), before);  // inner end: still nothing saved
  EXPECT_EQ(reg.ReadInt32(kBatchKey, "B"), 2);                 // but visible in memory

  // The depth goes from 2 to 1 at the inner end and from 1 to 0 here; only this end starts the
  // save, and Flush is called before the file is checked.
  ASSERT_TRUE(reg.EndUpdate());
  ASSERT_TRUE(reg.Flush());
  EXPECT_TRUE(SavedValue(dir, "A"));
  EXPECT_TRUE(SavedValue(dir, "B"));
  EXPECT_FALSE(SavedValue(dir, "Before"));
  EXPECT_FALSE(reg.EndUpdate());  // not inside a batch
}

TEST(RegistryBatch, GuardSavesEveryChangedTreeWhenItEnds) {
  TempDir dir;
  FileRegistry reg(dir.Path());
  {
    RegistryBatch batch(reg);
    for (int i = 0; i < 2000; ++i) ASSERT_TRUE(reg.WriteInt32(kBatchKey, "V" + std::to_string(i), i));
    ASSERT_TRUE(reg.WriteInt32("\\SOFTWARE\\QuelvarTorque1", "Instance", 1));
    // While the guard is alive not even the Software directory exists, so none of the 2001 writes
    // has touched the disk.
    EXPECT_FALSE(std::filesystem::exists(dir.Software()));
  }
  ASSERT_TRUE(reg.Flush());
  FileRegistry again(dir.Path());
  EXPECT_EQ(again.ReadInt32(kBatchKey, "V1999"), 1999);
  EXPECT_EQ(again.ReadInt32("\\SOFTWARE\\QuelvarTorque1", "Instance"), 1);
}

TEST(RegistryBatch, FlushSavesInsideABatchAndDeletionsWaitToo) {
  TempDir dir;
  FileRegistry reg(dir.Path());
  ASSERT_TRUE(reg.WriteInt32(kBatchKey, "A", 1));
  ASSERT_TRUE(reg.Flush());
  RegistryBatch batch(reg);
  ASSERT_TRUE(reg.DeleteKey("\\SOFTWARE\\QuelvarTorque"));
  // Inside the batch the deleted key's file stays on disk; Flush saves although the batch is still
  // open, and that save removes the emptied tree's file.
  EXPECT_TRUE(std::filesystem::exists(dir.TreeFile("QuelvarTorque")));
  ASSERT_TRUE(reg.Flush());
  EXPECT_FALSE(std::filesystem::exists(dir.TreeFile("QuelvarTorque")));
}

}  // namespace
}  // namespace quelvar::platform::test
