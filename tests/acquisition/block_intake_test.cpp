/*
 * Tests IntakeBlocks against a fake driver whose Result hands out blocks stamped with consecutive
 * numbers and whose Query reports how many are still waiting. The fixture sets up two analog
 * channels with 100 samples per block, runs PrepareStart, and then points the driver entries at
 * the fake. The environment's callbacks count processed blocks, stops and repaints, and record the
 * first word of each block. The clock callback always returns 45000.5.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "acquisition/BlockIntake.h"
#include "acquisition/ChannelLayout.h"
#include "acquisition/PrepareStart.h"

namespace {

using namespace quelvar;

// A pretend driver with a queue of finished blocks, numbered in order.
struct FakeDriver {
  // These are static so that plain function pointers can reach them. SetUp resets both, since
  // static values carry over between tests.
  static inline int queued = 0;
  static inline uint16_t next = 0;
  // Writes only word 0, so the fixture's sequence shows the order in which blocks were delivered.
  static int32_t Result(uint16_t* block) {
    if (queued == 0) return 0;
    --queued;
    block[0] = next++;
    return 1;
  }
  static uint16_t Query() { return static_cast<uint16_t>(queued); }
};

class Intake : public ::testing::Test {
 protected:
  AppState s;
  int processed = 0;
  int stops = 0;
  int repaints = 0;
  std::vector<uint16_t> sequence;
  IntakeEnv env{[] { return 45000.5; },
                [this] {
                  ++processed;
                  sequence.push_back(s.acq.CurrentBlock()[0]);
                },
                [this] { ++stops; }, [this] { ++repaints; }, [] { return 0; }};

  void SetUp() override {
    LiveConfig& c = s.config;
    c.Analog_Num = 2;
    c.Total_Line = 2;
    for (auto& line : c.LineTable) line.APhaseNum = 1;
    c.NumSamp = 100;
    c.ChannelRate = 1000.0f;  // a block lasts 0.1 s
    c.NumBuf = 10;
    ComputeChannelLayout(c, s.layout, 0, true, {});
    StartReporter quiet{[](const std::string&) {}, [](const std::string&) {},
                        [](const std::string&, const std::string&) {}, [](int, const std::string&) {}};
    ASSERT_TRUE(PrepareStart(s, true, quiet));
    s.driver.Entries.ADResult = &FakeDriver::Result;
    s.driver.Entries.QueryBuf = &FakeDriver::Query;
    FakeDriver::queued = 0;
    FakeDriver::next = 0;
    s.RunState = kRunRecording;
  }
};

TEST_F(Intake, ABacklogIsDrainedAtMostHalfTheBuffersPerCall) {
  FakeDriver::queued = 20;  // a long backlog: half the ten buffers per call
  // 20 blocks queued with NumBuf 10: five reads, leaving 15.
  EXPECT_EQ(IntakeBlocks(s, env), 5);
  EXPECT_EQ(FakeDriver::queued, 15);
  EXPECT_EQ(sequence, (std::vector<uint16_t>{0, 1, 2, 3, 4}));
  FakeDriver::queued = 9;  // one read, eight behind it: reads on until five remain
  sequence.clear();
  EXPECT_EQ(IntakeBlocks(s, env), 4);
  EXPECT_EQ(FakeDriver::queued, 5);
  EXPECT_EQ(repaints, 2);
  // The block counter spans both calls: 5 + 4 = 9.
  EXPECT_EQ(s.acq.BlockCounter, 9);
}

TEST_F(Intake, BlockTimeIsTheFirstSampleOfTheBlock) {
  FakeDriver::queued = 4;  // three more behind the one read
  s.config.NumBuf = 2;     // no drain
  ASSERT_EQ(IntakeBlocks(s, env), 1);
  const double blockDays = 0.1 / 86400.0;
  // The clock minus four block lengths (the block read plus three behind it): 0.4 s expressed in
  // days.
  EXPECT_NEAR(s.acq.BlockTime, 45000.5 - 4 * blockDays, 1e-9);  // well below a block
}

TEST_F(Intake, NothingDeliveredChangesNothing) {
  s.acq.NotifyWatchdog = 3;
  EXPECT_EQ(IntakeBlocks(s, env), 0);
  EXPECT_EQ(repaints, 0);
  EXPECT_EQ(s.acq.NotifyWatchdog, 3);
  FakeDriver::queued = 1;
  IntakeBlocks(s, env);
  EXPECT_EQ(s.acq.NotifyWatchdog, 0);
  s.RunState = kRunIdle;  // notifications still queued after a stop
  FakeDriver::queued = 1;
  // While idle, a queued block is left unread.
  EXPECT_EQ(IntakeBlocks(s, env), 0);
}

TEST_F(Intake, TheBlockLimitStopsTheRun) {
  s.config.EndBlock = 3;
  FakeDriver::queued = 9;
  IntakeBlocks(s, env);
  EXPECT_EQ(processed, 3);
  // Nine are queued but EndBlock 3 processes three blocks and stops once.
  EXPECT_EQ(stops, 1);
}

TEST_F(Intake, TheVirtualCardNumbersItsBlocksFromZero) {
  s.config.SimulateAD = 1;
  s.acq.CurrentBlock()[0] = 0xFFFF;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(IntakeBlocks(s, env), 1);
  EXPECT_EQ(sequence, (std::vector<uint16_t>{0, 1, 2}));
  // Three generated blocks of NumSamp 100 samples each give 300.
  EXPECT_EQ(s.acq.VirtualCard.SampleCounter, 300);
  s.config.MaxBlock = 1;
  s.acq.OscilPaused = 1;  // paused snapshot display: nothing generated
  EXPECT_EQ(IntakeBlocks(s, env), 0);
}

}  // namespace
