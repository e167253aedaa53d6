#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "acquisition/BlockIntake.h"
#include "acquisition/BlockProcessing.h"
#include "acquisition/ChannelLayout.h"
#include "acquisition/ManualSave.h"
#include "acquisition/PrepareStart.h"
#include "acquisition/RecordCompletion.h"
#include "platform/DayTime.h"
#include "platform/GbkText.h"
#include "records/RecordFileCheck.h"
#include "units/DisplayReading.h"

namespace {

using namespace quelvar;
namespace fs = std::filesystem;

// The virtual card recording into a small ring: 2 analog channels and two
// switch inputs, 20 rows a block, a ring of 12 blocks.
class RecordMachine : public ::testing::Test {
 protected:
  AppState s;
  std::vector<std::string> log;
  std::vector<RecordPackage> written;
  std::vector<std::vector<uint16_t>> acquired;  // every block's rows, in order
  std::function<void()> finished = [] {};       // what the window does after a record completes
  BlockReporter reporter{[this](const std::string& l) { log.push_back(l); },
                         [] { return size_t{0}; },
                         [] {},
                         [](const std::string&) {},
                         [](int, const std::string&) {},
                         [this] {
                           RecordPackage p;
                           ASSERT_TRUE(BuildRecordPackage(s, p));
                           ASSERT_TRUE(ExtractHistoryRecord(s));
                           written.push_back(std::move(p));
                           finished();
                         }};
  IntakeEnv env{[] { return 45000.5; },
                [this] {
                  const uint16_t* rows = s.acq.CurrentBlock() + 1;
                  acquired.emplace_back(rows, rows + s.config.NumSamp * s.config.NumChn);
                  ProcessBlock(s, 45000.5, reporter);
                },
                [] {}, [] {}, [] { return 0; }};

