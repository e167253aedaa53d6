#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "acquisition/BlockIntake.h"
#include "acquisition/BlockProcessing.h"
#include "acquisition/ChannelLayout.h"
#include "acquisition/LostBlocks.h"
#include "acquisition/ManualSave.h"
#include "acquisition/PrepareStart.h"
#include "acquisition/RecordCompletion.h"

namespace {

using namespace quelvar;

size_t Count(const std::vector<std::string>& lines, const std::string& part) {
  return static_cast<size_t>(std::count_if(lines.begin(), lines.end(),
                                           [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

// A real card's recording run into a ring of 12 blocks: 2 analog channels,
// 20 rows a block at 1000 Hz (20 ms), blocks handed in with the sequence
// words a test chooses, as the driver's ring would give them.
class LostBlocks : public ::testing::Test {
 protected:
  AppState s;
  std::vector<std::string> log;
  std::vector<std::string> status;
  std::vector<int32_t> recordGaps;  // the header's DataGap of each record completed
  BlockReporter reporter{
      .runLog = [this](const std::string& l) { log.push_back(l); },
      .runLogLength = [] { return size_t{0}; },
      .clearRunLog = [] {},
      .elapsedTime = [](const std::string&) {},
      .statusPanel = [](int, const std::string&) {},
      .finishFaultRecord =
          [this] {
            // As the recorder's completion does.
            s.record.DataGap = s.acq.DataGapFlag;
            RecordPackage p;
            ASSERT_TRUE(BuildRecordPackage(s, p));
            recordGaps.push_back(p.header.DataGap);
          },
      .statusText = [this](const std::string& t) { status.push_back(t); },
  };

  void SetUp() override {
    LiveConfig& c = s.config;
    c.Analog_Num = 2;
    c.Total_Line = 2;
    for (auto& line : c.LineTable) line.APhaseNum = 1;
    c.NumSamp = 20;
    c.MaxBlock = 12;
    c.ChannelRate = 1000.0f;
    c.FaultBlockNum = 3;
    c.CompressFaultBlockNum = 0;
    Start();
  }
  void Start() {
    ComputeChannelLayout(s.config, s.layout, 0, true, {});
    StartReporter quiet{[](const std::string&) {}, [](const std::string&) {},
                        [](const std::string&, const std::string&) {}, [](int, const std::string&) {}};
    ASSERT_TRUE(PrepareStart(s, true, quiet));
    s.acq.BlocksReceived = 0;
    s.RunState = kRunRecording;
  }
  void Block(uint16_t seq) {
    s.acq.CurrentBlock()[0] = seq;
    ProcessBlock(s, 45000.5, reporter);
  }
  // Blocks numbered first, first + 1, ... (wrapping at 16 bits).
  void Blocks(uint16_t first, int n) {
    for (int i = 0; i < n; ++i) Block(static_cast<uint16_t>(first + i));
  }
};

TEST_F(LostBlocks, TheSequenceWordsTellHowManyBlocksWereLost) {
  struct Case {
    const char* name;
    uint16_t lastBefore;  // the run's LastSeqNo before the blocks
    std::vector<uint16_t> seqs;
    uint64_t lost;
  };
  const Case cases[] = {
      {"in order from the start", 0xFFFF, {0, 1, 2, 3}, 0},
      {"a jump from 5 to 8", 0xFFFF, {0, 1, 2, 3, 4, 5, 8}, 2},
      {"two gaps", 0xFFFF, {0, 3, 4, 10}, 7},
      {"the words wrap in order", 65533, {65534, 65535, 0, 1}, 0},
      {"a gap across the wrap", 65533, {65534, 1}, 2},
      {"the first block after the start is not 0", 0xFFFF, {4}, 4},
      {"a whole turn but one", 7, {7}, 65535},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Start();
    s.acq.LastSeqNo = k.lastBefore;
    for (uint16_t seq : k.seqs) Block(seq);
    EXPECT_EQ(s.acq.Lost.RunLost, k.lost);
    EXPECT_EQ(s.acq.RunDataGap, k.lost > 0 ? 1 : 0);
    // The elapsed time counts the lost blocks too.
    EXPECT_EQ(s.acq.BlocksReceived, k.seqs.size() + k.lost);
  }
}

TEST_F(LostBlocks, ARestartOfTheCardNumberingFromZeroLosesNothing) {
  Blocks(0, 30);
  Block(40);  // ten lost
  ASSERT_EQ(s.acq.Lost.RunLost, 10u);
  Start();  // the next run: the driver numbers from 0 again
  Blocks(0, 5);
  EXPECT_EQ(s.acq.Lost.RunLost, 0u);
  EXPECT_EQ(s.acq.RunDataGap, 0);
  EXPECT_EQ(LostAmongRingBlocks(s.acq, 0, s.acq.RingBlocks - 1), 0u);
}

// A manual record triggered at block T holds T - 1 (its pre-trigger block),
// T, T + 1 and T + 2. Blocks are lost just before block `gapBefore`.
TEST_F(LostBlocks, ARecordIsMarkedWhenBlocksWereLostAmongItsBlocksPreTriggerOnesIncluded) {
  struct Case {
    const char* name;
    int gapBefore;  // relative to the trigger block T
    int32_t dataGap;
  };
  const Case cases[] = {
      {"inside the post-trigger blocks", 2, 1},
      {"between the pre-trigger block and the trigger block", 0, 1},
      {"before the record's first block", -1, 0},
      {"long before the record", -5, 0},
      {"after the record", 3, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Start();
    log.clear();
    recordGaps.clear();
    const int t = 8;
    uint16_t seq = 0;
    for (int i = 0; i < t + 6; ++i) {
      if (i == t + k.gapBefore) seq = static_cast<uint16_t>(seq + 3);
      if (i == t) s.acq.ManualTriggerRequest = 1;
      Block(seq++);
    }
    ASSERT_EQ(recordGaps.size(), 1u);
    EXPECT_EQ(recordGaps[0], k.dataGap);
    EXPECT_EQ(Count(log, "本记录的数据中丢失3块"), k.dataGap == 1 ? 1u : 0u);
    EXPECT_EQ(s.acq.Lost.RunLost, 3u);  // counted wherever they were lost
  }
}

TEST_F(LostBlocks, MendedBlocksLostBetweenRecordsMarkTheNextRecordWhosePreTriggerHistoryTheyTouch) {
  // A record, blocks lost while its file was written, and the next record
  // whose pre-trigger block lies before the loss.
  Blocks(0, 2);
  s.acq.ManualTriggerRequest = 1;
  Blocks(2, 4);  // the record: 1 (pre), 2, 3, 4; then 5
  ASSERT_EQ(recordGaps, (std::vector<int32_t>{0}));
  s.acq.ManualTriggerRequest = 1;
  Block(20);      // 14 lost while the window was busy; the next record's trigger block
  Blocks(21, 2);  // that record: 5 (pre), 20, 21, 22
  EXPECT_EQ(recordGaps, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(s.acq.Lost.RunLost, 14u);
}

TEST_F(LostBlocks, BlocksLostAmongACompressedTailMarkTheRecord) {
  s.config.CompressFaultBlockNum = 1;
  s.config.CompressRatio = 4;  // one ring block takes four acquired blocks
  Start();
  Blocks(0, 2);
  s.acq.ManualTriggerRequest = 1;
  Blocks(2, 4);  // the record: 1 (pre), 2, 3, 4, and 5, the tail's first
  Block(8);      // two lost among the blocks the tail's one ring block takes
  Blocks(9, 2);
  ASSERT_EQ(recordGaps.size(), 1u);
  EXPECT_EQ(recordGaps[0], 1);
}

TEST_F(LostBlocks, LossesAreSaidOnceAnEpisodeWithTheirCount) {
  Blocks(0, 10);
  Block(13);       // 3 lost: the episode opens
  Blocks(14, 50);  // a second of blocks
  Block(70);       // 6 more in the same episode: said no more
  Blocks(71, 99);  // just under two seconds since the last loss
  EXPECT_EQ(Count(log, "警告:AD采集数据有丢失!(丢失3块"), 1u);
  EXPECT_EQ(Count(log, "丢失"), 1u);
  ASSERT_EQ(status.size(), 1u);
  EXPECT_EQ(status[0], LostBlocksStartStatusText(3));
  Blocks(170, 2);  // two seconds without a loss: the episode ends, its count said
  EXPECT_EQ(Count(log, "AD采集数据丢失已停止：本次共丢失9块"), 1u);
  ASSERT_EQ(status.size(), 2u);
  EXPECT_EQ(status[1], LostBlocksEndStatusText(9));
  Block(200);  // a new episode
  EXPECT_EQ(Count(log, "警告:AD采集数据有丢失!(丢失28块"), 1u);
  // The run log is never cleared for them.
  EXPECT_EQ(Count(log, "丢失3块"), 1u);
}

TEST_F(LostBlocks, AnEpisodeOpenAtTheStopIsSaidThere) {
  Blocks(0, 3);
  Block(9);
  EndQuietLostEpisode(s.acq, 0.02, true, {[this](const std::string& l) { log.push_back(l); }, {}});
  EXPECT_EQ(Count(log, "本次共丢失6块"), 1u);
  EXPECT_EQ(s.acq.Lost.EpisodeLost, 0u);
}

TEST_F(LostBlocks, ASaveOfTheRingIsMarkedWhenBlocksWereLostAmongTheSavedOnes) {
  Blocks(0, 14);  // the ring has wrapped
  s.RunState = kRunIdle;
  DescribeWholeRing(s);
  EXPECT_EQ(s.record.DataGap, 0);
  Start();
  Blocks(0, 6);
  Block(9);
  Blocks(10, 7);  // the loss lies among the ring's twelve blocks
  s.RunState = kRunIdle;
  DescribeWholeRing(s);
  EXPECT_EQ(s.record.DataGap, 1);
}

// The virtual card at 20 ms a block with a ring of 10, its clock driven here.
class VirtualCardLateTicks : public LostBlocks {
 protected:
  static constexpr int64_t kPeriod = 20'000'000;
  int64_t now = 0;
  std::vector<uint16_t> taken;
  IntakeEnv env{.now = [] { return 45000.5; },
                .processBlock =
                    [this] {
                      taken.push_back(s.acq.CurrentBlock()[0]);
                      ProcessBlock(s, 45000.5, reporter);
                    },
                .stopRun = [] {},
                .requestRepaint = [] {},
                .rand32767 = [] { return 0; },
                .monotonicNs = [this] { return now; }};

  void SetUp() override {
    s.config.SimulateAD = 1;
    s.config.NumBuf = 10;
    LostBlocks::SetUp();
    s.acq.CurrentBlock()[0] = 0xFFFF;
    StartVirtualCardPace(s.acq.VirtualPace, now, kPeriod);
  }
  int TickAt(int64_t periods) {
    now = periods * kPeriod;
    return IntakeBlocks(s, env);
  }
};

TEST_F(VirtualCardLateTicks, TicksOnTimeTakeOneBlockEach) {
  for (int i = 1; i <= 30; ++i) EXPECT_EQ(TickAt(i), 1);
  EXPECT_EQ(taken.size(), 30u);
  EXPECT_EQ(taken.back(), 29);
  EXPECT_EQ(s.acq.Lost.RunLost, 0u);
}

TEST_F(VirtualCardLateTicks, BlocksDueWhileBehindAreTakenOrLostAsTheCardsRingAllows) {
  struct Case {
    const char* name;
    int64_t late;                   // periods the tick came after the last one
    std::vector<int> takenPerTick;  // this tick, then the next ones on time
    uint64_t lost;
  };
  const Case cases[] = {
      {"a little late: the ring holds them", 4, {4, 1}, 0},
      {"as late as the ring is long", 10, {5, 5, 2}, 0},
      {"later than the ring holds", 26, {5, 5, 2}, 16},
      {"far behind", 1000, {5, 5, 2}, 990},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Start();
    s.acq.CurrentBlock()[0] = 0xFFFF;
    StartVirtualCardPace(s.acq.VirtualPace, 0, kPeriod);
    taken.clear();
    log.clear();
    const int64_t counterBefore = s.acq.VirtualCard.SampleCounter;
    ASSERT_EQ(TickAt(1), 1);
    int64_t at = 1 + k.late;
    for (int expected : k.takenPerTick) {
      EXPECT_EQ(TickAt(at), expected) << "at period " << at;
      ++at;
    }
    EXPECT_EQ(s.acq.Lost.RunLost, k.lost);
    // The sequence words skip exactly the lost blocks, and the signal moves
    // on past them.
    EXPECT_EQ(taken.back(), static_cast<uint16_t>(at - 2));
    EXPECT_EQ(s.acq.VirtualCard.SampleCounter - counterBefore, static_cast<int64_t>(at - 1) * s.config.NumSamp);
    EXPECT_EQ(Count(log, "警告:AD采集数据有丢失!"), k.lost > 0 ? 1u : 0u);
  }
}

TEST_F(VirtualCardLateTicks, TicksFasterThanTheClockOrAClockGoneBackStillTakeOneBlockEach) {
  for (int i = 0; i < 5; ++i) EXPECT_EQ(TickAt(0), 1);
  EXPECT_EQ(TickAt(-1000), 1);
  EXPECT_EQ(taken, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(s.acq.Lost.RunLost, 0u);
}

}  // namespace
