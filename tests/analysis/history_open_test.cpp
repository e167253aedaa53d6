#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>

#include "RecordFileForTest.h"
#include "acquisition/RecordCompletion.h"
#include "analysis/HistoryOpen.h"
#include "units/DisplayReading.h"

namespace {

using namespace quelvar;
namespace fs = std::filesystem;

class HistoryOpen : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::path(testing::TempDir()) / ("quelvar-history-" + std::to_string(getpid()) + "-" +
                                          testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
};

// Ten blocks of four rows, the trigger in block 3 row 2, the last three
// blocks compressed.
test::TestRecord TenBlocks() {
  test::TestRecord t;
  t.compressBlocks = 3;
  t.compressRatio = 5;
  return t;
}

struct RangeCase {
  const char* what;
  bool whole;
  int32_t begin, end;
  // Expected
  int32_t openBegin, openEnd, triggerBlock, triggerOffset, compressedBlocks, compressStart;
};

TEST_F(HistoryOpen, RangesOpenTheirBlocksWithTheirOwnOriginAndCompressedTail) {
  const RangeCase cases[] = {
      {"whole file", true, 5, 6, 0, 9, 3, 2, 3, 7},
      {"first blocks", false, 0, 4, 0, 4, 3, 2, 0, 0},
      {"last blocks", false, 6, 9, 6, 9, 0, 0, 3, 1},
      {"one block, the trigger's", false, 3, 3, 3, 3, 0, 2, 0, 0},
      // Mended: a range ending before the trigger block starts its time at 0.
      {"ends before the trigger block", false, 0, 2, 0, 2, 0, 0, 0, 0},
      {"reaches into the tail", false, 2, 8, 2, 8, 1, 2, 2, 5},
      {"inside the tail", false, 8, 9, 8, 9, 0, 0, 2, 0},
      {"past the end", false, 8, 20, 8, 9, 0, 0, 2, 0},
      {"begins past the end", false, 12, 15, 9, 9, 0, 0, 1, 0},
      {"end below begin", false, 5, 2, 5, 5, 0, 0, 0, 0},
      {"negative begin", false, -3, 4, 0, 4, 3, 2, 0, 0},
  };
  const std::string path = test::WriteTestRecord(dir / "F1.DAT", TenBlocks());
  const int32_t numChn = test::BuildTestRecord(TenBlocks()).header.NumChn;
  const int32_t blockWords = 4 * numChn;
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    OpenedRecordFile opened;
    ASSERT_EQ(ReadRecordForHistory({path, c.whole, c.begin, c.end}, opened), RecordOpenStatus::Ok);
    EXPECT_EQ(opened.range.begin, c.openBegin);
    EXPECT_EQ(opened.range.end, c.openEnd);
    const int32_t count = c.openEnd - c.openBegin + 1;
    const RangePlacement& p = opened.placement;
    EXPECT_EQ(p.blockCount, count);
    EXPECT_EQ(p.triggerBlock, c.triggerBlock);
    EXPECT_EQ(p.triggerOffset, c.triggerOffset);
    EXPECT_EQ(p.compressedBlocks, c.compressedBlocks);
    EXPECT_EQ(p.compressStart, c.compressStart);
    // Exactly the range's words, then the one word more.
    ASSERT_EQ(opened.samples.size(), static_cast<size_t>(count) * blockWords + 1);
    EXPECT_EQ(opened.samples.front(), test::TestWord(c.openBegin, 0, 0));
    EXPECT_EQ(opened.samples[opened.samples.size() - 2], test::TestWord(c.openEnd, 3, numChn - 1));
    EXPECT_EQ(opened.samples.back(), 0);
  }
}