  void SetUp() override {
    LiveConfig& c = s.config;
    c.Analog_Num = 2;
    c.Total_Line = 2;
    for (auto& line : c.LineTable) line.APhaseNum = 1;
    c.SW_Num = 2;
    c.NumSamp = 20;
    c.MaxBlock = 12;
    c.ChannelRate = 1000.0f;
    c.SimulateAD = 1;
    c.FaultBlockNum = 3;
    c.CompressFaultBlockNum = 0;
  }
  void Start() {
    ComputeChannelLayout(s.config, s.layout, 192, true, {});
    StartReporter quiet{[](const std::string&) {}, [](const std::string&) {},
                        [](const std::string&, const std::string&) {}, [](int, const std::string&) {}};
    ASSERT_TRUE(PrepareStart(s, true, quiet));
    s.acq.CurrentBlock()[0] = 0xFFFF;
    s.RunState = kRunRecording;
  }
  void Blocks(int n) {
    for (int i = 0; i < n; ++i) IntakeBlocks(s, env);
  }
};

TEST_F(RecordMachine, ManualRecordHoldsThePreviousTheTriggerAndThePostBlocksAcrossTheWrap) {
  Start();
  Blocks(10);  // the ring's write position is now near its end
  s.acq.ManualTriggerRequest = 1;
  Blocks(4);
  ASSERT_EQ(written.size(), 1u);
  const RecordPackage& p = written[0];
  EXPECT_EQ(p.header.TriggerKind, 0);
  EXPECT_EQ(p.header.PreBlocks, 1);
  EXPECT_EQ(p.header.BlockCount, 1 + 3);  // one before, the trigger block and two more
  EXPECT_EQ(p.comment, "\r\n手动触发记录功能[" + platform::PageStampText(p.header.StartTime) + "]");
  // The blocks are the acquired ones, oldest first: blocks 9 to 12 of the run.
  const size_t words = 20 * s.config.NumChn;
  ASSERT_EQ(p.samples.size(), 4 * words);
  for (int b = 0; b < 4; ++b) {
    EXPECT_TRUE(std::equal(acquired[9 + b].begin(), acquired[9 + b].end(), p.samples.begin() + b * words)) << b;
  }
  EXPECT_EQ(s.acq.ManualTriggerRequest, 0);
  EXPECT_EQ(s.history.BlockCount, 4);
  EXPECT_EQ(s.history.Valid, 1);
}

TEST_F(RecordMachine, SwitchEdgeOnTheGeneratedPatternStartsARecordAtItsRow) {
  s.config.IDStartBin = 1;
  s.config.SwitchChannelTable[0].SWStartID = 3;  // rising edge
  s.config.SwitchChannelTable[0].SWPreRecordTime = 20;
  s.config.SwitchChannelTable[0].SWRecordTime = 40;
  Start();
  EXPECT_EQ(s.acq.AutoTriggerActive, 1);
  Blocks(8);
  ASSERT_FALSE(written.empty()) << "no record";
  const RecordPackage& p = written[0];
  EXPECT_EQ(p.header.TriggerKind, 1);
  EXPECT_EQ(p.header.TriggerChannel, 0);
  EXPECT_EQ(p.header.TriggerEdge, 3);
  // The generated switch word toggles every six rows; a rising edge of input 0
  // needs four low and four high rows, and the trigger point moves back 3 rows.
  EXPECT_GE(p.header.TriggerPoint, 0);
  EXPECT_LT(p.header.TriggerPoint, 20);
  EXPECT_NE(p.comment.find("开关量通道 0(SW0),上升沿触发记录"), std::string::npos) << p.comment;
  EXPECT_EQ(static_cast<size_t>(p.header.BlockCount) * 20 * s.config.NumChn, p.samples.size());
  EXPECT_GE(p.header.PreBlocks, 0);  // a borrowed trigger block never makes it negative
}

TEST_F(RecordMachine, PeakAboveOnTheGeneratedRampStartsARecord) {
  s.config.Analog_Num = 4;  // channel 3 carries a ramp
  s.config.Total_Line = 4;
  s.config.Algorithm_Num = 1;
  AlgorithmConfig& a = s.config.AlgorithmTable[0];
  a.Type = 1;
  a.UsedChn = 1;
  a.Channel[0] = 3;
  a.SetPoint[0] = 2.5f;  // volts with coefficient B 1: code 2048 + 2.5 x 2047 / 5 = 3071
  a.PreRecordTime = 20;
  a.RecordTime = 40;
  s.config.ConfirmTriggerNum = 2;
  Start();
  EXPECT_EQ(s.triggers.ThresholdCode[0], 3071);
  EXPECT_EQ(s.acq.ThresholdTriggerActive, 1);
  EXPECT_EQ(s.acq.AutoTriggerActive, 1);
  Blocks(8);
  ASSERT_FALSE(written.empty());
  const RecordPackage& p = written[0];
  EXPECT_EQ(p.header.TriggerKind, 2);
  EXPECT_EQ(p.header.TriggerChannel, 3);
  EXPECT_EQ(p.header.TriggerEdge, 1);
  EXPECT_NE(p.comment.find("模拟量通道:3(Chn3),第0算法:超过峰值 触发记录"), std::string::npos) << p.comment;
  // The trigger point is the first of the two confirming samples, above the threshold.
  const size_t words = 20 * s.config.NumChn;
  const size_t at = static_cast<size_t>(p.header.PreBlocks) * words +
                    static_cast<size_t>(p.header.TriggerPoint) * s.config.NumChn + 3;
  EXPECT_GT(p.samples[at], 3071);
}

TEST_F(RecordMachine, TheDisplayDataFollowTheRingWhileLiveAndTheRecordOnceItIsComplete) {
  Start();
  const DisplayDescriptor& d = s.display;
  EXPECT_EQ(d.DispValid, 0);
  EXPECT_EQ(d.DispRows, 12 * 20);
  EXPECT_EQ(d.DispPoints, 12 * 20);
  EXPECT_EQ(d.DispRowWords, s.config.NumChn);
  EXPECT_EQ(d.DispBlocks, 12);
  EXPECT_EQ(d.DispData, s.acq.RingBuffer.data());
  Blocks(3);
  EXPECT_EQ(d.DispValid, 0);  // the live display is off
  bool live = true;
  reporter.liveDisplay = [&live] { return live; };
  Blocks(2);
  EXPECT_EQ(d.DispValid, 1);
  EXPECT_EQ(d.DispFirstBlock, 5);    // the oldest block is the next to be written
  EXPECT_EQ(d.DispTriggerBlock, 4);  // no record: the newest block is the origin
  s.acq.ManualTriggerRequest = 1;
  finished = [&live] { live = false; };  // the window turns the live display off
  Blocks(3);
  ASSERT_EQ(written.size(), 1u);
  // The completed record is what is on display now.
  EXPECT_EQ(d.SelectFault, 1);
  EXPECT_EQ(d.DataSourceMode, 0);
  EXPECT_EQ(d.DispData, s.history.Samples.data());
  EXPECT_EQ(d.DispFirstBlock, 0);
  EXPECT_EQ(d.DispBlocks, s.history.BlockCount);
  EXPECT_EQ(d.DispTriggerBlock, 1);  // one block before the trigger
  EXPECT_EQ(d.DispRows, s.history.BlockCount * 20);
}

TEST_F(RecordMachine, OnceAutomaticTriggeringIsOffNoDetectorReadsTheUnkeptPrefix) {
  s.config.IDStartBin = 1;
  s.config.IDPreventSameAlgorithm = 1;
  s.config.SwitchChannelTable[0].SWStartID = 1;  // a level input: its hold changes at every row
  Start();
  ASSERT_EQ(s.acq.AutoTriggerActive, 1);
  s.acq.AutoTriggerActive = 0;  // as the flood guard leaves it for the rest of a run
  s.triggers.SwitchConfirmState[0] = 2;
  s.acq.ManualTriggerRequest = 1;
  Blocks(2);
  ASSERT_EQ(s.record.Recording, 1);
  EXPECT_EQ(s.triggers.SwitchConfirmState[0], 2);
}

TEST_F(RecordMachine, ARecordInProgressWaitsForItsPostBlocks) {
  Start();
  s.acq.ManualTriggerRequest = 1;
  Blocks(1);
  EXPECT_EQ(s.record.Recording, 1);
  EXPECT_TRUE(written.empty());
}

TEST_F(RecordMachine, LeftoverCompressedRowsOfAnEarlierRecordDoNotCarryOver) {
  Start();
  s.record.CompressCarry = 7;  // a record stopped during its compressed part
  s.acq.ManualTriggerRequest = 1;
  Blocks(1);
  EXPECT_EQ(s.record.CompressCarry, 0);
}

TEST_F(RecordMachine, ARecordTheRingCannotHoldIsRefusedNotCopiedShort) {
  Start();
  s.record.TriggerBlock = 0;
  s.record.PreBlocks = 1;
  s.record.BlocksDone = s.config.MaxBlock;  // one block more than the ring holds
  RecordPackage p;
  EXPECT_FALSE(BuildRecordPackage(s, p));
  EXPECT_FALSE(ExtractHistoryRecord(s));
}

TEST_F(RecordMachine, HeldBackBlocksLeaveTheHistoryInvalid) {
  s.config.TriggerUpNum = 1;
  s.config.TriggerTimeRange = 60;
  s.config.IDStartBin = 1;
  s.config.SwitchChannelTable[0].SWStartID = 3;
  Start();
  s.record.FloodCount = 1;
  s.record.FloodWindowStart = 45000.5;  // the window runs for another minute
  Blocks(3);
  EXPECT_EQ(s.acq.ValidHistorySamples, 0);
  EXPECT_EQ(s.acq.DataGapFlag, 1);
  EXPECT_TRUE(written.empty());
}

TEST_F(RecordMachine, WrittenPackageMakesAValidRecordFile) {
  Start();
  Blocks(3);
  s.acq.ManualTriggerRequest = 1;
  Blocks(4);
  ASSERT_EQ(written.size(), 1u);
  const fs::path dir = fs::path(testing::TempDir()) / ("quelvar-rec-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const WriteResult result = WriteRecordFile(dir.string(), written[0]);
  ASSERT_TRUE(result.ok) << result.error;
  const fs::path file = dir / result.fileName;
  EXPECT_TRUE(IsValidRecordFile(file.string()));
  const uint64_t expected =
      40832 + static_cast<uint64_t>(written[0].header.DataBytes) + 4 + platform::Utf8ToGbk(written[0].comment).size();
  EXPECT_EQ(fs::file_size(file), expected);
  fs::remove_all(dir);
}

}  // namespace

namespace {

TEST_F(RecordMachine, TheCompositePanelGetsEveryBlockWithItsSequenceWordFirst) {
  Start();
  std::vector<uint16_t> sequence;
  std::vector<std::vector<uint16_t>> seen;
  reporter.compositeValues = [&](const uint16_t* block) {
    sequence.push_back(block[0]);
    seen.emplace_back(block + 1, block + 1 + s.config.NumSamp * s.config.NumChn);
  };
  Blocks(3);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen, acquired);
  EXPECT_EQ(sequence, (std::vector<uint16_t>{0, 1, 2}));
  // Idle: nothing is processed, nothing is shown.
  s.RunState = kRunIdle;
  ProcessBlock(s, 45000.5, reporter);
  EXPECT_EQ(seen.size(), 3u);
}

// Mended: before the ring had wrapped, the whole-buffer save wrote all of
// it, blocks never acquired in this run included, with a start time that
// many blocks before the run began.
TEST_F(RecordMachine, MendedTheWholeBufferSaveTakesOnlyTheBlocksAcquiredWithTheFirstOnesTime) {
  reporter.liveDisplay = [] { return true; };
  const double t0 = 45000.5;
  const double blockDays = 20 / 1000.0 / 86400.0;  // 20 rows at 1000 Hz
  const int ring = 12;
  struct Case {
    const char* what;
    int blocks;  // acquired in the run
    int first;   // the first of them the save holds
  } cases[] = {
      // The runs follow each other, so the shorter ones find an older run's
      // blocks in the ring.
      {"more than the ring", ring + 5, 5}, {"one block", 1, 0}, {"part of the ring", 5, 0},
      {"exactly the ring", ring, 0},       {"nothing", 0, 0},
  };
  for (const Case& c : cases) {
    Start();
    ASSERT_EQ(s.acq.RingBlocks, ring);
    acquired.clear();
    int taken = 0;
    const IntakeEnv clock{[&] { return t0 + (taken + 1) * blockDays; },  // the moment the block is complete
                          [&] {
                            const uint16_t* rows = s.acq.CurrentBlock() + 1;
                            acquired.emplace_back(rows, rows + s.config.NumSamp * s.config.NumChn);
                            ProcessBlock(s, t0, reporter);
                            ++taken;
                          },
                          [] {}, [] {}, [] { return 0; }};
    for (int i = 0; i < c.blocks; ++i) IntakeBlocks(s, clock);
    s.RunState = kRunIdle;
    ASSERT_EQ(taken, c.blocks) << c.what;
    if (c.blocks == 0) {
      EXPECT_TRUE(RingHoldsNothing(s)) << c.what;  // refused: nothing to save
      continue;
    }
    ASSERT_FALSE(RingHoldsNothing(s)) << c.what;
    DescribeWholeRing(s);
    RecordPackage p;
    ASSERT_TRUE(BuildRecordPackage(s, p)) << c.what;
    const int saved = c.blocks - c.first;
    EXPECT_EQ(p.header.BlockCount, saved) << c.what;
    const size_t words = 20 * static_cast<size_t>(s.config.NumChn);
    ASSERT_EQ(p.samples.size(), saved * words) << c.what;
    for (int b = 0; b < saved; ++b) {
      const std::vector<uint16_t>& block = acquired[static_cast<size_t>(c.first + b)];
      EXPECT_TRUE(std::equal(block.begin(), block.end(), p.samples.begin() + static_cast<ptrdiff_t>(b * words)))
          << c.what << ", block " << b;
    }
    EXPECT_NEAR((p.header.StartTime - (t0 + c.first * blockDays)) * 86400.0, 0.0, 1e-4) << c.what;
  }
}

}  // namespace

