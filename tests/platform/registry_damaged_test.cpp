/*
 * Checks how FileRegistry treats a tree file it cannot use: text that fails to parse, a file whose
 * open is refused, a directory in the file's place and a file over the size limit. In each case
 * the tree starts empty, the file is moved aside under a .reg.bad name with the first free number,
 * and one problem is reported naming the file, the cause and the new name. When every aside name
 * is taken, the file stays where it is and saves of that tree fail instead.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/FailingCall.h"
#include "platform/FileRegistry.h"
#include "registry_test_support.h"

namespace quelvar::platform::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using namespace std::string_literals;

constexpr const char* kTree = "QuelvarTorque";
constexpr const char* kDamagedKey = "\\SOFTWARE\\QuelvarTorque\\Color";
const std::string kGood = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QuelvarTorque\\Color]\n\"Keep\"=dword:00000001\n";

// After a damaged file: the tree is empty, the file is kept aside, the problem is
// reported once, and the next save writes a good file.
void ExpectRecovered(const TempDir& dir, FileRegistry& reg, const std::string& original, const std::string& detail) {
  EXPECT_EQ(reg.ReadInt32(kDamagedKey, "Keep"), std::nullopt);
  EXPECT_FALSE(reg.KeyExists("\\SOFTWARE\\QuelvarTorque"));
  const auto bad = dir.Software() / "QuelvarTorque.reg.bad";
  EXPECT_FALSE(std::filesystem::exists(dir.TreeFile(kTree)));
  EXPECT_EQ(ReadText(bad), original);
  const auto problems = reg.TakeProblems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_THAT(problems[0], HasSubstr(dir.TreeFile(kTree).string()));
  EXPECT_THAT(problems[0], HasSubstr(detail));
  EXPECT_THAT(problems[0], HasSubstr("已另存为 " + bad.string()));

  // The fresh value is read back through a new registry, so the save went to the tree's usual file
  // and left the set-aside copy as it was.
  ASSERT_TRUE(reg.WriteInt32(kDamagedKey, "Fresh", 2));
  ASSERT_TRUE(reg.Flush());
  FileRegistry again(dir.Path());
  EXPECT_EQ(again.ReadInt32(kDamagedKey, "Fresh"), 2);
  // Nothing parsed before the damage comes back with the next save.
  EXPECT_THAT(again.ValueNames(kDamagedKey), ElementsAre("Fresh"));
  EXPECT_THAT(again.TakeProblems(), IsEmpty());
  EXPECT_EQ(ReadText(bad), original);
}

TEST(RegistryDamagedFile, StartsEmptyAndKeepsTheFileAside) {
  struct Case {
    const char* what;
    std::string text;
    std::string detail;
  };
  // A section name with 100000 nested components, which the case below expects to be refused as a
  // bad key name.
  std::string tooDeep = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QuelvarTorque";
  for (int i = 0; i < 100000; ++i) tooDeep += "\\k";
  // kGood.substr(10) drops the 10 characters of the REGEDIT4 line and the blank line after it, so
  // the file starts at its section. A seven-digit dword, a \d escape inside quotes, and a section
  // of QuelvarTorque1, whose name merely begins with this tree's name, must each be refused.
  const Case cases[] = {
      {"garbage", "this is not a registry file\n", "第 1 行"},
      {"empty file", "", "第 1 行"},
      {"missing header", kGood.substr(10), "第 1 行"},
      {"truncated hex", kGood + "\"Bin\"=hex:0a,f", "第 5 行: 十六进制字节有误"},
      {"hex continued past the end", kGood + "\"Bin\"=hex:0a,\\\n", "第 5 行"},
      {"bad dword", kGood + "\"N\"=dword:1234567\n", "第 5 行: dword 值有误"},
      {"non-hex dword", kGood + "\"N\"=dword:0000000g\n", "第 5 行: dword 值有误"},
      {"bad escape", kGood + "\"S\"=\"C:\\dir\"\n", "第 5 行: 引号内的转义字符有误"},
      {"section of another tree", kGood + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QuelvarTorque1]\n",
       "第 5 行: 节不在本树之内"},
      {"section above the tree", kGood + "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n", "第 5 行: 节不在本树之内"},
      {"section nested too deep", kGood + tooDeep + "]\n", "第 5 行: 键名有误"},
      {"value type we do not store", kGood + "\"E\"=hex(2):41,00\n", "第 5 行: 未知的值类型"},
      {"value before any section", "REGEDIT4\n\"N\"=dword:00000001\n", "第 2 行"},
      {"binary junk bytes", kGood + "\x01\x00\xff\xfe\x80junk"s, "第 5 行"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a new directory, so an earlier case's .reg.bad cannot change the aside name.
    TempDir dir;
    WriteText(dir.TreeFile(kTree), c.text);
    FileRegistry reg(dir.Path());
    ExpectRecovered(dir, reg, c.text, c.detail);
  }
}

// Root reads a file of mode 000: the system's refusal is brought about instead.
TEST(RegistryDamagedFile, FileThatCannotBeReadIsTreatedAlike) {
  TempDir dir;
  WriteText(dir.TreeFile(kTree), kGood);
  // Forces the next open for reading to fail with EACCES, since a run as root would read even a
  // mode 000 file.
  const FailNextCall refused(FileCall::OpenToRead, EACCES);
  FileRegistry reg(dir.Path());
  EXPECT_EQ(reg.ReadInt32(kDamagedKey, "Keep"), std::nullopt);
  // The first read must already have gone through the failing open.
  ASSERT_TRUE(refused.Happened());
  ExpectRecovered(dir, reg, kGood, "无法读取");
}

// Unreadable even for root: a directory where the file should be.
TEST(RegistryDamagedFile, DirectoryInPlaceOfTheFileIsSetAside) {
  TempDir dir;
  std::filesystem::create_directories(dir.TreeFile(kTree));
  FileRegistry reg(dir.Path());
  EXPECT_FALSE(reg.KeyExists("\\SOFTWARE\\QuelvarTorque"));
  EXPECT_THAT(reg.TakeProblems(), ElementsAre(HasSubstr("无法读取(不是普通文件)")));
  EXPECT_TRUE(std::filesystem::is_directory(dir.Software() / "QuelvarTorque.reg.bad"));
  ASSERT_TRUE(reg.WriteInt32(kDamagedKey, "Fresh", 2));
  ASSERT_TRUE(reg.Flush());
  EXPECT_EQ(FileRegistry(dir.Path()).ReadInt32(kDamagedKey, "Fresh"), 2);
}

TEST(RegistryDamagedFile, OversizedFileIsDamagedWithoutBeingRead) {
  TempDir dir;
  WriteText(dir.TreeFile(kTree), kGood);
  // One byte over the limit; the resize leaves a sparse file, so no 64 MiB has to be written.
  std::filesystem::resize_file(dir.TreeFile(kTree), kMaxRegistryFileSize + 1);  // sparse
  FileRegistry reg(dir.Path());
  EXPECT_EQ(reg.ReadInt32(kDamagedKey, "Keep"), std::nullopt);
  EXPECT_THAT(reg.TakeProblems(), ElementsAre(HasSubstr("大于 64 MiB")));
  // The aside file keeps its full size, so the file itself was moved aside whole.
  EXPECT_EQ(std::filesystem::file_size(dir.Software() / "QuelvarTorque.reg.bad"), kMaxRegistryFileSize + 1);
}

TEST(RegistryDamagedFile, EarlierDamagedFilesAreNotOverwritten) {
  TempDir dir;
  WriteText(dir.Software() / "QuelvarTorque.reg.bad", "first");
  WriteText(dir.Software() / "QuelvarTorque.reg.bad1", "second");
  WriteText(dir.TreeFile(kTree), "third");
  FileRegistry reg(dir.Path());
  EXPECT_FALSE(reg.KeyExists("\\SOFTWARE\\QuelvarTorque"));
  // .reg.bad and .reg.bad1 are taken, so the new name is .reg.bad2, and neither earlier file is
  // touched.
  EXPECT_THAT(reg.TakeProblems(),
              ElementsAre(HasSubstr("已另存为 " + (dir.Software() / "QuelvarTorque.reg.bad2").string())));
  EXPECT_EQ(ReadText(dir.Software() / "QuelvarTorque.reg.bad"), "first");
  EXPECT_EQ(ReadText(dir.Software() / "QuelvarTorque.reg.bad1"), "second");
  EXPECT_EQ(ReadText(dir.Software() / "QuelvarTorque.reg.bad2"), "third");
}

TEST(RegistryDamagedFile, FileThatCannotBeSetAsideIsNeverOverwritten) {
  TempDir dir;
  WriteText(dir.Software() / "QuelvarTorque.reg.bad", "old");
  // With .reg.bad and .reg.bad1 to .reg.bad99 all taken, the damaged file cannot be set aside.
  for (int i = 1; i <= 99; ++i) WriteText(dir.Software() / ("QuelvarTorque.reg.bad" + std::to_string(i)), "old");
  const std::string damaged = kGood + "\"N\"=dword:xyz\n";
  WriteText(dir.TreeFile(kTree), damaged);

  FileRegistry reg(dir.Path());
  EXPECT_EQ(reg.ReadInt32(kDamagedKey, "Keep"), std::nullopt);
  EXPECT_THAT(reg.TakeProblems(), ElementsAre(HasSubstr("无法另存")));

  // For this tree the write is refused but still kept in memory, and Flush fails rather than
  // overwrite the damaged file.
  EXPECT_FALSE(reg.WriteInt32(kDamagedKey, "Fresh", 2));
  EXPECT_EQ(reg.ReadInt32(kDamagedKey, "Fresh"), 2);  // the run goes on with it in memory
  EXPECT_FALSE(reg.Flush());
  EXPECT_THAT(reg.TakeProblems(), ElementsAre(HasSubstr("设置 QuelvarTorque 未保存")));
  EXPECT_EQ(ReadText(dir.TreeFile(kTree)), damaged);

  // Other trees are saved as usual.
  EXPECT_TRUE(reg.WriteInt32("\\SOFTWARE\\QuelvarTorque1", "Instance", 1));
}

}  // namespace
}  // namespace quelvar::platform::test
