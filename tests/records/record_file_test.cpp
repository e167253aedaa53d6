/*
 * Checks the record file module from the header to the finished file. MakeRecordFileHeader must
 * set its fixed fields and refuse sample counts whose byte size a 32-bit DataBytes cannot hold.
 * WriteRecordFile must lay out the 104-byte header, the configuration record, the sample words and
 * a length-prefixed GBK comment. Further tests cover the wrap-around order of CopyRingBlocks,
 * record names derived from and parsed back to start times, and a failed write leaving its
 * directory as it was. Each test writes into its own RecordDir, and FailNextCall makes a call fail
 * where file modes cannot make it fail for root.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/DayTime.h"
#include "platform/FailingCall.h"
#include "platform/GbkText.h"
#include "record_file_support.h"
#include "records/RecordFile.h"
#include "records/RecordFileCheck.h"
#include "records/RecordFileNaming.h"

namespace quelvar {
namespace {

using test::MakePackage;
using test::ReadBytes;
using test::RecordDir;
using test::SomeStartTime;

// Copies sizeof(T) bytes from the offset into a zeroed value, so an unaligned offset is fine.
// Nothing checks that offset + sizeof(T) stays within bytes; the caller must keep it in range.
template <typename T>
T At(const std::string& bytes, size_t offset) {
  T value{};
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// --- Header ---------------------------------------------------------------

TEST(RecordHeader, HasItsFixedFieldsTheGivenValuesAndZeroReservedBytes) {
  RecordHeaderValues v;
  v.NumChn = 6, v.Total_Line = 2, v.Analog_Num = 5, v.SW_Num = 16, v.NumSamp = 250, v.MaxMultiFreq = 4;
  v.ChannelRate = 1234.5f, v.ADBit = 14, v.StartTime = 45000.25, v.PreBlocks = 3, v.TriggerPoint = 77;
  v.BlockCount = 13, v.CompressRatio = 8, v.CompressType = 2, v.CompressBlocks = 4, v.DataGap = 1;
  v.TriggerKind = 2, v.TriggerChannel = 9, v.TriggerAlgorithm = 11, v.TriggerEdge = 5;
  // The result is tested and then dereferenced, because a refused header comes back empty (see the
  // next test).
  const auto made = MakeRecordFileHeader(v);
  ASSERT_TRUE(made);
  const RecordFileHeader& h = *made;
  EXPECT_EQ(h.HeaderSize, 104u);
  EXPECT_EQ(h.VersionMajor, 2);
  EXPECT_EQ(h.VersionMinor, 5);
  EXPECT_EQ(std::string(h.Tag, 2), "QV");
  EXPECT_EQ(h.Reserved1[0] | h.Reserved1[1], 0);
  EXPECT_EQ(h.Reserved2[0] | h.Reserved2[1] | h.Reserved2[2] | h.Reserved2[3], 0);
  EXPECT_EQ(h.NumChn, 6);
  EXPECT_EQ(h.Total_Line, 2);
  EXPECT_EQ(h.Analog_Num, 5);
  EXPECT_EQ(h.SW_Num, 16);
  EXPECT_EQ(h.NumSamp, 250);
  EXPECT_EQ(h.MaxMultiFreq, 4);
  EXPECT_EQ(h.ChannelRate, 1234.5f);
  EXPECT_EQ(h.ADBit, 14);
  EXPECT_EQ(h.StartTime, 45000.25);
  EXPECT_EQ(h.PreBlocks, 3);
  EXPECT_EQ(h.TriggerPoint, 77);
  EXPECT_EQ(h.BlockCount, 13);
  // Two bytes per sample word: 13 blocks × 250 samples × 6 channels × 2 = 39000.
  EXPECT_EQ(h.DataBytes, 13 * 250 * 6 * 2);
  EXPECT_EQ(h.CompressRatio, 8);
  EXPECT_EQ(h.CompressType, 2);
  EXPECT_EQ(h.CompressBlocks, 4);
  EXPECT_EQ(h.DataGap, 1);
  EXPECT_EQ(h.TriggerKind, 2);
  EXPECT_EQ(h.TriggerChannel, 9);
  EXPECT_EQ(h.TriggerAlgorithm, 11);
  EXPECT_EQ(h.TriggerEdge, 5);
}

TEST(RecordHeader, RefusesASampleCountDataBytesCannotHold) {
  struct Case {
    int32_t blocks, samp, chn;
    bool made;
  };
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  // With 1 block and 1 sample, kMax / 2 channels give kMax − 1 bytes, which fits; one channel more
  // gives kMax + 1, which does not. 200 × 30000 × 400 × 2 = 4.8e9, which exceeds int32 but not
  // int64. Negative factors are refused even when their product is positive.
  const Case cases[] = {
      {0, 300, 4, true},           {1, 1, kMax / 2, true},  // the largest that fits
      {1, 1, kMax / 2 + 1, false},                          // one word more
      {200, 30000, 400, false},                             // fits 64 bits, not 32
      {kMax, kMax, kMax, false},                            // beyond 64 bits
      {-13, 300, 4, false},        {13, -300, -4, false},   // a positive product of negative factors
  };
  for (const Case& c : cases) {
    RecordHeaderValues v;
    v.BlockCount = c.blocks, v.NumSamp = c.samp, v.NumChn = c.chn;
    const auto made = MakeRecordFileHeader(v);
    EXPECT_EQ(made.has_value(), c.made) << c.blocks << " x " << c.samp << " x " << c.chn;
    if (made) {
      // The expected value is widened to int64 before multiplying so that it cannot overflow
      // itself.
      EXPECT_EQ(made->DataBytes, int64_t{c.blocks} * c.samp * c.chn * 2);
    }
  }
}

// --- Layout ---------------------------------------------------------------

TEST(RecordFileLayout, ThirteenBlocksOfThreeHundredRowsOfFourWordsAreWhereTheyBelong) {
  RecordDir dir;
  // Three pre-trigger blocks within thirteen in all, each 300 rows of 4 channels.
  const RecordPackage package = MakePackage(3, 3 + 10, 300, 4, SomeStartTime());
  const WriteResult result = WriteRecordFile(dir.Str(), package);
  ASSERT_TRUE(result.ok) << result.error;
  const std::string bytes = ReadBytes(dir.File(result.fileName));

  // 13 × 300 × 4 × 2 = 31200 sample bytes.
  const int64_t dataBytes = 13 * 300 * 4 * 2;
  // 40832 is the 104-byte header plus the 40728-byte configuration record. The final 4 bytes are
  // the comment length, written even for an empty comment.
  ASSERT_EQ(bytes.size(), 40832u + dataBytes + 4);
  EXPECT_TRUE(IsValidRecordFile(dir.File(result.fileName)));
  // The raw byte offsets of the header fields pin the on-disk layout independently of the struct
  // definition.
  EXPECT_EQ(At<int32_t>(bytes, 64), 13);  // BlockCount
  EXPECT_EQ(At<int32_t>(bytes, 68), dataBytes);
  EXPECT_EQ(At<int32_t>(bytes, 56), 3);  // PreBlocks
  EXPECT_EQ(std::memcmp(bytes.data(), &package.header, 104), 0);
  EXPECT_EQ(std::memcmp(bytes.data() + 104, &package.config, 40728), 0);
  EXPECT_EQ(std::memcmp(bytes.data() + 40832, package.samples.data(), dataBytes), 0);
  // An empty comment leaves a zero length and nothing after it.
  EXPECT_EQ(At<uint32_t>(bytes, 40832 + dataBytes), 0u);
}

TEST(RecordFileLayout, TheCommentFollowsAsLengthAndGbkBytes) {
  RecordDir dir;
  const std::string comment = "线路2 A相接地\r\nline 2";
  const RecordPackage package = MakePackage(0, 2, 10, 3, SomeStartTime(), comment);
  const WriteResult result = WriteRecordFile(dir.Str(), package);
  ASSERT_TRUE(result.ok) << result.error;
  const std::string bytes = ReadBytes(dir.File(result.fileName));

  const std::string gbk = platform::Utf8ToGbk(comment);
  // Guards the test itself: if the conversion left the text unchanged, the comparison below could
  // not show which form was stored.
  ASSERT_NE(gbk, comment);  // the text is stored converted, not as UTF-8
  // The samples end at 40832 + 2 × 10 × 3 × 2 = 40952, where the comment length begins.
  const size_t at = 40832 + 2 * 10 * 3 * 2;
  ASSERT_EQ(bytes.size(), at + 4 + gbk.size());
  EXPECT_EQ(At<uint32_t>(bytes, at), gbk.size());
  EXPECT_EQ(bytes.substr(at + 4), gbk);
  EXPECT_TRUE(IsValidRecordFile(dir.File(result.fileName)));
}

// --- Ring order -----------------------------------------------------------

TEST(RecordRingCopy, TakesTheBlocksInFileOrderAcrossTheRingEnd) {
  constexpr int32_t kBlocks = 12;
  constexpr int32_t kBlockWords = 5;
  std::vector<uint16_t> ring(kBlocks * kBlockWords);
  // Every word names its block.
  for (size_t i = 0; i < ring.size(); ++i) ring[i] = static_cast<uint16_t>(i / kBlockWords);

  struct Case {
    int32_t first, last;
    std::vector<int> blocks;
  };
  // first..last is inclusive. When first lies past last, the copy runs to the ring's end and
  // continues from block 0, so {4, 3} yields all twelve blocks.
  const Case cases[] = {
      {kBlocks - 2, 3, {kBlocks - 2, kBlocks - 1, 0, 1, 2, 3}},
      {2, 5, {2, 3, 4, 5}},
      {7, 7, {7}},
      {kBlocks - 1, 0, {kBlocks - 1, 0}},
      {4, 3, {4, 5, 6, 7, 8, 9, 10, 11, 0, 1, 2, 3}},  // the whole ring, oldest first
      {0, kBlocks - 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> out;
    // The arguments are the ring, its length in words, its block count, the words per block, then
    // the first and last block.
    ASSERT_TRUE(CopyRingBlocks(ring.data(), ring.size(), kBlocks, kBlockWords, c.first, c.last, out));
    std::vector<uint16_t> expected;
    for (int block : c.blocks) expected.insert(expected.end(), kBlockWords, static_cast<uint16_t>(block));
    EXPECT_EQ(out, expected) << c.first << ".." << c.last;
  }
}

TEST(RecordRingCopy, RefusesPositionsAndSizesOutsideTheRing) {
  std::vector<uint16_t> ring(10 * 4);
  struct Case {
    size_t words;
    int32_t blocks, blockWords, first, last;
  };
  // A refusal comes when first or last lies outside 0..blocks−1, when fewer words are given than
  // blocks × blockWords (39 < 40), or when the block count or block size is not positive.
  const Case cases[] = {
      {40, 10, 4, 10, 3}, {40, 10, 4, 2, 10}, {40, 10, 4, -1, 3},
      {40, 10, 4, 2, -1}, {39, 10, 4, 0, 1},  // the ring is shorter than its blocks
      {40, 0, 4, 0, 0},   {40, 10, 0, 0, 0},  {40, 10, -4, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> out{1, 2, 3};
    EXPECT_FALSE(CopyRingBlocks(ring.data(), c.words, c.blocks, c.blockWords, c.first, c.last, out))
        << c.words << " " << c.blocks << " " << c.blockWords << " " << c.first << " " << c.last;
    // out starts as {1, 2, 3}, so this shows that a refusal clears it rather than leaving it
    // untouched.
    EXPECT_TRUE(out.empty());
  }
}

// --- Names ----------------------------------------------------------------

TEST(RecordFileNames, AreTheStartTimeToTheSecond) {
  // The name is F, the start time as yyyymmddhhmmss, then .DAT.
  EXPECT_EQ(RecordFileName(SomeStartTime()), "F20240305140709.DAT");
  // Milliseconds are cut off, not rounded: 09.999 s still names second 09.
  EXPECT_EQ(RecordFileName(platform::EncodeDayCount({2024, 3, 5, 14, 7, 9, 999})), "F20240305140709.DAT");
  // 1 + 14 + 4 = 19 characters.
  EXPECT_EQ(RecordFileName(platform::EncodeDayCount({1999, 12, 31, 23, 59, 59, 0})).size(), 19u);
}

TEST(RecordFileNames, ARecordOfATakenSecondGetsTheNextFreeSecondAndKeepsItsStartTime) {
  struct Case {
    platform::CivilDateTime start;
    std::vector<std::string> names;
  };
  // The second case starts at 59.5 s, which still names second 59; the taken names then push the
  // next records across the year's end.
  const Case cases[] = {
      {{2024, 3, 5, 14, 7, 9, 0}, {"F20240305140709.DAT", "F20240305140710.DAT", "F20240305140711.DAT"}},
      {{2024, 12, 31, 23, 59, 59, 500}, {"F20241231235959.DAT", "F20250101000000.DAT", "F20250101000001.DAT"}},
  };
  for (const Case& c : cases) {
    RecordDir dir;
    const double start = platform::EncodeDayCount(c.start);
    std::string firstBytes;
    for (size_t i = 0; i < c.names.size(); ++i) {
      // Each file gets a different comment, so the first file's bytes would show if a later write
      // replaced it.
      const WriteResult result = WriteRecordFile(dir.Str(), MakePackage(1, 2, 20, 2, start, std::to_string(i)));
      ASSERT_TRUE(result.ok) << result.error;
      EXPECT_EQ(result.fileName, c.names[i]);
      RecordFileHeader header;
      ConfigRecord config;
      ASSERT_TRUE(ReadRecordConfig(dir.File(result.fileName), config, &header));
      // Only the name moves to a free second; the header keeps the requested start time.
      EXPECT_EQ(header.StartTime, start);
      if (i == 0) firstBytes = ReadBytes(dir.File(result.fileName));
    }
    EXPECT_TRUE(ReadBytes(dir.File(c.names[0])) == firstBytes) << "the first file was changed";
    // A count equal to the names written shows that no temporary file was left behind.
    EXPECT_EQ(dir.Names().size(), c.names.size());  // no temporary file left
  }
}

TEST(RecordFileNames, StandForTheirTimeOnlyWhenTheirFourteenCharactersAreADateAndTime) {
  const struct {
    const char* name;
    std::optional<platform::CivilDateTime> time;
  } cases[] = {
      {"F20240305140709.DAT", platform::CivilDateTime{2024, 3, 5, 14, 7, 9, 0}},
      {"F20241231235959.DAT", platform::CivilDateTime{2024, 12, 31, 23, 59, 59, 0}},
      {"F20240230000000.DAT", std::nullopt},  // no 30 February
      {"F20241301000000.DAT", std::nullopt},
      {"F20240305240000.DAT", std::nullopt},
      {"F20240305140760.DAT", std::nullopt},
      {"F00000101000000.DAT", std::nullopt},
      {"F2024030514070X.DAT", std::nullopt},
      {"F20240305140709.dat", std::nullopt},
      {"F2024030514070.DAT", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The name is accepted only with an uppercase F, fourteen digits forming a real calendar date
    // and time, and an uppercase .DAT. Year 0000, hour 24, second 60 and a thirteen-digit time are
    // all refused.
    const std::optional<double> time = RecordNameTime(c.name);
    ASSERT_EQ(time.has_value(), c.time.has_value());
    if (time) {
      EXPECT_EQ(*time, platform::EncodeDayCount(*c.time));
    }
  }
}

TEST(RecordFileNames, TheNewestOfADirectoryIsTheLatestRegularFileNamedForASecondInTheRange) {
  RecordDir dir;
  const int64_t all = kLastRecordNameSecond;
  // An empty directory yields an empty name.
  EXPECT_EQ(NewestRecordFileName(dir.Str(), 0, all), "");
  // Of these files, only the first two count. 20249999999999 is no date, and notes.txt is not
  // named like a record.
  for (const char* name : {"F20240305140709.DAT", "F20240305140712.DAT", "F20249999999999.DAT", "notes.txt"}) {
    test::WriteBytes(dir.File(name), "x");
  }
  // A directory named like a later record is passed over because it is not a regular file.
  std::filesystem::create_directory(dir.File("F20250101000000.DAT"));
  EXPECT_EQ(NewestRecordFileName(dir.Str(), 0, all), "F20240305140712.DAT");
  const int64_t first = *RecordNameSecond("F20240305140709.DAT");
  // The range first..first+2 takes 14:07:09 but not 14:07:12, which is three seconds later.
  EXPECT_EQ(NewestRecordFileName(dir.Str(), first, first + 2), "F20240305140709.DAT");
  EXPECT_EQ(NewestRecordFileName(dir.Str(), first + 1, first + 2), "");
  // A directory that does not exist gives an empty name rather than an error.
  EXPECT_EQ(NewestRecordFileName(dir.File("gone"), 0, all), "");
}

// --- Failure --------------------------------------------------------------

TEST(RecordFileWriteFailure, LeavesNoFileAndSaysWhy) {
  RecordDir dir;
  const std::string plainFile = dir.File("plain");
  test::WriteBytes(plainFile, "x");
  const std::string refusing = dir.File("refusing");
  // Mode 0755 leaves this directory writable by its owner, so its permission failure comes from
  // the injected call failure.
  ASSERT_EQ(::mkdir(refusing.c_str(), 0755), 0);

  struct Case {
    const char* what;
    std::string directory;
    RecordPackage package;
    // Either the system's error text or a fragment of the writer's own message.
    const char* cause;  // in the error text
    // A refusal brought about where no directory gives it to root (one of
    // mode 555 takes root's files).
    std::optional<std::pair<platform::FileCall, int>> refusal;
  };
  RecordPackage shortSamples = MakePackage(0, 2, 10, 2, SomeStartTime());
  // One sample word short of what the header's counts require.
  shortSamples.samples.pop_back();
  std::vector<Case> cases;
  const RecordPackage good = MakePackage(0, 2, 10, 2, SomeStartTime());
  cases.push_back({"the directory is a regular file", plainFile, good, "Not a directory", std::nullopt});
  cases.push_back({"the directory does not exist", dir.File("missing"), good, "No such file", std::nullopt});
  cases.push_back({"the directory is relative", "records", good, "绝对路径", std::nullopt});
  cases.push_back({"the samples do not match the header", dir.Str(), shortSamples, "不符", std::nullopt});
  cases.push_back({"the directory is not writable", refusing, good, "Permission denied",
                   std::pair{platform::FileCall::CreateTemporary, EACCES}});

  for (Case& c : cases) {
    // Armed only for cases with a refusal, and disarmed when the iteration's scope ends.
    std::optional<platform::FailNextCall> refused;
    if (c.refusal) refused.emplace(c.refusal->first, c.refusal->second);
    const WriteResult result = WriteRecordFile(c.directory, std::move(c.package));
    if (refused) {
      // Shows that the write reached the failing call, so the error did not come from an earlier
      // check.
      EXPECT_TRUE(refused->Happened()) << c.what;
    }
    EXPECT_FALSE(result.ok) << c.what;
    EXPECT_NE(result.error.find(c.cause), std::string::npos) << c.what << ": " << result.error;
    // Only the two entries made above remain: no record, partial file or temporary file.
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"plain", "refusing"})) << c.what;
    EXPECT_TRUE(std::filesystem::is_empty(refusing)) << c.what;
  }
}

}  // namespace
}  // namespace quelvar