// Mended: while a record's compressed tail was collected, the live ring took
// the tail's start block as an offset from its oldest block without going
// round the ring. The offset was 0 or negative, so every point was timed as
// compressed (an axis of "900s ... 1700s" where a block before it read "0ms
// ... 2800ms"). And after a trigger point borrowed from the block before,
// the tail was said to begin one block after its first compressed block.
TEST_F(RecordMachine, MendedTheLiveTailBeginsAtItsFirstCompressedBlockWhereverTheRingStands) {
  // Rising edges of switch input 0 every 12 rows, blocks of 16 rows: after
  // a record (whose rows the detector may not look back into) an edge in a
  // block's last rows fires in the next block's first rows and the trigger
  // moves back 3 rows into the block before.
  s.config.NumSamp = 16;
  s.config.IDStartBin = 1;
  SwitchChannel& input = s.config.SwitchChannelTable[0];
  input.SWStartID = 3;
  input.SWPreRecordTime = 20;
  input.SWRecordTime = 40;
  input.SWCompressRecordTime = 200;  // 50 samples after 4:1, 4 ring blocks
  s.config.CompressRatio = 4;        // a ring block takes the compressed rows of 4 blocks
  Start();
  const int32_t ring = s.acq.RingBlocks;
  ASSERT_EQ(ring, 12);
  DisplayDescriptor& d = s.display;
  reporter.liveDisplay = [] { return true; };
  // After each record the window switches the live display back on.
  finished = [&] {
    d.DispData = s.acq.RingBuffer.data();
    d.DispBlocks = ring;
    d.DispRows = d.DispPoints = ring * 16;
  };

  int32_t firstCompressed = -1;  // ring block of the current tail's first compressed rows
  int before = 0, at = 0, after = 0, checked = 0;
  const IntakeEnv clock{[] { return 45000.5; },
                        [&] {
                          const int32_t block = s.acq.RingWriteBlock;
                          const bool compressing = s.acq.RingCompressing == 1;
                          ProcessBlock(s, 45000.5, reporter);
                          if (s.acq.RingCompressing != 1 || d.DispData != s.acq.RingBuffer.data()) return;
                          if (!compressing) firstCompressed = block;
                          EXPECT_EQ(s.acq.RingCompressStart, firstCompressed) << "block " << checked;
                          // The tail runs from its first block up to the block being filled,
                          // which ends the display with its filled rows (the display starts
                          // after it); with none filled yet it is the display's first block.
                          const int32_t carry = s.record.CompressCarry;
                          const int32_t writing = s.acq.RingWriteBlock;
                          EXPECT_EQ(d.DispFirstBlock, carry > 0 ? (writing + 1) % ring : writing);
                          EXPECT_EQ(d.DispPoints, ring * 16 - (carry > 0 ? 16 - carry : 0));
                          const int32_t offset = ((firstCompressed - d.DispFirstBlock) % ring + ring) % ring;
                          const int64_t expected = offset == 0 ? d.DispPoints : int64_t{offset} * 16;
                          const int64_t start = CompressedStartPoint(d, 16, 1);
                          EXPECT_EQ(start, expected)
                              << "tail from ring block " << firstCompressed << ", oldest block " << d.DispFirstBlock;
                          // Before the tail every point is one acquired sample, timed as before it.
                          EXPECT_EQ(SamplePositionOfPoint(d, start, start - 1), start - 1);
                          (firstCompressed < writing ? before : firstCompressed == writing ? at : after)++;
                          ++checked;
                        },
                        [] {}, [] {}, [] { return 0; }};
  for (int i = 0; i < 400; ++i) IntakeBlocks(s, clock);
  ASSERT_GE(written.size(), 10u);
  int borrowed = 0;  // a trigger moved back into the block before
  std::string points;
  for (const RecordPackage& p : written) {
    points += std::to_string(p.header.TriggerPoint) + " ";
    EXPECT_EQ(p.header.CompressBlocks, 4);
    if (p.header.TriggerPoint >= 16 - 3) ++borrowed;
  }
  // Every place of the tail against the oldest block has been met.
  EXPECT_GT(before, 0);
  EXPECT_GT(at, 0);
  EXPECT_GT(after, 0);
  EXPECT_GT(borrowed, 0) << points;
}

