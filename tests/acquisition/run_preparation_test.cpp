/*
 * Tests PrepareStart and ProcessBlock on the small three-channel run that SmallRun builds.
 * PrepareStart sizes the block and ring buffers from the layout, arms switch-started recording and
 * refuses settings that cannot work, giving a reason through the StartReporter callbacks.
 * ProcessBlock then takes blocks whose word 0 is a sequence number: it counts gaps as lost blocks,
 * writes each received block into the ring and reports elapsed time and sequence text.
 * PrepareStart must run before ProcessBlock because ProcessBlock reads the buffers it sizes, and
 * ComputeChannelLayout must run again after switch or multiplier settings change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "acquisition/BlockProcessing.h"
#include "acquisition/ChannelLayout.h"
#include "acquisition/LostBlocks.h"
#include "acquisition/PrepareStart.h"
#include "common/ConfigBounds.h"

namespace {

using namespace quelvar;

// Keeps every callback's output so tests can check it. The lambdas capture this, so a reporter
// built here must not outlive its Reports.
struct Reports {
  std::vector<std::string> log, status, boxes, posted, shownAtOnce;
  std::string panel1, panel5, elapsed;
  bool live = false;
  // The log and status lines are appended, only the title of a message box is kept, and panel1
  // holds the last text given whatever the panel number.
  StartReporter Start() {
    return {[this](const std::string& s) { log.push_back(s); }, [this](const std::string& s) { status.push_back(s); },
            [this](const std::string& t, const std::string&) { boxes.push_back(t); },
            [this](int, const std::string& s) { panel1 = s; }};
  }
  // The second callback reports the log size times 100 and the third clears the log. live decides
  // whether ProcessBlock's answer counts as a live display, and the last callback sorts each text
  // into shownAtOnce or posted by its flag.
  BlockReporter Block() {
    return {[this](const std::string& s) { log.push_back(s); },
            [this] { return log.size() * 100; },
            [this] { log.clear(); },
            [this](const std::string& s) { elapsed = s; },
            [this](int panel, const std::string& s) {
              // Only panel 5 is kept, so a write to it shows up in the last test.
              if (panel == 5) panel5 = s;
            },
            [] {},
            nullptr,
            nullptr,
            std::string(),
            [this] { return live; },
            [this](const std::string& s, bool atOnce) { (atOnce ? shownAtOnce : posted).push_back(s); }};
  }
};

// Three channels, each a line of its own, 10 rows a block, a ring of 4.
AppState SmallRun() {
  AppState s;
  LiveConfig& c = s.config;
  c.Analog_Num = 3;
  c.Total_Line = 3;
  // One phase per line makes the three lines account for the three analog channels; the "lines do
  // not add up" case breaks this.
  for (auto& line : c.LineTable) line.APhaseNum = 1;
  c.NumSamp = 10;
  c.MaxBlock = 4;
  c.ChannelRate = 1000.0f;
  // Derives NumChn and the word layout from the settings; tests that change switches or
  // multipliers call it again.
  ComputeChannelLayout(c, s.layout, 192, true, {});
  return s;
}

TEST(PrepareStart, SizesTheBuffersFromTheLayout) {
  AppState s = SmallRun();
  s.record.Recording = 1;  // left over from a run stopped mid-record
  Reports r;
  ASSERT_TRUE(PrepareStart(s, true, r.Start()));
  // 33 words in all: 10 rows of 3 words plus 3 more words.
  EXPECT_EQ(s.acq.BlockWithPrefix.size(), 10u * 3 + 3);
  // 3 words x 10 rows x 4 blocks = 120 words, plus one more word.
  EXPECT_EQ(s.acq.RingBuffer.size(), 3u * 10 * 4 + 1);
  EXPECT_EQ(s.acq.RingBuffer.front(), 2048);  // filled with the zero code
  // With 0xFFFF as the last number, a first block numbered 0 follows without a gap, since 65535
  // wraps to 0.
  EXPECT_EQ(s.acq.LastSeqNo, 0xFFFF);
  EXPECT_EQ(s.acq.BufferLayoutValid, 1);
  EXPECT_EQ(s.record.Recording, 0);  // a new run never starts blocked by an old record
  EXPECT_EQ(s.record.ViewBlock, 3);
  EXPECT_EQ(r.panel1, "监控");
  EXPECT_EQ(s.config.SamplesPerCycle, 20);
  EXPECT_EQ(s.config.CompressRatio, 20);  // a ratio of 1 stands for one AC cycle
}

TEST(PrepareStart, SwitchStartFlagsArmRecordingWithAPrefixCoveringTheLookBack) {
  AppState s = SmallRun();
  s.config.SW_Num = 3;
  s.config.IDStartBin = 1;
  s.config.SwitchChannelTable[2].SWStartID = 3;
  ComputeChannelLayout(s.config, s.layout, 192, true, {});
  Reports r;
  ASSERT_TRUE(PrepareStart(s, true, r.Start()));
  EXPECT_EQ(s.acq.AutoTriggerActive, 1);
  EXPECT_EQ(s.acq.HistoryPrefixRows, 7);  // a rising edge looks back seven rows
  // The offset is the 7 prefix rows times a 4-word row: three analog words and one word for the
  // three switches.
  EXPECT_EQ(s.acq.CurrentBlockOffset, 7u * 4);
  s.config.SwitchChannelTable[2].SWStartID = 1;  // a level: the usual four rows
  ASSERT_TRUE(PrepareStart(s, true, r.Start()));
  EXPECT_EQ(s.acq.HistoryPrefixRows, 4);
  EXPECT_EQ(r.panel1, "录波");
  EXPECT_EQ(r.log.back(), "\r\n 注：已启用记录启动算法！");
  // The oscilloscope keeps no prefix and a one-block ring.
  ASSERT_TRUE(PrepareStart(s, false, r.Start()));
  // The false argument selects the oscilloscope, which drops the prefix and keeps a single ring
  // block.
  EXPECT_EQ(s.acq.HistoryPrefixRows, 0);
  EXPECT_EQ(s.acq.RingBlocks, 1);
  EXPECT_EQ(r.panel1, "示波器");
}

TEST(PrepareStart, RingStartsWithZeroCodesButNoSwitchBits) {
  AppState s = SmallRun();
  // Rows are then 5 words: analog at 0 to 2 and switch words at 3 and 4.
  s.config.SW_Num = 20;  // two switch words after the three analog words
  s.config.IDStartBin = 1;
  s.config.SwitchChannelTable[0].SWStartID = 1;
  ComputeChannelLayout(s.config, s.layout, 192, true, {});
  Reports r;
  ASSERT_TRUE(PrepareStart(s, true, r.Start()));
  const size_t chn = static_cast<size_t>(s.config.NumChn);
  for (size_t row = 0; row < 10u * 4; ++row) {
    // Only analog words get the zero code; switch words start at 0, so no switch bit is set before
    // data arrives.
    EXPECT_EQ(s.acq.RingBuffer[row * chn + 2], 2048);
    EXPECT_EQ(s.acq.RingBuffer[row * chn + 3], 0);
    EXPECT_EQ(s.acq.RingBuffer[row * chn + 4], 0);
  }
  // Index 1 skips the leading word, so 1 + 3 is the first switch word of the first prefix row.
  EXPECT_EQ(s.acq.BlockWithPrefix[1 + 3], 0);  // the prefix rows alike
}

TEST(PrepareStart, ConfigurationsThatCannotWorkAreRefusedBeforeAnySize) {
  struct Case {
    const char* what;
    void (*spoil)(LiveConfig&);
  } cases[] = {
      {"zero rate", [](LiveConfig& c) { c.ChannelRate = 0.0f; }},
      {"infinite rate", [](LiveConfig& c) { c.ChannelRate = 1.0f / 0.0f; }},
      {"no rows", [](LiveConfig& c) { c.NumSamp = 0; }},
      {"negative ring", [](LiveConfig& c) { c.MaxBlock = -3; }},
      {"no words", [](LiveConfig& c) { c.NumChn = 0; }},
      {"too many switches", [](LiveConfig& c) { c.SW_Num = 500; }},
      {"lines do not add up", [](LiveConfig& c) { c.LineTable[0].APhaseNum = 2; }},
      {"PID channels",
       [](LiveConfig& c) {
         c.PIDEnable = 1;
         // Three DA channels with PID enabled must be refused.
         c.DANumChn = 3;
       }},
      {"ring too big",
       [](LiveConfig& c) {
         // Together these ask for about 4e18 words of ring, far beyond any allocation.
         c.MaxBlock = 2000000000;
         c.NumSamp = 2000000000;
       }},
  };
  for (const Case& k : cases) {
    AppState s = SmallRun();
    k.spoil(s.config);
    Reports r;
    EXPECT_FALSE(PrepareStart(s, true, r.Start())) << k.what;
    // A refusal counts only if it says why, in the run log or in a message box.
    EXPECT_FALSE(r.log.empty() && r.boxes.empty()) << "no reason given: " << k.what;
  }
}

// Values only a configuration put back without the checks can hold; each
// once overflowed a 32-bit product (the sanitizer build aborted on them).
TEST(PrepareStart, ExtremeRatesAreRefusedOrBoundedWithoutOverflow) {
  struct Case {
    const char* what;
    void (*spoil)(LiveConfig&);
    bool starts;
    const char* reason;  // the run-log line or the message box
  } cases[] = {
      {"multiplier near 2^31", [](LiveConfig& c) { c.AnalogChannelTable[1].MultiFreq = INT32_MAX; }, false,
       "\r\n错误：通道数NumChn设置不能工作，无法启动!"},
      {"tiny AC frequency", [](LiveConfig& c) { c.ACFrq = 1.0e-30f; }, false,
       "\r\n错误：交流频率设置不能工作，无法启动!"},
      {"both", [](LiveConfig& c) { c.AnalogChannelTable[0].MultiFreq = INT32_MAX - 1, c.ACFrq = 1.0e-30f; }, false,
       "\r\n错误：通道数NumChn设置不能工作，无法启动!"},
      {"row one word too wide", [](LiveConfig& c) { c.AnalogChannelTable[2].MultiFreq = kMaxRowWords - 1; }, false,
       "\r\n错误：通道数NumChn设置不能工作，无法启动!"},
      // A ring within its words whose display points pass 2^31 (the views
      // count them in 32 bits): a multiplier that no longer fits the row.
      {"display points past 2^31",
       [](LiveConfig& c) { c.NumSamp = 10000, c.MaxBlock = 100, c.MaxMultiFreq = kMaxMultiFreq; }, false,
       "内存缓冲区分配失败!"},
      {"fast card at the lowest AC frequency", [](LiveConfig& c) { c.ChannelRate = 1.0e9f, c.ACFrq = kMinACFrq; }, true,
       ""},
  };
  for (const Case& k : cases) {
    AppState s = SmallRun();
    k.spoil(s.config);
    // The value set by the spoil is saved first, because recomputing the layout may lower it; it
    // is put back so the display-points case keeps kMaxMultiFreq.
    const int32_t maxMultiFreq = s.config.MaxMultiFreq;
    ComputeChannelLayout(s.config, s.layout, 192, true, {});
    if (maxMultiFreq > s.config.MaxMultiFreq) s.config.MaxMultiFreq = maxMultiFreq;
    Reports r;
    EXPECT_EQ(PrepareStart(s, true, r.Start()), k.starts) << k.what;
    if (k.starts) {
      // A 1e9 rate at the lowest AC frequency would give a huge cycle, so the count is capped at
      // kMaxSamplesPerCycle.
      EXPECT_EQ(s.config.SamplesPerCycle, kMaxSamplesPerCycle) << k.what;
      EXPECT_EQ(s.display.DispPoints, int64_t{s.display.DispRows} * s.config.MaxMultiFreq) << k.what;
    } else {
      // The expected reason may be a log line or a box title, so both are searched.
      std::vector<std::string> said = r.log;
      said.insert(said.end(), r.boxes.begin(), r.boxes.end());
      EXPECT_NE(std::find(said.begin(), said.end(), k.reason), said.end()) << k.what;
    }
  }
}

TEST(ProcessBlock, SequenceJumpsAreReportedAndCountedAsLostBlocks) {
  AppState s = SmallRun();
  Reports r;
  ASSERT_TRUE(PrepareStart(s, true, r.Start()));
  s.RunState = kRunRecording;
  r.log.clear();
  // 0 to 5 arrive in order and 8 skips 6 and 7: one log line with a count of 2.
  const uint16_t sequence[] = {0, 1, 2, 3, 4, 5, 8};
  for (uint16_t seq : sequence) {
    s.acq.CurrentBlock()[0] = seq;
    // Word 1 is row 0, word 0; it marks which block reached which ring slot.
    s.acq.CurrentBlock()[1] = static_cast<uint16_t>(100 + seq);  // row 0, word 0
    ProcessBlock(s, 0.0, r.Block());
  }
  ASSERT_EQ(r.log.size(), 1u);
  EXPECT_EQ(r.log[0], LostBlocksStartLogText(2));
  // Received counts lost blocks too. Lost blocks take no ring slot, so the seven received blocks
  // fill slots 0,1,2,3,0,1,2: one wrap, next write slot 3.
  EXPECT_EQ(s.acq.BlocksReceived, 9u);  // 7 blocks and 2 lost
  EXPECT_EQ(s.acq.DataGapFlag, 1);
  EXPECT_EQ(s.acq.RingWraps, 1);
  EXPECT_EQ(s.acq.RingWriteBlock, 3);
  // Ring block 2 starts at word 2 x 30, and 108 is 100 + 8 from the block numbered 8.
  EXPECT_EQ(s.acq.RingBuffer[2 * 30], 108);  // the last block went to ring block 2
  EXPECT_EQ(r.elapsed, "采样0m 0s");
}

TEST(ProcessBlock, WrapOfTheSequenceWordIsOneLostBlock) {
  AppState s = SmallRun();
  Reports r;
  ASSERT_TRUE(PrepareStart(s, true, r.Start()));
  s.RunState = kRunRecording;
  s.acq.LastSeqNo = 65534;
  // 65534 to 65535 is in order, and 65535 to 1 skips 0: two received plus one lost make 3.
  for (uint16_t seq : {uint16_t{65535}, uint16_t{1}}) {
    s.acq.CurrentBlock()[0] = seq;
    ProcessBlock(s, 0.0, r.Block());
  }
  EXPECT_EQ(s.acq.BlocksReceived, 3u);
}

TEST(ElapsedTime, TextByTheLargestUnit) {
  EXPECT_EQ(ElapsedTimeText(0), "采样0m 0s");
  // The prefix changes with the largest unit: under an hour, at an hour, and none once days
  // appear, as 90061 = 1d 1h 1m 1s.
  EXPECT_EQ(ElapsedTimeText(125), "采样2m 5s");
  EXPECT_EQ(ElapsedTimeText(3725), "共1h 2m 5s");
  EXPECT_EQ(ElapsedTimeText(90061), "1d 1h 1m 1s");
}

TEST(ProcessBlock, TheSequenceNumberIsShownAtOnceOnlyWithoutTheLiveDisplay) {
  AppState s = SmallRun();
  Reports r;
  ASSERT_TRUE(PrepareStart(s, true, r.Start()));
  s.RunState = kRunRecording;
  for (uint16_t seq = 0; seq < 2; ++seq) {
    s.acq.CurrentBlock()[0] = seq;
    ProcessBlock(s, 45000.0, r.Block());
  }
  EXPECT_EQ(r.shownAtOnce, (std::vector<std::string>{"SeqNo=0", "SeqNo=1"}));
  EXPECT_TRUE(r.posted.empty());
  // Once live is on, the same text goes to posted instead of being shown at once.
  r.live = true;
  s.acq.CurrentBlock()[0] = 2;
  ProcessBlock(s, 45000.0, r.Block());
  EXPECT_EQ(r.shownAtOnce.size(), 2u);  // with the waveform on show, at the next tick
  EXPECT_EQ(r.posted, std::vector<std::string>{"SeqNo=2"});
  // A readout, never written over the message panel directly.
  EXPECT_EQ(r.panel5, "");
}

}  // namespace
