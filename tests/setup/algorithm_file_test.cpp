/*
 * Tests the algorithm-file reader and writer against file images built byte by byte: a four-byte
 * magic, a 32-bit record count, then raw AlgorithmConfig records. Records are compared as raw
 * bytes, so padding, name buffers and spare fields must survive the round trip. The tests cover
 * rewriting, empty files, the 60-record cap, clamping of counts read from disk, non-finite set
 * points, malformed headers and sizes, and the message for each status. Failures are injected
 * through FailNextCall for opening, creating the temporary file and the final rename, and every
 * failing write must leave the target and its directory as they were.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FailingCall.h"
#include "platform/GbkText.h"
#include "platform/registry_test_support.h"
#include "setup/AlgorithmFile.h"

namespace quelvar {
namespace {

namespace fs = std::filesystem;
using platform::test::ReadText;
using platform::test::TempDir;
using platform::test::WriteText;

// The size of one record on disk; a valid file is 8 header bytes plus count times this, so one
// record makes 8 + kRecord bytes.
constexpr size_t kRecord = sizeof(AlgorithmConfig);

// A record with every field set to something its neighbours do not hold.
AlgorithmConfig Sample(int i, std::string_view name) {
  // Starts from a value-initialised record so no field left unset below holds an arbitrary value
  // that the byte comparisons would trip over.
  AlgorithmConfig r{};
  // Types stay in 0..22, so every sample type is one the reader keeps; for example, i = 13 gives
  // 13 and i = 22 gives 22.
  r.Type = i % 23;
  platform::WriteGbkField(name, r.Name, sizeof r.Name);
  // Stays within 1..8; the sanitising test relies on 40 being pulled down to 8, so samples never
  // reach that clamp. For example, i = 17 gives 2.
  r.UsedChn = 1 + i % 8;
  // Each channel number is unique across records and slots, for example record 2, slot 3 holds
  // 203, so a shifted or mixed-up record shows in the comparison.
  for (int k = 0; k < kAlgorithmChannels; ++k) r.Channel[k] = 100 * i + k;
  r.SetPointNum = 1 + i % 13;
  // Every value is finite, so these records pass the reader's set-point check; record 1 holds
  // -1.0, -0.9, -0.8 and so on.
  for (int k = 0; k < kAlgorithmSetPoints; ++k) r.SetPoint[k] = 0.1f * static_cast<float>(k) - static_cast<float>(i);
  r.PreRecordTime = 120 + i;
  r.RecordTime = 5200 + i;
  r.CompressRecordTime = 600000 + i;
  // The analog and switch counts add up to 4 and both stay within 0..4; i = 13 gives 3 analog and
  // 1 switch.
  r.AssAnalogChnNum = i % 5;
  for (int k = 0; k < kAlgorithmAssociated; ++k) r.AssAnalogChn[k] = -k - i;
  r.AssSWChnNum = 4 - i % 5;
  for (int k = 0; k < kAlgorithmAssociated; ++k) r.AssSWChn[k] = 1000 + k + i;
  // Negative and different for each record, so the spare field is also covered by the byte
  // comparison.
  r.Spare = -1 - i;
  return r;
}

std::vector<AlgorithmConfig> Samples(int count) {
  std::vector<AlgorithmConfig> records;
  // Names such as "算法0" carry GBK multibyte text, so each record's name buffer holds non-ASCII
  // bytes.
  for (int i = 0; i < count; ++i) records.push_back(Sample(i, "算法" + std::to_string(i)));
  return records;
}

// A file image built by hand: magic, count, then the records' bytes, cut or
// padded to `recordBytes`.
std::string Image(std::string_view magic, int32_t count, std::span<const AlgorithmConfig> records, size_t recordBytes) {
  // The magic is taken as given, with no length check, which lets cases use wrong or lower-case
  // magics of the same four bytes.
  std::string bytes(magic);
  // The count is written in the machine's own byte order, the same order the writer is expected to
  // use on that machine.
  bytes.append(reinterpret_cast<const char*>(&count), sizeof count);
  std::string body(reinterpret_cast<const char*>(records.data()), records.size_bytes());
  // Cuts the body short or pads it with 0x5a bytes. For example, two records with 2 * kRecord - 1
  // lose their last byte, and 2 * kRecord + 1 gain one 0x5a byte.
  body.resize(recordBytes, '\x5a');
  return bytes + body;
}

// Lists only the top level of the directory; the tests use it to show that no temporary file is
// left behind after a write.
std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// Compares counts first, then every byte, so a difference in names or padding counts as a
// mismatch.
bool SameBytes(std::span<const AlgorithmConfig> a, std::span<const AlgorithmConfig> b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size_bytes()) == 0;
}

TEST(AlgorithmFile, WrittenRecordsReadBackByteForByte) {
  TempDir dir;
  const std::string path = (dir.Path() / "发电机.alg").string();
  const std::vector<AlgorithmConfig> records = {Sample(13, "定子接地"), Sample(17, "低励及失磁"),
                                                Sample(22, "负序增量方向")};
  std::string error;
  ASSERT_TRUE(WriteAlgorithmFile(path, records, error)) << error;

  // The layout on disk, checked without the reader.
  EXPECT_EQ(ReadText(path), Image("ALGO", 3, records, records.size() * kRecord));

  const AlgorithmFileResult read = ReadAlgorithmFile(path);
  ASSERT_EQ(read.Status, AlgorithmFileStatus::Ok);
  // A byte-for-byte match shows that the reader clamped nothing in records that were already in
  // range.
  EXPECT_TRUE(SameBytes(read.Records, records));
  // Decodes the GBK name back to UTF-8 to show that the stored text round-trips.
  EXPECT_EQ(platform::ReadGbkField(read.Records[2].Name, sizeof read.Records[2].Name), "负序增量方向");
  // Only the target remains, so the writer removed or renamed any temporary file.
  EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"发电机.alg"});
}

TEST(AlgorithmFile, RewritingReplacesTheWholeFile) {
  TempDir dir;
  const std::string path = (dir.Path() / "a.alg").string();
  std::string error;
  ASSERT_TRUE(WriteAlgorithmFile(path, Samples(5), error)) << error;
  const std::vector<AlgorithmConfig> fewer = {Sample(9, "过电压")};
  ASSERT_TRUE(WriteAlgorithmFile(path, fewer, error)) << error;

  // Five records replaced by one leave 8 + kRecord bytes, so the old file is replaced whole and
  // not overwritten in place.
  EXPECT_EQ(fs::file_size(path), 8 + kRecord);
  const AlgorithmFileResult read = ReadAlgorithmFile(path);
  ASSERT_EQ(read.Status, AlgorithmFileStatus::Ok);
  EXPECT_TRUE(SameBytes(read.Records, fewer));
  EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"a.alg"});
}

TEST(AlgorithmFile, NoRecordsMakeAnEmptyFile) {
  TempDir dir;
  const std::string written = (dir.Path() / "written.alg").string();
  std::string error;
  ASSERT_TRUE(WriteAlgorithmFile(written, {}, error)) << error;
  // With no records the writer emits the magic and a zero count, nothing more.
  EXPECT_EQ(ReadText(written), std::string("ALGO\0\0\0\0", 8));

  const std::string byHand = (dir.Path() / "by-hand.alg").string();
  WriteText(byHand, Image("ALGO", 0, {}, 0));
  // The writer's file and the hand-built image must both read as Empty, a separate status from Ok,
  // with no records.
  for (const std::string& path : {written, byHand}) {
    const AlgorithmFileResult read = ReadAlgorithmFile(path);
    EXPECT_EQ(read.Status, AlgorithmFileStatus::Empty) << path;
    EXPECT_TRUE(read.Records.empty()) << path;
  }
}

TEST(AlgorithmFile, OnlyTheFirstSixtyRecordsAreLoaded) {
  TempDir dir;
  const std::string path = (dir.Path() / "many.alg").string();
  const std::vector<AlgorithmConfig> records = Samples(61);
  // The count and the size agree for 61 records, so the file is valid and only the cap applies.
  WriteText(path, Image("ALGO", 61, records, 61 * kRecord));

  const AlgorithmFileResult read = ReadAlgorithmFile(path);
  ASSERT_EQ(read.Status, AlgorithmFileStatus::Ok);
  // The 61st record is dropped, yet the status stays Ok.
  ASSERT_EQ(read.Records.size(), 60u);
  EXPECT_TRUE(SameBytes(read.Records, std::span(records).first(60)));
}

TEST(AlgorithmFile, RecordsFromAFileAreSanitised) {
  TempDir dir;
  const std::string path = (dir.Path() / "damaged.alg").string();
  std::vector<AlgorithmConfig> records = Samples(2);
  // Type 99, 40 channels and -2 set points are all outside their ranges and must be clamped when
  // read.
  records[0].Type = 99;
  records[0].UsedChn = 40;
  records[0].SetPointNum = -2;
  records[1].AssAnalogChnNum = 9;
  // Fills the first 16 name bytes with no terminator among them.
  std::memcpy(records[1].Name, "0123456789ABCDEF", 16);
  WriteText(path, Image("ALGO", 2, records, 2 * kRecord));

  const AlgorithmFileResult read = ReadAlgorithmFile(path);
  ASSERT_EQ(read.Status, AlgorithmFileStatus::Ok);
  ASSERT_EQ(read.Records.size(), 2u);
  // The expected values show the clamping: type 99 becomes 0, 40 channels become 8, -2 set points
  // become 0, and 9 analog associations become 4.
  EXPECT_EQ(read.Records[0].Type, 0);
  EXPECT_EQ(read.Records[0].UsedChn, 8);
  EXPECT_EQ(read.Records[0].SetPointNum, 0);
  // Clamping a count leaves the array values it counts untouched.
  EXPECT_EQ(read.Records[0].Channel[7], records[0].Channel[7]);  // values stay
  EXPECT_EQ(read.Records[1].Type, records[1].Type);
  EXPECT_EQ(read.Records[1].AssAnalogChnNum, 4);
  // The read name is one character short of the 16 bytes copied in, so the reader ends the name
  // within those bytes.
  EXPECT_EQ(platform::ReadGbkField(read.Records[1].Name, 16), "0123456789ABCDE");
}

// One refused file: a label for the trace, the whole file image and the status it must produce.
struct BadFileCase {
  const char* what;
  std::string bytes;
  AlgorithmFileStatus status;
};

// A set point its type reads that is no finite number refuses the whole
// file, naming the algorithm and the set point as the editor names it;
// nothing of the file is loaded. Slots beyond the type's set points are not
// looked at.
TEST(AlgorithmFile, ASetPointThatIsNoNumberRefusesTheFileByName_MendedNaNReachingTheEngine) {
  std::vector<AlgorithmConfig> records = {Sample(1, "峰值"), Sample(2, "谷值"), Sample(3, "直流")};
  records[0].SetPoint[4] = std::numeric_limits<float>::quiet_NaN();  // type 1 reads one set point
  TempDir dir;
  const std::string path = (dir.Path() / "nan.alg").string();
  std::string error;
  ASSERT_TRUE(WriteAlgorithmFile(path, records, error)) << error;
  // A NaN in a slot the type does not read leaves the file loadable.
  ASSERT_EQ(ReadAlgorithmFile(path).Status, AlgorithmFileStatus::Ok);

  records[2].SetPoint[0] = std::numeric_limits<float>::infinity();
  ASSERT_TRUE(WriteAlgorithmFile(path, records, error)) << error;
  const AlgorithmFileResult read = ReadAlgorithmFile(path);
  EXPECT_EQ(read.Status, AlgorithmFileStatus::BadNumber);
  EXPECT_TRUE(read.Records.empty());
  // The problem names the record by its index in the table (2) and by its stored name, adds the
  // editor's label for the set point, and shows the value as 'inf'.
  EXPECT_EQ(read.Problem, "2号启动算法直流阈值: 'inf' 不是有效的浮点数值");
  // The BadNumber status also has a message of its own.
  EXPECT_NE(AlgorithmFileMessage(read.Status), nullptr);
}

TEST(AlgorithmFile, DamagedFilesAreRefusedWithTheirMessage) {
  const std::vector<AlgorithmConfig> two = Samples(2);
  std::vector<BadFileCase> cases;
  // A valid header with a count of 1 in little-endian byte order; its prefixes are the short
  // files.
  const std::string header("ALGO\x01\0\0\0", 8);
  // Every length from 0 to 7 bytes, the empty file included, is too small to hold the magic and
  // the count.
  for (size_t n = 0; n <= 7; ++n) {
    cases.push_back({"short", header.substr(0, n), AlgorithmFileStatus::SizeTooSmall});
  }
  const std::vector<BadFileCase> more = {
      {"other magic", Image("ALGX", 2, two, 2 * kRecord), AlgorithmFileStatus::BadMagic},
      {"lower-case magic", Image("algo", 2, two, 2 * kRecord), AlgorithmFileStatus::BadMagic},
      {"magic before size", Image("ALGX", 5, {}, 0), AlgorithmFileStatus::BadMagic},
      {"one byte short", Image("ALGO", 2, two, 2 * kRecord - 1), AlgorithmFileStatus::SizeMismatch},
      {"one byte over", Image("ALGO", 2, two, 2 * kRecord + 1), AlgorithmFileStatus::SizeMismatch},
      {"count 0, one byte over", Image("ALGO", 0, {}, 1), AlgorithmFileStatus::SizeMismatch},
      {"count -1", Image("ALGO", -1, {}, 0), AlgorithmFileStatus::SizeMismatch},
      {"count -1, one record", Image("ALGO", -1, two, kRecord), AlgorithmFileStatus::SizeMismatch},
      {"lowest count", Image("ALGO", INT32_MIN, {}, 0), AlgorithmFileStatus::SizeMismatch},
      {"huge count", Image("ALGO", 0x7fffffff, two, kRecord), AlgorithmFileStatus::SizeMismatch},
      // 536870913 x 168 + 8 is 176 in 32-bit arithmetic: the size of this file.
      {"count wrapping to the size", Image("ALGO", 536870913, two, kRecord), AlgorithmFileStatus::SizeMismatch},
  };
  cases.insert(cases.end(), more.begin(), more.end());

  TempDir dir;
  const std::string path = (dir.Path() / "bad.alg").string();
  for (const BadFileCase& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(c.bytes.size()) + " bytes");
    WriteText(path, c.bytes);
    // Confirms that each image landed on disk at its intended length before it is read.
    ASSERT_EQ(fs::file_size(path), c.bytes.size());
    const AlgorithmFileResult read = ReadAlgorithmFile(path);
    EXPECT_EQ(read.Status, c.status);
    EXPECT_TRUE(read.Records.empty());
    // Every refusal carries a message for the user.
    EXPECT_NE(AlgorithmFileMessage(read.Status), nullptr);
  }
}

// Mended: a file that could not be read, or held no algorithm, was passed
// over without a word; each is said.
TEST(AlgorithmFile, MessagesOfTheStatuses) {
  // Ok has no message, and both size statuses share one text.
  const struct {
    AlgorithmFileStatus status;
    const char* message;
  } cases[] = {
      {AlgorithmFileStatus::Ok, nullptr},
      {AlgorithmFileStatus::CannotOpen, "不能读取文件!"},
      {AlgorithmFileStatus::Empty, "文件中没有算法!"},
      {AlgorithmFileStatus::SizeTooSmall, "文件大小不对!"},
      {AlgorithmFileStatus::SizeMismatch, "文件大小不对!"},
      {AlgorithmFileStatus::BadMagic, "文件头标志错误!"},
  };
  for (const auto& c : cases) {
    const char* message = AlgorithmFileMessage(c.status);
    if (c.message == nullptr) {
      EXPECT_EQ(message, nullptr) << static_cast<int>(c.status);
    } else {
      ASSERT_NE(message, nullptr) << static_cast<int>(c.status);
      EXPECT_STREQ(message, c.message);
    }
  }
}

TEST(AlgorithmFile, WhatCannotBeOpenedIsPassedOver) {
  TempDir dir;
  const fs::path fifo = dir.Path() / "fifo.alg";
  // A FIFO has no writer, so opening it to read could wait forever; the reader must report
  // CannotOpen for it and return.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(dir.Path() / "folder.alg");
  // A missing path, a directory and a FIFO all give CannotOpen and no records.
  for (const fs::path& path : {dir.Path() / "missing.alg", dir.Path() / "folder.alg", fifo}) {
    const AlgorithmFileResult read = ReadAlgorithmFile(path.string());
    EXPECT_EQ(read.Status, AlgorithmFileStatus::CannotOpen) << path;
    EXPECT_TRUE(read.Records.empty()) << path;
  }
}

// Root reads a file of mode 000: the system's refusal is brought about instead.
TEST(AlgorithmFile, UnreadableFileIsPassedOver) {
  TempDir dir;
  const fs::path path = dir.Path() / "locked.alg";
  WriteText(path, Image("ALGO", 1, Samples(1), kRecord));
  // Makes the next open-to-read fail with EACCES.
  const platform::FailNextCall refused(platform::FileCall::OpenToRead, EACCES);
  const AlgorithmFileResult read = ReadAlgorithmFile(path.string());
  // Shows the injected failure was actually hit, so the status cannot come from some other path.
  ASSERT_TRUE(refused.Happened());
  EXPECT_EQ(read.Status, AlgorithmFileStatus::CannotOpen);
  EXPECT_TRUE(read.Records.empty());
}

// A directory that takes no new file (root writes into one of mode 555, so
// the system's refusal is brought about), and one whose rename fails after
// the temporary file was written.
TEST(AlgorithmFile, FailedWriteLeavesTheTargetAndNoTemporaryFile) {
  const struct {
    const char* what;
    platform::FileCall call;
    int err;
  } cases[] = {
      {"read-only directory", platform::FileCall::CreateTemporary, EACCES},
      {"rename refused", platform::FileCall::ReplaceTarget, EROFS},
  };
  // Each case gets a fresh directory, so a file left over from one case cannot hide another.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path path = dir.Path() / "keep.alg";
    std::string error;
    // A first write of three records gives the bytes that the failed write must leave alone.
    ASSERT_TRUE(WriteAlgorithmFile(path.string(), Samples(3), error)) << error;
    const std::string before = ReadText(path);

    const platform::FailNextCall refused(c.call, c.err);
    EXPECT_FALSE(WriteAlgorithmFile(path.string(), Samples(1), error));
    ASSERT_TRUE(refused.Happened());
    // The error text must name both the target path and the system's own text for the injected
    // errno.
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(c.err)), std::string::npos) << error;
    EXPECT_EQ(ReadText(path), before);
    // No temporary file survives, whether creating it failed or the rename that follows it did.
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"keep.alg"});
  }
}

TEST(AlgorithmFile, TargetsThatCannotBeFilesChangeNothing) {
  TempDir dir;
  const fs::path folder = dir.Path() / "folder.alg";
  fs::create_directory(folder);
  WriteText(folder / "inside", "x");
  // A non-empty directory as the target and a path inside a missing directory must both fail, with
  // nothing created, removed or replaced.
  for (const fs::path& path : {folder, dir.Path() / "no-such-folder" / "a.alg"}) {
    std::string error;
    EXPECT_FALSE(WriteAlgorithmFile(path.string(), Samples(2), error)) << path;
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"folder.alg"}) << path;
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(Names(folder), std::set<std::string>{"inside"});
  }
}

}  // namespace
}  // namespace quelvar