// Mended: the ring block the tail was being written into was the live
// display's first block, so its compressed rows were shown, marked and
// copied at the ring's start as raw samples. Every sample carries its
// number in channel 0 and the tail keeps the middle sample of each group:
// every display point, block after block of the tail, holds the sample its
// time stands for. A whole-buffer save after a stop in the tail holds the
// same samples.
TEST_F(RecordMachine, MendedEveryLivePointDuringTheTailHoldsTheSampleItsTimeStandsFor) {
  s.config.CompressRatio = 4;  // 5 rows of a block; a ring block takes 4 blocks
  s.config.CompressFaultBlockNum = 3;
  s.config.NumSamp = 20;
  s.config.AnalogChannelTable[0].ChnACompressType = 0;  // the middle sample
  Start();
  const int32_t ring = s.acq.RingBlocks;
  DisplayDescriptor& d = s.display;
  d.DispData = s.acq.RingBuffer.data();
  reporter.liveDisplay = [] { return true; };
  const int32_t chn = s.config.NumChn;
  uint16_t sample = 0;
  int checked = 0, partial = 0;
  const IntakeEnv numbered{[] { return 45000.5; },
                           [&] {
                             uint16_t* rows = s.acq.CurrentBlock() + 1;
                             for (int32_t r = 0; r < 20; ++r) rows[r * chn] = sample++;
                             ProcessBlock(s, 45000.5, reporter);
                             if (s.acq.RingCompressing != 1 || s.record.Recording != 1) return;
                             const int64_t start = CompressedStartPoint(d, 20, 1);
                             uint16_t first = 0;
                             ASSERT_TRUE(ReadDisplayWord(d, LocatePoint(d, s.layout, 20, 0, 0), first));
                             for (int64_t p = 0; p < d.DispPoints; ++p) {
                               uint16_t code = 0;
                               ASSERT_TRUE(ReadDisplayWord(d, LocatePoint(d, s.layout, 20, 0, p), code));
                               ASSERT_EQ(static_cast<uint16_t>(code - first), SamplePositionOfPoint(d, start, p))
                                   << "point " << p << " of " << d.DispPoints << ", tail from " << start;
                             }
                             // The newest point is from the newest block.
                             uint16_t last = 0;
                             ASSERT_TRUE(ReadDisplayWord(d, LocatePoint(d, s.layout, 20, 0, d.DispPoints - 1), last));
                             EXPECT_EQ(static_cast<uint16_t>(sample - 20 + 2 + 16), last);
                             partial += s.record.CompressCarry > 0 ? 1 : 0;
                             ++checked;
                           },
                           [] {}, [] {}, [] { return 0; }};
  for (int i = 0; i < ring + 3; ++i) IntakeBlocks(s, numbered);  // the ring wrapped
  s.acq.ManualTriggerRequest = 1;
  // The trigger block, 2 more, then 7 compressed: a ring block and 3 of 4.
  for (int i = 0; i < 1 + 2 + 7; ++i) IntakeBlocks(s, numbered);
  EXPECT_EQ(checked, 7);
  EXPECT_GT(partial, 0);
  ASSERT_EQ(s.record.Recording, 1);
  ASSERT_EQ(s.record.CompressCarry, 15);

  // Stopped there: the whole ring saved holds the samples in order, its
  // last CompressBlocks blocks 4 to a row.
  s.RunState = kRunIdle;
  DescribeWholeRing(s);
  RecordPackage p;
  ASSERT_TRUE(BuildRecordPackage(s, p));
  EXPECT_EQ(p.header.BlockCount, ring - 1);
  EXPECT_EQ(p.header.CompressBlocks, 1);
  const size_t rows = p.samples.size() / static_cast<size_t>(chn);
  const size_t raw = rows - static_cast<size_t>(p.header.CompressBlocks) * 20;
  for (size_t r = 1; r < rows; ++r) {
    const uint16_t step = static_cast<uint16_t>(p.samples[r * chn] - p.samples[(r - 1) * chn]);
    EXPECT_EQ(step, r < raw ? 1 : r == raw ? 3 : 4) << "row " << r;
  }
}
