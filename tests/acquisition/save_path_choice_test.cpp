/*
 * Tests for choosing a save directory. SavePathRefusal returns nullopt for a directory that can
 * take a file, and otherwise an error text naming the system's reason and keeping the old path.
 * SavePathSpaceWarning compares the free space reported by a supplied source with the largest
 * record, and warns only when less is free.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <string>

#include "acquisition/SavePathChoice.h"
#include "platform/FailingCall.h"
#include "records/record_file_support.h"

namespace quelvar {
namespace {

using test::RecordDir;

constexpr const char* kKept = "/kept/records/";

TEST(SavePathChoice, MendedADirectoryThatTakesNoFileIsRefusedWithItsReason) {
  RecordDir dir;
  test::WriteBytes(dir.File("plain"), "x");
  const struct {
    const char* what;
    std::string chosen;
    std::optional<int> refusal;  // brought about: root writes into a directory of mode 555
    const char* reason;          // the system's text in the refusal
  } cases[] = {
      {"a directory no one can write into", "/proc/", std::nullopt, "No such file or directory"},
      {"a read-only directory", dir.Str() + "/", EACCES, "Permission denied"},
      {"beneath a regular file", dir.File("plain") + "/sub/", std::nullopt, "Not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The forced failure is armed only for the case that needs it, so the other cases meet the
    // real file system.
    std::optional<platform::FailNextCall> refused;
    if (c.refusal) refused.emplace(platform::FileCall::CreateTemporary, *c.refusal);
    const std::optional<std::string> text = SavePathRefusal(c.chosen, kKept);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "错误:目录" + c.chosen + "中不能建立文件(" + c.reason + "),存盘位置仍为: " + kKept);
    if (refused) {
      EXPECT_TRUE(refused->Happened());
    }
  }
  // Neither refusal leaves a trial file behind: the directory still holds only its own file.
  EXPECT_EQ(dir.Names(), std::set<std::string>{"plain"});
}

TEST(SavePathChoice, AWritableDirectoryIsTakenAndKeepsNoTrialFile) {
  RecordDir dir;
  test::WriteBytes(dir.File("F20240305140709.DAT"), "record");
  for (const std::string& chosen : {dir.Str(), dir.Str() + "/"}) {
    EXPECT_EQ(SavePathRefusal(chosen, kKept), std::nullopt) << chosen;
  }
  // Being accepted, with or without a trailing slash, leaves no trial file next to the existing
  // record.
  EXPECT_EQ(dir.Names(), std::set<std::string>{"F20240305140709.DAT"});
}

// Mended: a directory on a full file system was taken without a word, and
// every record after it failed. Said with the choice; the path is taken.
TEST(SavePathChoice, MendedAFullFileSystemIsWarnedOfButTheDirectoryStillTaken) {
  LiveConfig c;
  c.MaxBlock = 200;
  c.NumChn = 4;
  c.NumSamp = 600;
  const uint64_t record = LargestRecordBytes(c);
  // 104 + 40728 + 960000 = 1000832 bytes, which is 977.4KB shown rounded up as 978KB; 4096 free is
  // shown as 4KB.
  EXPECT_EQ(record, 104u + 40728u + 200u * 4u * 600u * 2u);
  const std::string chosen = "/data/records/";
  const struct {
    const char* what;
    std::optional<uint64_t> free;
    std::optional<std::string> warning;
  } cases[] = {
      {"nothing free", 0, "警告：目录/data/records/所在的磁盘已满(可用0KB，一个波形文件最多需978KB)，记录将无法保存"},
      {"less than a record", 4096,
       "警告：目录/data/records/所在的磁盘空间不足(可用4KB，一个波形文件最多需978KB)，记录将无法保存"},
      {"one record just fits", record, std::nullopt},
      {"plenty", uint64_t{1} << 40, std::nullopt},
      {"the free space cannot be asked", std::nullopt, std::nullopt},
  };
  for (const auto& k : cases) {
    std::string asked;
    // The source records which path it was asked about and returns the case's free space; nullopt
    // stands for space that cannot be found out, which brings no warning.
    const auto source = [&](const std::string& path) {
      asked = path;
      return k.free;
    };
    // A warning comes only when free space is below one record; exactly one record's worth passes.
    EXPECT_EQ(SavePathSpaceWarning(chosen, record, source), k.warning) << k.what;
    EXPECT_EQ(asked, chosen) << k.what;
  }
}

TEST(SavePathChoice, TheFreeSpaceOfARealDirectoryIsAskedOfTheSystem) {
  RecordDir dir;
  EXPECT_TRUE(platform::AvailableBytes(dir.Str()).has_value());
  // A path beneath a missing entry gives no figure rather than failing.
  EXPECT_EQ(platform::AvailableBytes(dir.File("missing") + "/sub"), std::nullopt);
  // A directory with room is taken without a warning.
  EXPECT_EQ(SavePathSpaceWarning(dir.Str(), 1, platform::AvailableBytes), std::nullopt);
}

}  // namespace
}  // namespace quelvar
