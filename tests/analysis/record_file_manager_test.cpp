/*
 * Tests the record file check, repair and manager commands against files written by the support
 * helpers and then damaged byte by byte. CheckRecordFileReport turns a path into a status, a
 * report text, the user text and flags. The manager's Check writes the full path into the shared
 * historyFilePath and keeps the outcome; its later commands act on that last checked file and
 * speak through the scripted UI host, whose prompts and queued answers the tests read. The offsets
 * used follow the managed layout: a 104-byte header, a 40728-byte configuration, then blocks of
 * 2400 bytes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "analysis/RecordFileManager.h"
#include "analysis/record_file_manager_support.h"
#include "common/write_failure_expect.h"
#include "platform/GbkText.h"
#include "platform/ScriptedUiHost.h"
#include "records/RecordFileCheck.h"

namespace quelvar {
namespace {

using Kind = platform::ScriptedUiHost::Kind;
using test::kManagedBlockBytes;
using test::kManagedCommentAt;
using test::kManagedName;
using test::ReadBytes;
using test::RecordDir;
using test::WriteBytes;

// Overwrites sizeof(T) bytes at offset with the value's in-memory bytes, so the field takes the
// host byte order; offset plus sizeof(T) must lie inside bytes.
template <typename T>
void Put(std::string& bytes, size_t offset, T value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// Reads back a freshly written ManagedPackage(3): header, configuration, three blocks and the
// "abc" comment with its length word.
std::string ValidBytes() {
  RecordDir dir;
  return ReadBytes(test::WriteManaged(dir, test::ManagedPackage()));
}

// A file of an older format with a configuration block of `blockBytes`.
std::string OldFile(size_t blockBytes) {
  // An 88-byte header that starts with 'Q','V' and holds 600 as the int32 at offset 52. It is
  // followed by 600 filler bytes, the first blockBytes of a valid configuration, a count word of
  // 3, and a three-byte tail.
  std::string bytes(88, '\0');
  bytes[0] = 'Q';
  bytes[1] = 'V';
  Put<int32_t>(bytes, 52, 600);
  bytes.append(600, '\x11');
  const ConfigRecord config = test::ValidConfig();
  bytes.append(reinterpret_cast<const char*>(&config), blockBytes);
  const uint32_t n = 3;
  bytes.append(reinterpret_cast<const char*>(&n), 4);
  return bytes + "old";
}

const char* const kUnusable = "结论: 本历史数据文件不可用(";

TEST(RecordFileReport, GivesTheStatusCodeOfEachDamage) {
  struct Case {
    const char* name;
    std::function<void(std::string&)> change;
    int32_t status;
    const char* verdictName;  // the format named for a failed file
  };
  // Each case edits a copy of the valid bytes. Status 0 holds when the comment length word is
  // absent, and also when it is present with length 0. A size that differs anywhere gives
  // kCheckLength, while a data size at offset 68 one word above three blocks gives
  // kCheckHeaderFormat.
  const Case cases[] = {
      {"as written", [](std::string&) {}, 0, nullptr},
      {"comment length word missing", [](std::string& b) { b.resize(kManagedCommentAt); }, 0, nullptr},
      {"empty comment with its length word",
       [](std::string& b) { b.resize(kManagedCommentAt + 4), Put<int32_t>(b, kManagedCommentAt, 0); }, 0, nullptr},
      {"one byte short", [](std::string& b) { b.pop_back(); }, kCheckLength, "文件尺寸不匹配"},
      {"one byte long", [](std::string& b) { b.push_back('x'); }, kCheckLength, "文件尺寸不匹配"},
      {"cut inside a block", [](std::string& b) { b.resize(kManagedCommentAt - 100); }, kCheckLength, "文件尺寸不匹配"},
      {"cut inside the length word", [](std::string& b) { b.resize(kManagedCommentAt + 2); }, kCheckLength,
       "文件尺寸不匹配"},
      {"comment length beyond the file", [](std::string& b) { Put<int32_t>(b, kManagedCommentAt, INT_MAX); },
       kCheckLength, "文件尺寸不匹配"},
      {"negative comment length", [](std::string& b) { Put<int32_t>(b, kManagedCommentAt, -3); }, kCheckLength,
       "文件尺寸不匹配"},
      {"header size 103", [](std::string& b) { Put<uint32_t>(b, 0, 103); }, kCheckLength, "文件尺寸不匹配"},
      {"wrong tag", [](std::string& b) { b[9] = 'X'; }, kCheckWrongTag, "未知格式"},
      {"shorter than the header", [](std::string& b) { b.resize(50); }, kCheckWrongTag, "未知格式"},
      {"data size one word more", [](std::string& b) { Put<int32_t>(b, 68, 3 * 300 * 4 * 2 + 2); }, kCheckHeaderFormat,
       "未知格式"},
      // A continuous save killed before its first backup: header of 0 blocks,
      // its blocks, no comment. It was called of unknown format, unrepairable.
      {"no blocks counted, blocks held", [](std::string& b) { Put<int32_t>(b, 64, 0), Put<int32_t>(b, 68, 0); },
       kCheckLength, "文件尺寸不匹配"},
      {"no blocks counted, nor a whole block held",
       [](std::string& b) { Put<int32_t>(b, 64, 0), Put<int32_t>(b, 68, 0), b.resize(104 + 40728 + 100); },
       kCheckHeaderFormat, "未知格式"},
      // 65536 x 65536 x 1 x 2 is 0 in 32 bits.
      {"sizes that wrap in 32 bits",
       [](std::string& b) {
         // Offsets 64, 28 and 12 get 65536, 65536 and 1, with a data size of 0. The product times
         // 2 bytes is 2^33, which is 0 modulo 2^32, so a 32-bit product would agree with the zero
         // size; the test expects kCheckHeaderFormat rather than a pass.
         Put<int32_t>(b, 64, 65536), Put<int32_t>(b, 28, 65536), Put<int32_t>(b, 12, 1), Put<int32_t>(b, 68, 0);
       },
       kCheckHeaderFormat, "未知格式"},
      {"header channels disagree with the configuration",
       [](std::string& b) { Put<int32_t>(b, 12, 8), Put<int32_t>(b, 68, 3 * 300 * 8 * 2); }, kCheckConfiguration,
       "未知格式"},
      {"configuration rejected (ADBit 7)", [](std::string& b) { Put<int32_t>(b, 104 + 84, 7); }, kCheckConfiguration,
       "未知格式"},
      {"cut inside the configuration", [](std::string& b) { b.resize(104 + 1000); }, kCheckConfiguration, "未知格式"},
      {"first older format", [](std::string& b) { b = OldFile(kOld1ConfigBytes); }, kCheckWrongTag, "版本V0的旧文件"},
      {"second older format", [](std::string& b) { b = OldFile(kOld2ConfigBytes); }, kCheckWrongTag, "版本V1的旧文件"},
  };
  // One valid image and one path serve every case, and each case rewrites the same file.
  const std::string valid = ValidBytes();
  RecordDir dir;
  const std::string path = dir.File(kManagedName);
  for (const Case& c : cases) {
    std::string bytes = valid;
    c.change(bytes);
    WriteBytes(path, bytes);
    const RecordFileReport r = CheckRecordFileReport(path, kManagedName);
    EXPECT_EQ(r.status, c.status) << c.name;
    // valid must be true exactly when the status is 0.
    EXPECT_EQ(r.valid, c.status == 0) << c.name;
    // A failed file's report must contain the unusable-verdict line with the case's format name,
    // closed by ")!" and a blank line.
    if (c.verdictName != nullptr) {
      EXPECT_NE(r.report.find(std::string(kUnusable) + c.verdictName + ")!\r\n\r\n"), std::string::npos)
          << c.name << "\n"
          << r.report;
    }
    // Never looser than the check before a file is opened.
    if (r.valid) {
      EXPECT_TRUE(IsValidRecordFile(path)) << c.name;
    }
  }
}

TEST(RecordFileReport, ReportsAValidFileLineByLine) {
  RecordDir dir;
  const std::string path = test::WriteManaged(dir, test::ManagedPackage(3, "故障说明"));
  const RecordFileReport r = CheckRecordFileReport(path, kManagedName);
  // The whole report is compared, CRLF line by line; three blocks of 2400 bytes make 7200 bytes,
  // reported as 7KB.
  ASSERT_TRUE(r.valid);
  EXPECT_EQ(r.report,
            "结论: 可使用本历史数据文件!\r\n\r\n"
            "历史数据库:F20240305140709.DAT"
            "\r\n记录日期为:2024-03-05,14:07:09"
            "\r\n 文件版本为:2.5"
            "\r\n AD板总通道数=4,每块采样数=300,AD芯片位数=12,通道组数=1,模拟通道=4,开关通道=0"
            "\r\n 数据块数=3,其中压缩块=0,频率=1000.50 Hz"
            "\r\n 记录触发类型: 手动"
            "\r\n 要求数据容量=7KB\r\n"
            "\r\nOK! 文件内部格式正确!\r\n");
  EXPECT_EQ(r.userText, "故障说明");
  EXPECT_EQ(r.blockCount, 3);
}

TEST(RecordFileReport, TellsTheUserTextStateAndTheCompressionAndReadFailures) {
  std::string bytes = ValidBytes();
  RecordDir dir;
  const std::string path = dir.File(kManagedName);

  // Cutting at kManagedCommentAt drops the length word and gives one user-text state. An all-zero
  // length word gives another, and a length of 2^30, beyond the file, reads the same as the zero
  // length.
  bytes.resize(kManagedCommentAt);
  WriteBytes(path, bytes);
  EXPECT_EQ(CheckRecordFileReport(path, kManagedName).userText, "\r\n无用户自定义信息!");
  bytes.append(4, '\0');
  WriteBytes(path, bytes);
  EXPECT_EQ(CheckRecordFileReport(path, kManagedName).userText, "\r\n无有效的用户自定义信息!");
  Put<int32_t>(bytes, kManagedCommentAt, 1 << 30);
  WriteBytes(path, bytes);
  EXPECT_EQ(CheckRecordFileReport(path, kManagedName).userText, "\r\n无有效的用户自定义信息!");

  Put<int32_t>(bytes, kManagedCommentAt, 0);
  Put<int32_t>(bytes, 80, 2);  // compressed blocks
  Put<int32_t>(bytes, 72, 16);
  Put<int32_t>(bytes, 88, 2);  // trigger kind
  WriteBytes(path, bytes);
  const std::string report = CheckRecordFileReport(path, kManagedName).report;
  // With the compressed count set to 2, the report adds the ratio field between the compressed
  // count and the frequency.
  EXPECT_NE(report.find(",其中压缩块=2,压缩比=16,频率="), std::string::npos) << report;
  EXPECT_NE(report.find("记录触发类型: 模拟量通道"), std::string::npos) << report;

  // Mended: a check that stops before the comment gives an empty user text;
  // the box once kept the comment of the file checked before.
  bytes[9] = 'X';
  WriteBytes(path, bytes);
  EXPECT_EQ(CheckRecordFileReport(path, kManagedName).userText, "");

  // A 50-byte file fails before its header is read, so the report begins with the read-failure
  // line and is followed by the verdict.
  WriteBytes(path, bytes.substr(0, 50));
  EXPECT_EQ(CheckRecordFileReport(path, kManagedName)
                .report.rfind("错误: 读文件内容失败!\r\n\r\n" + std::string(kUnusable), 0),
            0u);
  // A missing file gives kCheckCannotOpen and a short report with no verdict line.
  const RecordFileReport missing = CheckRecordFileReport(dir.File("none.DAT"), "none.DAT");
  EXPECT_EQ(missing.status, kCheckCannotOpen);
  EXPECT_EQ(missing.report, "非法的文件名!");
}

TEST(RecordFileReport, MendedAFileThatCannotBeReadEmptiesTheUserText) {
  RecordDir dir;
  WriteBytes(dir.File("empty.DAT"), "");
  WriteBytes(dir.File("short.DAT"), ValidBytes().substr(0, 50));
  std::filesystem::create_directory(dir.File("folder.DAT"));
  // The FIFO has no writer, so the check must find it unreadable without hanging on it.
  ASSERT_EQ(::mkfifo(dir.File("fifo.DAT").c_str(), 0600), 0);
  // Each of an empty file, a file that is too short, a directory, a FIFO and a missing file must
  // report invalid and unreadable, with an empty user text.
  for (const char* name : {"empty.DAT", "short.DAT", "folder.DAT", "fifo.DAT", "none.DAT"}) {
    const RecordFileReport r = CheckRecordFileReport(dir.File(name), name);
    EXPECT_FALSE(r.valid) << name;
    EXPECT_TRUE(r.unreadable) << name;
    EXPECT_EQ(r.userText, "") << name;
  }
  // A file that reads but fails before its comment is no unreadable file.
  std::string bytes = ValidBytes();
  bytes[9] = 'X';
  WriteBytes(dir.File(kManagedName), bytes);
  EXPECT_FALSE(CheckRecordFileReport(dir.File(kManagedName), kManagedName).unreadable);
  WriteBytes(dir.File(kManagedName), ValidBytes());
  EXPECT_FALSE(CheckRecordFileReport(dir.File(kManagedName), kManagedName).unreadable);
}

// --- The manager's commands ---------------------------------------------------

class ManagerTest : public ::testing::Test {
 protected:
  RecordDir dir;
  std::string historyFilePath;
  platform::ScriptedUiHost ui;
  // Members are built in declaration order, so manager must stay declared after historyFilePath
  // and ui, which it is given. Check writes the checked path into historyFilePath.
  RecordFileManager manager{historyFilePath, ui};

  // Joins every message prompt as "caption: text" lines for the failure output.
  std::string Messages() const {
    std::string all;
    for (const auto& p : ui.PromptsOf(Kind::Message)) all += p.caption + ": " + p.text + "\n";
    return all;
  }
};

TEST_F(ManagerTest, CheckKeepsThePathAndTheLastFailureCode) {
  std::string bytes = ValidBytes();
  bytes.pop_back();
  WriteBytes(dir.File("cut.DAT"), bytes);
  test::WriteManaged(dir, test::ManagedPackage());

  manager.Check(dir.Str(), "cut.DAT");
  EXPECT_EQ(historyFilePath, dir.File("cut.DAT"));
  EXPECT_FALSE(manager.CheckedFileValid());
  // A failed length check stores kCheckLength, and that status allows a repair.
  EXPECT_EQ(manager.RecordCheckStatus(), kCheckLength);
  EXPECT_TRUE(manager.RepairAllowed());

  // A trailing slash on the directory gives the same full path as none.
  manager.Check(dir.Str() + "/", kManagedName);
  EXPECT_EQ(historyFilePath, dir.File(kManagedName));
  EXPECT_TRUE(manager.CheckedFileValid());
  EXPECT_EQ(manager.RecordCheckStatus(), kCheckLength);  // a pass leaves it
  // A file that passed cannot be repaired.
  EXPECT_FALSE(manager.RepairAllowed());
  EXPECT_EQ(manager.CheckedBlockCount(), 3);
}

TEST_F(ManagerTest, RepairedCopyHoldsTheWholeBlocksPassesAndLeavesTheOriginalUntouched) {
  struct Case {
    const char* name;
    std::function<void(std::string&)> change;
    int32_t blocks;
  };
  // Each damaged file is repaired into a -Fix copy that holds only whole blocks. Cutting 100 bytes
  // before the comment keeps 2 of 3 blocks. A zero block count with the blocks still present is
  // recounted from the data, which also gives 2 after the cut.
  const Case cases[] = {
      {"cut inside the third block", [](std::string& b) { b.resize(kManagedCommentAt - 100); }, 2},
      {"one byte long", [](std::string& b) { b.push_back('x'); }, 3},
      {"comment length beyond the file", [](std::string& b) { Put<int32_t>(b, kManagedCommentAt, INT_MAX); }, 3},
      {"header size 103", [](std::string& b) { Put<uint32_t>(b, 0, 103); }, 3},
      {"killed continuous save: no blocks counted, no comment",
       [](std::string& b) { Put<int32_t>(b, 64, 0), Put<int32_t>(b, 68, 0), b.resize(kManagedCommentAt - 100); }, 2},
  };
  const std::string valid = ValidBytes();
  for (const Case& c : cases) {
    std::string bytes = valid;
    c.change(bytes);
    const std::string source = dir.File("F1.DAT");
    WriteBytes(source, bytes);
    manager.Check(dir.Str(), "F1.DAT");
    ASSERT_TRUE(manager.RepairAllowed()) << c.name;
    std::string report;
    const auto copy = manager.Repair(report);
    ASSERT_TRUE(copy.has_value()) << c.name << ": " << report;
    EXPECT_EQ(*copy, "F1-Fix.DAT");
    // The source file must be byte-for-byte unchanged after the repair.
    EXPECT_EQ(ReadBytes(source), bytes) << c.name;

    const std::string copyPath = dir.File(*copy);
    EXPECT_TRUE(IsValidRecordFile(copyPath)) << c.name;
    const RecordFileReport checked = CheckRecordFileReport(copyPath, *copy);
    EXPECT_TRUE(checked.valid) << c.name << "\n" << checked.report;
    EXPECT_EQ(checked.header.BlockCount, c.blocks) << c.name;
    // The copy carries a fixed user text in place of the source's comment.
    EXPECT_EQ(checked.userText, "修复的历史数据文件") << c.name;
    const std::string copied = ReadBytes(copyPath);
    const size_t data = c.blocks * kManagedBlockBytes;
    // The copy must equal the source from the configuration through its kept blocks. The header is
    // left out because the copy's header can differ, for example in block count.
    EXPECT_EQ(copied.substr(104, 40728 + data), bytes.substr(104, 40728 + data)) << c.name;
    // A successful repair shows no prompt at all.
    EXPECT_TRUE(ui.prompts.empty()) << Messages();
  }
}

TEST_F(ManagerTest, RepairRefusesWhatCannotBeRepairedAndWritesNothing) {
  const std::string valid = ValidBytes();
  // The manager's own refusals: files that failed another check, or passed.
  for (const auto& change : std::initializer_list<std::function<void(std::string&)>>{
           [](std::string&) {}, [](std::string& b) { b[9] = 'X'; }, [](std::string& b) { Put<int32_t>(b, 68, 2); },
           [](std::string& b) { Put<int32_t>(b, 104 + 84, 7); }}) {
    std::string bytes = valid;
    change(bytes);
    WriteBytes(dir.File("F1.DAT"), bytes);
    manager.Check(dir.Str(), "F1.DAT");
    std::string report;
    EXPECT_FALSE(manager.Repair(report).has_value());
  }
  // Each refused attempt adds one message, and the last one carries the refusal text and caption.
  ASSERT_EQ(ui.PromptsOf(Kind::Message).size(), 4u);
  EXPECT_EQ(ui.prompts.back().text, "此文件不能修复");
  EXPECT_EQ(ui.prompts.back().caption, "修复操作无效");

  // The repair's own refusals of a source as it finds it.
  struct Case {
    const char* name;
    std::function<void(std::string&)> change;
  };
  const Case cases[] = {
      {"shorter than header and configuration", [](std::string& b) { b.resize(40832 - 1); }},
      {"no whole block", [](std::string& b) { b.resize(40832 + kManagedBlockBytes - 1); }},
      {"block size 0", [](std::string& b) { Put<int32_t>(b, 28, 0); }},
      {"negative channels", [](std::string& b) { Put<int32_t>(b, 12, -4); }},
  };
  for (const Case& c : cases) {
    std::string bytes = valid;
    c.change(bytes);
    WriteBytes(dir.File("F2.DAT"), bytes);
    // RepairRecordFile reads the source itself and refuses it when it lacks a whole configuration
    // or a whole block, or has a block size of 0 or a negative channel count; no copy is created.
    const RepairOutcome outcome = RepairRecordFile(dir.File("F2.DAT"));
    EXPECT_TRUE(outcome.refused) << c.name;
    EXPECT_FALSE(std::filesystem::exists(dir.File("F2-Fix.DAT"))) << c.name;
  }
}

TEST_F(ManagerTest, ACopyThatCannotBeCreatedIsReportedAndNoPartOfItIsLeft) {
  std::string bytes = ValidBytes();
  bytes.pop_back();
  WriteBytes(dir.File("F1.DAT"), bytes);
  // A directory in the copy's place cannot be replaced by a file.
  std::filesystem::create_directories(dir.File("F1-Fix.DAT") + "/inside");
  manager.Check(dir.Str(), "F1.DAT");
  std::string report;
  // The report names the copy's path and the reason. The blocking directory stays, and no other
  // file appears.
  EXPECT_FALSE(manager.Repair(report).has_value());
  EXPECT_EQ(report, "提示：建立新文件失败!\r\n文件：" + dir.File("F1-Fix.DAT") + "\r\n原因：不是普通文件");
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"F1.DAT", "F1-Fix.DAT"}));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("F1-Fix.DAT")));
}

// -Fix goes before the last dot of the file name only: a dot in a directory name is ignored, and a
// name without a dot gets -Fix at its end.
TEST(RecordFileRepair, CopyPathInsertsFixBeforeTheExtension) {
  EXPECT_EQ(RepairedCopyPath("/d/F20240305140709.DAT"), "/d/F20240305140709-Fix.DAT");
  EXPECT_EQ(RepairedCopyPath("/d.x/record"), "/d.x/record-Fix");
  EXPECT_EQ(RepairedCopyPath("/d/a.b.DAT"), "/d/a.b-Fix.DAT");
}

TEST_F(ManagerTest, UserTextUpdateRoundTripsAndLeavesNoTail) {
  const std::string path = test::WriteManaged(dir, test::ManagedPackage(3, "a rather long first comment"));
  const std::string before = ReadBytes(path);
  // Each text replaces the old comment, encoded as GBK after the blocks. Whether the new text is
  // shorter, empty or longer, the file ends right after the length word and the text. Everything
  // before the length word is unchanged.
  for (const std::string text : {"新说明\r\n第二行", "", "longer text than before, by some way, 更长"}) {
    // The update acts on the file of the last check, so each round checks first.
    manager.Check(dir.Str(), kManagedName);
    ASSERT_TRUE(manager.UpdateUserText(text)) << Messages();
    const RecordFileReport r = CheckRecordFileReport(path, kManagedName);
    EXPECT_TRUE(r.valid) << r.report;
    const std::string gbk = platform::Utf8ToGbk(text);
    // An empty text is stored as a zero-length comment, which the report shows as having no valid
    // user text.
    EXPECT_EQ(r.userText, text.empty() ? "\r\n无有效的用户自定义信息!" : text);
    const std::string after = ReadBytes(path);
    EXPECT_EQ(after.size(), kManagedCommentAt + 4 + gbk.size());
    EXPECT_EQ(after.substr(0, kManagedCommentAt), before.substr(0, kManagedCommentAt));
  }
  EXPECT_TRUE(ui.prompts.empty()) << Messages();
}

// The file's text is GBK: "m²" was written as "m?" without a word.
TEST_F(ManagerTest, AUserTextGbkCannotHoldIsRefusedByItsCharacterAndNothingWritten) {
  const std::string path = test::WriteManaged(dir, test::ManagedPackage());
  const std::string before = ReadBytes(path);
  manager.Check(dir.Str(), kManagedName);
  // ² has no GBK encoding, so the update is refused with a warning naming the text and that
  // character, and the file stays byte-identical.
  EXPECT_FALSE(manager.UpdateUserText("截面 4 m²"));
  EXPECT_EQ(ReadBytes(path), before);
  const auto messages = ui.PromptsOf(Kind::Message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "标识信息: '截面 4 m²' 中的字符 '²' 不能保存（GBK 字符集中没有）");
  EXPECT_EQ(messages[0].caption, "警告");
}

TEST_F(ManagerTest, UserTextUpdateReportsEveryFailureAndWritesNothingThen) {
  const std::string path = test::WriteManaged(dir, test::ManagedPackage());

  // Nothing checked.
  EXPECT_FALSE(manager.UpdateUserText("x"));
  // With no check, the update is refused with the no-file message; the three later failures each
  // show an error naming the path and a reason.
  ASSERT_EQ(ui.prompts.size(), 1u);
  EXPECT_EQ(ui.prompts[0].text, "未选定有效文件");
  EXPECT_EQ(ui.prompts[0].caption, "更新说明信息无效");

  // The file was replaced by another record after the check.
  manager.Check(dir.Str(), kManagedName);
  const std::string other = ReadBytes(test::WriteManaged(dir, test::ManagedPackage(2), "other.DAT"));
  // Another valid record of 2 blocks replaces the checked file, and the update must notice this
  // and leave the file as it is.
  WriteBytes(path, other);
  EXPECT_FALSE(manager.UpdateUserText("x"));
  EXPECT_EQ(ReadBytes(path), other);

  // Cut inside its samples after the check: no hole of zeros is written.
  const std::string good = ReadBytes(test::WriteManaged(dir, test::ManagedPackage()));
  manager.Check(dir.Str(), kManagedName);
  // Cutting 40 bytes removes the 7-byte comment and 33 bytes of the last block. Writing a comment
  // at its old offset would leave a gap of zeros, so the update must refuse.
  const std::string cut = good.substr(0, good.size() - 40);
  WriteBytes(path, cut);
  EXPECT_FALSE(manager.UpdateUserText("x"));
  EXPECT_EQ(ReadBytes(path), cut);

  // The file is gone.
  std::filesystem::remove(path);
  // With the file removed, the update must fail without creating the file again.
  EXPECT_FALSE(manager.UpdateUserText("x"));
  EXPECT_FALSE(std::filesystem::exists(path));

  const auto messages = ui.PromptsOf(Kind::Message);
  ASSERT_EQ(messages.size(), 4u);
  // Message 0 is the no-check refusal; messages 1 to 3 each begin with the failure line and the
  // path.
  for (size_t i = 1; i < 4; ++i) {
    // The file and why it could not be written.
    EXPECT_EQ(messages[i].text.rfind("更新标识信息失败!\r\n文件：" + path + "\r\n原因：", 0), 0u) << messages[i].text;
    EXPECT_EQ(messages[i].caption, "错误");
  }
}

TEST_F(ManagerTest, DeleteAsksFirstAndDeletesOnlyWhenConfirmed) {
  const std::string path = test::WriteManaged(dir, test::ManagedPackage());
  EXPECT_FALSE(manager.DeleteCheckedFile());  // nothing checked: refused without a question
  ASSERT_EQ(ui.prompts.size(), 1u);
  EXPECT_EQ(ui.prompts[0].text, "未选定有效文件");
  EXPECT_EQ(ui.prompts[0].caption, "删除操作无效");

  manager.Check(dir.Str(), kManagedName);
  // Queued answers are taken by the next yes/no question. No keeps the file and leaves the checked
  // state valid.
  ui.messageAnswers.push_back(platform::MsgResult::No);
  EXPECT_FALSE(manager.DeleteCheckedFile());
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_TRUE(manager.CheckedFileValid());
  EXPECT_EQ(ui.prompts.back().buttons, platform::MsgButtons::YesNo);
  EXPECT_NE(ui.prompts.back().text.find(path), std::string::npos);

  ui.messageAnswers.push_back(platform::MsgResult::Yes);
  EXPECT_TRUE(manager.DeleteCheckedFile());
  EXPECT_FALSE(std::filesystem::exists(path));
  // What is gone cannot be confirmed.
  EXPECT_FALSE(manager.CheckedFileValid());
}

TEST_F(ManagerTest, ConfirmNeedsAPassedCheck) {
  EXPECT_FALSE(manager.ConfirmSelection());
  ASSERT_EQ(ui.prompts.size(), 1u);
  EXPECT_EQ(ui.prompts[0].text, "未选定有效文件");
  EXPECT_EQ(ui.prompts[0].caption, "确定操作无效");
  test::WriteManaged(dir, test::ManagedPackage());
  manager.Check(dir.Str(), kManagedName);
  EXPECT_TRUE(manager.ConfirmSelection());
  // A passed check confirms without a prompt, so the count stays at the one earlier refusal.
  EXPECT_EQ(ui.prompts.size(), 1u);
}

TEST(RecordFileManagerRange, ClampsTheBlockRange) {
  struct Case {
    const char* begin;
    const char* end;
    int32_t blocks;
    int32_t wantBegin, wantEnd;
  };
  // Both ends are parsed as integers, with spaces and a leading plus sign allowed. Letters or a
  // fraction give 0, and a number too large for 32 bits still clamps to the last block. Values are
  // clamped to [0, blocks-1], and an end before the begin is raised to the begin. With no blocks,
  // both ends are 0.
  const Case cases[] = {
      {"0", "9", 10, 0, 9},           {"2", "5", 10, 2, 5},   {"-3", "99", 10, 0, 9},  {"7", "3", 10, 7, 7},
      {"abc", "", 10, 0, 0},          {"12", "12", 10, 9, 9}, {" 4 ", "+6", 10, 4, 6}, {"1.5", "3", 10, 0, 3},
      {"99999999999", "5", 10, 9, 9}, {"3", "4", 0, 0, 0},
  };
  for (const Case& c : cases) {
    const auto [begin, end] = ClampBlockRange(c.begin, c.end, c.blocks);
    EXPECT_EQ(begin, c.wantBegin) << c.begin << ".." << c.end;
    EXPECT_EQ(end, c.wantEnd) << c.begin << ".." << c.end;
  }
}

TEST(RecordFileManagerList, ListsMatchingFilesCaseIgnoredAndNoDirectories) {
  RecordDir dir;
  for (const char* name : {"F1.DAT", "f2.dat", "G3.DAT", "F4.DAT.bak", "notes"}) WriteBytes(dir.File(name), "x");
  std::filesystem::create_directory(dir.File("F5.DAT"));
  // The mask is matched against the whole name with case ignored, so "F4.DAT.bak" fails "F*.DAT".
  // "*.*" also matches "notes", which has no dot. Results come in byte order, so uppercase names
  // precede "f2.dat", and the directory F5.DAT is excluded.
  EXPECT_EQ(ListMatchingFiles(dir.Str(), "F*.DAT"), (std::vector<std::string>{"F1.DAT", "f2.dat"}));
  EXPECT_EQ(ListMatchingFiles(dir.Str(), "*.*"),
            (std::vector<std::string>{"F1.DAT", "F4.DAT.bak", "G3.DAT", "f2.dat", "notes"}));
  EXPECT_EQ(ListSubdirectories(dir.Str()), (std::vector<std::string>{"F5.DAT"}));
  // A name with '*' counts as a mask; a plain file name does not.
  EXPECT_TRUE(IsFileMask("F*.DAT"));
  EXPECT_FALSE(IsFileMask("F1.DAT"));
}

}  // namespace
}  // namespace quelvar