TEST_F(HistoryOpen, AnOpenedRangeBecomesTheHistoryRecordWithItsOwnCompressedPart) {
  const std::string path = test::WriteTestRecord(dir / "F1.DAT", TenBlocks());
  struct Case {
    int32_t begin, end;
    int32_t dispCompressed, dispCompressStart, dispCompressBlocks;
  } cases[] = {
      {0, 9, 1, 7, 3},
      // Mended: a range short of the tail is not compressed at all, and one
      // that reaches it counts only its own compressed blocks.
      {0, 6, 0, -1, -1},
      {4, 7, 1, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.begin);
    OpenedRecordFile opened;
    ASSERT_EQ(ReadRecordForHistory({path, false, c.begin, c.end}, opened), RecordOpenStatus::Ok);
    LiveConfig live;
    live.NumChn = opened.header.NumChn;
    live.NumSamp = 4;
    live.Total_Line = 2;
    live.Analog_Num = 2;
    HistoryRecord h;
    h.Synced = 1;
    DisplayDescriptor d;
    d.DispCompressStart = d.DispCompressBlocks = -1;
    d.DispCompressed = 1;
    SetOpenedRecordCompression(opened, d);
    TakeOpenedRecord(opened, live, h);
    EXPECT_EQ(h.BlockCount, c.end - c.begin + 1);
    EXPECT_EQ(h.CompressedBlocks, c.dispCompressed ? c.dispCompressBlocks : 0);
    EXPECT_EQ(h.CompressRatio, 5);
    EXPECT_EQ(h.FrqSamp, 5000.0f);
    EXPECT_EQ(h.StartTime, 46000.5);
    EXPECT_EQ(h.NumChn, live.NumChn);
    EXPECT_EQ(h.Comment, "试验记录");
    EXPECT_EQ(h.Valid, 1);
    EXPECT_EQ(h.Synced, 0);
    EXPECT_EQ(h.Samples.front(), test::TestWord(c.begin, 0, 0));
    EXPECT_TRUE(opened.samples.empty());
    EXPECT_EQ(d.DispCompressed, c.dispCompressed);
    EXPECT_EQ(d.DispCompressStart, c.dispCompressStart);
    EXPECT_EQ(d.DispCompressBlocks, c.dispCompressBlocks);
    if (c.dispCompressed) {
      EXPECT_EQ(d.DispCompressRatio, 5);
    }
  }
}

// The tail's start as every view reads it, for a range opened from a file
// while the live ring was on show (its oldest block 6, its tail numbered from
// block 3): the record's own blocks count from its range's first.
TEST_F(HistoryOpen, AnOpenedRangesTailStartsWhereItsCompressedBlocksBeginWhateverTheRingShowedBefore) {
  const std::string path = test::WriteTestRecord(dir / "F1.DAT", TenBlocks());
  struct Case {
    const char* what;
    int32_t begin, end;
    int64_t start;  // first compressed display point; the range's points when none
  } cases[] = {
      {"whole file", 0, 9, 28},
      {"last blocks", 6, 9, 4},
      {"inside the tail", 8, 9, 0},
      {"short of the tail", 0, 4, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppState s;
    s.config.NumSamp = 4;
    s.config.MaxMultiFreq = 1;
    DisplayDescriptor& d = s.display;
    d.DispBlocks = 12;
    d.DispFirstBlock = 6;
    d.DispCompressStart = 3;
    d.DispCompressBlocks = 2;
    OpenedRecordFile opened;
    ASSERT_EQ(ReadRecordForHistory({path, false, c.begin, c.end}, opened), RecordOpenStatus::Ok);
    s.config.NumChn = opened.header.NumChn;
    SetOpenedRecordCompression(opened, d);
    TakeOpenedRecord(opened, s.config, s.history);
    PointDisplayAtHistory(s);
    ASSERT_EQ(d.DispPoints, (c.end - c.begin + 1) * 4);
    const int64_t start = CompressedStartPoint(d, 4, 1);
    EXPECT_EQ(d.DispCompressed, c.start < d.DispPoints ? 1 : 0);
    if (d.DispCompressed == 1) {
      EXPECT_EQ(start, c.start);
    }
    // Up to there a point is a sample; from there on it stands for the
    // middle of 5.
    for (int64_t p = 0; p < d.DispPoints; ++p) {
      EXPECT_EQ(SamplePositionOfPoint(d, start, p), p < c.start ? p : c.start + (p - c.start) * 5 + 2) << p;
    }
  }
}

TEST_F(HistoryOpen, TheCommentIsTheFilesOrTheStandInWhenItHasNoLengthWord) {
  struct Case {
    std::optional<std::string> comment;
    std::string expected;
  } cases[] = {
      {std::string("第一次 试验"), "第一次 试验"},
      {std::string(), ""},
      {std::nullopt, kNoRecordComment},
  };
  for (const Case& c : cases) {
    test::TestRecord t;
    t.comment = c.comment;
    const std::string path = test::WriteTestRecord(dir / "F1.DAT", t);
    OpenedRecordFile opened;
    ASSERT_EQ(ReadRecordForHistory({path, true, 0, 0}, opened), RecordOpenStatus::Ok) << c.expected;
    HistoryRecord h;
    TakeOpenedRecord(opened, LiveConfig{}, h);
    EXPECT_EQ(h.Comment, c.expected);
  }
}

// The damage, applied to the bytes of a good file.
struct DamageCase {
  const char* what;
  void (*damage)(std::vector<uint8_t>& bytes);
};

template <typename T>
void Put(std::vector<uint8_t>& bytes, size_t offset, T value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

TEST_F(HistoryOpen, DamagedOrForeignFilesAreRefusedWithoutTouchingTheResult) {
  const DamageCase cases[] = {
      {"cut in the samples", [](std::vector<uint8_t>& b) { b.resize(b.size() - 30); }},
      {"cut in the header", [](std::vector<uint8_t>& b) { b.resize(60); }},
      {"cut in the configuration", [](std::vector<uint8_t>& b) { b.resize(20000); }},
      {"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
      {"bytes after the comment", [](std::vector<uint8_t>& b) { b.push_back(0); }},
      {"wrong tag", [](std::vector<uint8_t>& b) { b[8] = 'X'; }},
      {"wrong header size", [](std::vector<uint8_t>& b) { Put<uint32_t>(b, 0, 88); }},
      {"data size not the blocks'", [](std::vector<uint8_t>& b) { Put<int32_t>(b, 68, 16); }},
      {"no blocks",
       [](std::vector<uint8_t>& b) {
         Put<int32_t>(b, 64, 0);
         Put<int32_t>(b, 68, 0);
       }},
      // The product overflows 64 bits when taken in one go.
      {"huge counts",
       [](std::vector<uint8_t>& b) {
         Put<int32_t>(b, 64, INT32_MAX);
         Put<int32_t>(b, 28, INT32_MAX);
         Put<int32_t>(b, 12, INT32_MAX);
       }},
      {"header and configuration disagree",
       [](std::vector<uint8_t>& b) {
         Put<int32_t>(b, 20, 1);  // header Analog_Num
       }},
      {"invalid configuration", [](std::vector<uint8_t>& b) { Put<uint32_t>(b, 104, 40000); }},
      {"comment longer than the file",
       [](std::vector<uint8_t>& b) {
         // The length word stands before the comment's 8 GBK bytes.
         Put<uint32_t>(b, b.size() - 12, 0xFFFFFFF0u);
       }},
      {"a text file",
       [](std::vector<uint8_t>& b) {
         const std::string text = "QV, but only a note\n";
         b.assign(text.begin(), text.end());
       }},
  };
  const test::TestRecordBytes good = test::BuildTestRecord(test::TestRecord{});
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = good.bytes;
    c.damage(bytes);
    const std::string path = test::WriteBytes(dir / "F1.DAT", bytes);
    OpenedRecordFile opened;
    EXPECT_EQ(ReadRecordForHistory({path, true, 0, 0}, opened), RecordOpenStatus::NotARecord);
    EXPECT_EQ(opened.config, nullptr);
    EXPECT_TRUE(opened.samples.empty());
    EXPECT_FALSE(opened.comment.has_value());
  }
}

TEST_F(HistoryOpen, WhatIsNoRegularFileCannotBeOpened) {
  OpenedRecordFile opened;
  EXPECT_EQ(ReadRecordForHistory({(dir / "none.DAT").string(), true, 0, 0}, opened), RecordOpenStatus::CannotOpen);
  EXPECT_EQ(ReadRecordForHistory({dir.string(), true, 0, 0}, opened), RecordOpenStatus::CannotOpen);
}

TEST_F(HistoryOpen, TheScreenStartsTwoPointsBeforeTheTriggerAtEveryRateAndTriggerSource) {
  // The recorder leaves a switch input's trigger in rows and an algorithm's
  // (any type) in display points; a manual record's is 0. Blocks of 100 rows,
  // the trigger in block 2.
  struct Source {
    const char* what;
    int32_t kind, offset;
    int32_t rowsPerOffset;  // 1 when the offset counts rows, 0 when points
  } const sources[] = {
      {"manual", 0, 0, 0},
      {"switch input, row 5", 1, 5, 1},
      {"algorithm, point 5", 2, 5, 0},
      {"algorithm, point 397 of a 4-rate block", 2, 397, 0},
  };
  for (const Source& s : sources) {
    for (const int32_t multi : {1, 2, 4}) {
      if (s.offset >= 100 * multi) continue;  // no such point in the block
      SCOPED_TRACE(std::string(s.what) + ", MaxMultiFreq " + std::to_string(multi));
      HistoryRecord h;
      h.TriggerType = s.kind;
      h.TriggerBlock = 2;
      h.TriggerOffset = s.offset;
      const int32_t trigger = 2 * 100 * multi + s.offset * (s.rowsPerOffset ? multi : 1);
      EXPECT_EQ(HistoryScrollPoint(h, 100, multi), trigger - 2);
    }
  }
  struct Edge {
    int32_t kind, triggerBlock, triggerOffset, numSamp, maxMultiFreq, expected;
  } const edges[] = {
      {1, 0, 1, 100, 1, 0},  // the trigger in the first two points
      {2, 0, 1, 100, 4, 0},
      {1, 0, 1, 100, 4, 2},  // row 1 is point 4
      {0, 0, 0, 100, 3, 0},
      {2, INT32_MAX, INT32_MAX, INT32_MAX, 8, INT32_MAX},
      {1, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
      {2, -5, 3, 100, 2, 0},
  };
  for (const Edge& c : edges) {
    HistoryRecord h;
    h.TriggerType = c.kind;
    h.TriggerBlock = c.triggerBlock;
    h.TriggerOffset = c.triggerOffset;
    EXPECT_EQ(HistoryScrollPoint(h, c.numSamp, c.maxMultiFreq), c.expected)
        << c.kind << " " << c.triggerBlock << " " << c.maxMultiFreq;
  }
}

TEST_F(HistoryOpen, TheRunLogNamesTheTrigger) {
  struct Case {
    int32_t kind, channel, algorithm, edge;
    std::string expected;
  } cases[] = {
      {0, 4, 5, 6, "手动"},
      {1, 7, 0, 3, "开关量通道第 7 号\r\n 触发类型: 上升沿"},
      {2, 12, 3, 1, "模拟量通道第 12 号\r\n 算法编号第3号\r\n 算法类型: 超过峰值"},
      {9, 1, 1, 1, ""},
  };
  for (const Case& c : cases) {
    RecordFileHeader h{};
    h.TriggerKind = c.kind;
    h.TriggerChannel = c.channel;
    h.TriggerAlgorithm = c.algorithm;
    h.TriggerEdge = c.edge;
    EXPECT_EQ(OpenedRecordLogText(h, "2025-12-11 08:00:00"),
              "\r\n选中历史数据:2025-12-11 08:00:00\r\n 触发类型为: " + c.expected);
  }
}

}  // namespace

namespace {

TEST_F(HistoryOpen, TheOpenedWordsAreTheProcesssOwnAndTheFileStaysAsItWas) {
  const std::string path = test::WriteTestRecord(dir / "F1.DAT", TenBlocks());
  const std::vector<uint8_t> before = test::BuildTestRecord(TenBlocks()).bytes;
  OpenedRecordFile opened;
  ASSERT_EQ(ReadRecordForHistory({path, false, 2, 4}, opened), RecordOpenStatus::Ok);
  HistoryRecord h;
  TakeOpenedRecord(opened, LiveConfig{}, h);
  // Changed in place (as the skew correction does) and grown (as the
  // derived data do): the file keeps its bytes.
  h.Samples[0] = 0xBEEF;
  h.Samples.back() = 0xBEEF;
  EXPECT_EQ(h.Samples[0], 0xBEEF);
  h.Samples.push_back(7);
  EXPECT_EQ(h.Samples[0], 0xBEEF);
  EXPECT_EQ(h.Samples[1], test::TestWord(2, 0, 1));
  std::ifstream f(path, std::ios::binary);
  const std::vector<uint8_t> after((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(after, before);
}

TEST_F(HistoryOpen, TheWordAfterTheSamplesIsZeroAlsoWhereTheFileEndsOnAPageBoundary) {
  // No comment, and the samples end exactly at a 4096-byte boundary.
  test::TestRecord t;
  t.comment = std::nullopt;
  t.blocks = 1;
  t.preBlocks = 0;
  const int32_t numChn = test::BuildTestRecord(t).header.NumChn;
  t.numSamp = 0;
  for (int32_t n = 1; n < 100000 && t.numSamp == 0; ++n) {
    if ((kRecordFileDataOffset + uint64_t{static_cast<uint32_t>(n * numChn)} * 2) % 4096 == 0) t.numSamp = n;
  }
  ASSERT_GT(t.numSamp, 0);
  const std::string path = test::WriteTestRecord(dir / "F1.DAT", t);
  ASSERT_EQ(fs::file_size(path) % 4096, 0u);
  OpenedRecordFile opened;
  ASSERT_EQ(ReadRecordForHistory({path, true, 0, 0}, opened), RecordOpenStatus::Ok);
  ASSERT_EQ(opened.samples.size(), static_cast<size_t>(t.numSamp) * numChn + 1);
  EXPECT_EQ(opened.samples[opened.samples.size() - 2], test::TestWord(0, t.numSamp - 1, numChn - 1));
  EXPECT_EQ(opened.samples.back(), 0);
}

}  // namespace

// Mended: a record file cut short by another program while its samples were
// shown ended the program (SIGBUS) at the first read of a lost page. Now every
// word can still be read: those the file lost read 0, the rest as written,
// and the record says once that its file changed.
TEST_F(HistoryOpen, AFileCutShortWhileShownCanStillBeReadAndSaysSoOnce) {
  test::TestRecord t;
  t.numSamp = 1000;
  t.blocks = 40;
  t.preBlocks = 0;
  const int32_t numChn = test::BuildTestRecord(t).header.NumChn;
  const std::string path = test::WriteTestRecord(dir / "F1.DAT", t);
  constexpr uint64_t kCut = 100000;
  ASSERT_GT(fs::file_size(path), kCut + 65536);
  OpenedRecordFile opened;
  ASSERT_EQ(ReadRecordForHistory({path, true, 0, 0}, opened), RecordOpenStatus::Ok);
  ASSERT_TRUE(opened.samples.IsFileView());
  HistoryRecord h;
  h.Samples.swap(opened.samples);
  h.Valid = 1;
  // An in-memory change (as the skew correction makes) where the file stays.
  h.Samples[1] = 0xBEEF;
  const void* reported = nullptr;
  EXPECT_FALSE(TakeRecordFileChange(h, reported));

  fs::resize_file(path, kCut);
  size_t lost = 0;
  const size_t words = static_cast<size_t>(t.blocks) * t.numSamp * numChn;
  for (int32_t b = 0; b < t.blocks; ++b) {
    for (int32_t r = 0; r < t.numSamp; ++r) {
      for (int32_t w = 0; w < numChn; ++w) {
        const size_t i = (static_cast<size_t>(b) * t.numSamp + r) * numChn + w;
        const bool kept = kRecordFileDataOffset + 2 * i + 2 <= kCut;
        const uint16_t expected = i == 1 ? 0xBEEF : kept ? test::TestWord(b, r, w) : 0;
        if (!kept) ++lost;
        ASSERT_EQ(h.Samples[i], expected) << "block " << b << " row " << r << " word " << w;
      }
    }
  }
  EXPECT_GT(lost, words / 2);
  EXPECT_TRUE(h.Samples.FileChanged());
  EXPECT_EQ(TakeRecordFileChange(h, reported), "记录文件已被改变: " + path);
  EXPECT_FALSE(TakeRecordFileChange(h, reported));
}

// A cut that has not been read over yet is told all the same.
TEST_F(HistoryOpen, AFileCutShortIsToldBeforeALostWordIsRead) {
  test::TestRecord t;
  t.numSamp = 1000;
  t.blocks = 40;
  const std::string path = test::WriteTestRecord(dir / "F1.DAT", t);
  OpenedRecordFile opened;
  ASSERT_EQ(ReadRecordForHistory({path, true, 0, 0}, opened), RecordOpenStatus::Ok);
  HistoryRecord h;
  h.Samples.swap(opened.samples);
  h.Valid = 1;
  const void* reported = nullptr;
  fs::resize_file(path, kRecordFileDataOffset + 10);
  EXPECT_EQ(TakeRecordFileChange(h, reported), "记录文件已被改变: " + path);
}

// The guard takes only the faults of record views: any other bus error
// still ends the process.
TEST(HistoryOpenDeathTest, OtherBusErrorsStillEndTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const fs::path dir = fs::path(testing::TempDir()) / ("quelvar-bus-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string path = test::WriteTestRecord(dir / "F1.DAT", test::TestRecord{});
  OpenedRecordFile opened;
  ASSERT_EQ(ReadRecordForHistory({path, true, 0, 0}, opened), RecordOpenStatus::Ok);
  // The child runs the test from its start, under a number of its own, and
  // dies: it removes its folder first (the open view keeps its pages).
  EXPECT_DEATH(
      {
        fs::remove_all(dir);
        ::raise(SIGBUS);
      },
      "");
  fs::remove_all(dir);
}
