/*
 * Drives a ViewerReceiver with byte streams and checks what a FakeViewerHost records: what the
 * receiver applies, prepares, posts, logs, accepts and acknowledges. Each message starts with a
 * code byte. Code 3 carries a configuration record that sets the block size R. Code 0 carries a
 * raw block of R bytes, and codes 1 and 5 carry a four-byte little-endian length and an
 * LZSS-compressed block. Codes 2 and 4 are notices on their own. A stop goes through the host's
 * StopRunningMode, and the rest of that Feed call is then not read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "net/GrayCode.h"
#include "net/LzssCodec.h"
#include "net/StationStreamFakes.h"
#include "net/ViewerReceive.h"
#include "platform/DayTime.h"

namespace quelvar {
namespace {

using test::FakeViewerHost;

// The status texts posted after a start, after a record the configuration checks refuse, and for
// notice code 2; tests compare them exactly.
const char* const kStarted = "采集站开始采样!";
const char* const kBadConfig = "接收到错误的配置信息,停止!";
const char* const kNotSampling = "采集站还未开始采样!";

class ViewerReceiveTest : public ::testing::Test {
 protected:
  // The host is attached and the receiver opened here, so every fixture test begins in phase 1,
  // step 1; the server address set here is quoted in the start status.
  ViewerReceiveTest() {
    InitGrayTables(gray);
    config.ServerIP = "10.0.0.7";
    host.Attach(receiver);
    receiver.Open();
  }

  void Feed(const std::vector<uint8_t>& bytes) { receiver.Feed(bytes.data(), bytes.size()); }

  std::vector<uint8_t> StartMessage(const ConfigRecord& record) {
    // Brace initialization gives a one-element vector holding code 3, not three zero bytes; the
    // record's bytes follow directly, with no length field.
    std::vector<uint8_t> bytes{3};
    const std::vector<uint8_t> body = test::BytesOfRecord(record);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
  }

  // Started with a 3-word, 5-row layout: R = 32.
  void TakeConfig() {
    Feed(StartMessage(test::StationRecord(3, 2, 5)));
    // A failed ASSERT here returns only from this helper, not from the calling test; the clears
    // leave later expectations seeing only their own lines.
    ASSERT_EQ(receiver.BlockBytes(), 32u);
    host.statuses.clear();
    host.runLog.clear();
  }

  static std::vector<uint8_t> RawMessage(const std::vector<uint8_t>& block) {
    // A one-element vector holding code 0; the receiver takes exactly BlockBytes bytes after it,
    // with no length field.
    std::vector<uint8_t> bytes{0};
    bytes.insert(bytes.end(), block.begin(), block.end());
    return bytes;
  }

  // The first two bytes hold the sequence little-endian, so 0x1234 becomes 0x34, 0x12, which is
  // also the acknowledgement the receiver must send back.
  static std::vector<uint8_t> Block(uint16_t sequence, size_t bytes, uint8_t fill) {
    std::vector<uint8_t> block(bytes, fill);
    block[0] = static_cast<uint8_t>(sequence);
    block[1] = static_cast<uint8_t>(sequence >> 8);
    return block;
  }

  // The message is the code, then a four-byte little-endian count of the compressed bytes (not of
  // the expanded block), then those bytes; it uses a codec of its own, apart from the fixture's.
  static std::vector<uint8_t> CompressedMessage(uint8_t code, const std::vector<uint8_t>& payload) {
    LzssCodec codec;
    const CodecBuffer compressed = codec.LzssCompress(payload.data(), payload.size());
    const auto n = static_cast<uint32_t>(compressed.size());
    std::vector<uint8_t> bytes(5 + compressed.size());
    bytes[0] = code;
    for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(1 + i)] = static_cast<uint8_t>(n >> (8 * i));
    std::copy(compressed.begin(), compressed.end(), bytes.begin() + 5);
    return bytes;
  }

  // Members are built in declaration order, so config, gray and codec exist before host and
  // receiver take references to them.
  LiveConfig config;
  GrayTables gray;
  LzssCodec codec;
  FakeViewerHost host{config};
  ViewerReceiver receiver{host, config, codec, gray};
};

TEST_F(ViewerReceiveTest, ConfigurationPhaseLendsTheRecordPreparesAndReportsTheStation) {
  EXPECT_EQ(receiver.ViewerPhase(), 1);
  EXPECT_EQ(receiver.ViewerStep(), 1);
  ConfigRecord record = test::StationRecord(3, 2, 5);
  record.Total_Line = 1;
  // The rate appears in the run log with one decimal: 2500.25 shows as 2500.3.
  record.ChannelRate = 2500.25f;
  Feed(StartMessage(record));

  EXPECT_EQ(host.applied, 1);
  EXPECT_EQ(host.prepared, 1);
  EXPECT_EQ(host.statuses, (std::vector<std::string>{kStarted, "开始从采集站10.0.0.7接受采样数据..."}));
  EXPECT_EQ(host.runLog,
            std::vector<std::string>{"采集站配置:AD板总通道=3; 母线+线路=1;\r\n 模拟通道数=2; 开关量通道数=16;"
                                     "\r\n 通道采样率=2500.3 Hz;\r\n AD板采样最大值=4095 (代表采样精度)"});
  // A good record leaves the receiver in phase 1, step 1, with nothing counted as received and R =
  // 32 in force.
  EXPECT_EQ(receiver.ViewerPhase(), 1);
  EXPECT_EQ(receiver.ViewerStep(), 1);
  EXPECT_EQ(receiver.ViewerReceived(), 0u);
  EXPECT_EQ(receiver.BlockBytes(), 32u);
}

TEST_F(ViewerReceiveTest, ConfigurationCheckComparesTruncatedFullScaleWithTheResolution) {
  struct Case {
    int32_t adBit;
    float adMax;
    uint32_t recordSize;
    bool passes;
  };
  // In these cases a record passes where truncating ADMax gives 2^ADBit − 1 and RecordSize is
  // 40728. For 12 bits that is 4095, so 4095.9 passes while 4096 and 4094.99 fail. For 31 bits it
  // would be 2147483647, but the float 2147483648 truncates to 2^31. Negative, 64-bit, NaN and
  // infinite values fail, and 40727 fails on size alone.
  const Case cases[] = {
      {12, 4095.0f, 40728, true},
      {12, 4095.9f, 40728, true},
      {16, 65535.0f, 40728, true},
      {12, 4096.0f, 40728, false},
      {12, 4094.99f, 40728, false},
      {12, 4095.0f, 40727, false},
      {-1, 0.0f, 40728, false},
      {31, 2147483648.0f, 40728, false},
      {64, 4095.0f, 40728, false},
      {12, std::numeric_limits<float>::quiet_NaN(), 40728, false},
      {12, std::numeric_limits<float>::infinity(), 40728, false},
  };
  // Each case has its own host and receiver, so the counts of applies, prepares and stops start
  // from zero.
  for (const Case& c : cases) {
    LiveConfig own;
    FakeViewerHost h(own);
    ViewerReceiver r(h, own, codec, gray);
    h.Attach(r);
    r.Open();
    ConfigRecord record = test::StationRecord(3, 2, 5);
    record.ADBit = c.adBit;
    record.ADMax = c.adMax;
    record.RecordSize = c.recordSize;
    std::vector<uint8_t> bytes = StartMessage(record);
    // A trailing code 2 shows whether reading goes on: after a passing record it leaves the
    // not-sampling status last.
    bytes.push_back(2);
    r.Feed(bytes.data(), bytes.size());
    const std::string what = std::to_string(c.adBit) + " / " + std::to_string(c.adMax);
    if (c.passes) {
      EXPECT_EQ(h.applied, 1) << what;
      EXPECT_EQ(h.stops, 0) << what;
      EXPECT_EQ(h.statuses.back(), kNotSampling) << what;
    } else {
      EXPECT_EQ(h.applied, 0) << what;
      EXPECT_EQ(h.prepared, 0) << what;
      EXPECT_EQ(h.stops, 1) << what;
      // The byte after the record is not read once the run has stopped.
      EXPECT_EQ(h.statuses, (std::vector<std::string>{kStarted, kBadConfig})) << what;
    }
  }
}

TEST_F(ViewerReceiveTest, FailedPreparationStopsTheRun) {
  host.prepareResult = false;
  std::vector<uint8_t> bytes = StartMessage(test::StationRecord(3, 2, 5));
  // These bytes would be a raw block code and notices; an empty block list and only two statuses
  // show they were not read.
  bytes.insert(bytes.end(), {0, 1, 2});
  Feed(bytes);
  EXPECT_EQ(host.stops, 1);
  EXPECT_EQ(host.statuses, (std::vector<std::string>{kStarted, "系统参数设置错误!"}));
  EXPECT_TRUE(host.blocks.empty());
  // The run log carries the stop-reason prefix followed by the same text the status bar got.
  EXPECT_EQ(host.runLog, std::vector<std::string>{std::string(kStopReasonPrefix) + "系统参数设置错误!"});
}

// Records the configuration checks refuse are handled as malformed ones:
// nothing is lent, nothing prepared, the run stopped and the link closed.
TEST_F(ViewerReceiveTest, RecordThatTheConfigurationChecksRefuseIsNotLent_MendedUncheckedStationRecord) {
  struct Case {
    const char* what;
    void (*damage)(ConfigRecord&);
  };
  const Case cases[] = {
      {"Algorithm_Num 61", [](ConfigRecord& r) { r.Algorithm_Num = 61; }},
      {"NumSamp 0", [](ConfigRecord& r) { r.NumSamp = 0; }},
      {"NumSamp -5", [](ConfigRecord& r) { r.NumSamp = -5; }},
      {"UsedChn 9",
       [](ConfigRecord& r) {
         // One algorithm is declared so that the damaged UsedChn of the first is the one checked.
         r.Algorithm_Num = 1;
         r.Algorithms[0].UsedChn = 9;
       }},
  };
  for (const Case& c : cases) {
    LiveConfig own;
    FakeViewerHost h(own);
    ViewerReceiver r(h, own, codec, gray);
    h.Attach(r);
    r.Open();
    ConfigRecord record = test::StationRecord(3, 2, 5);
    c.damage(record);
    std::vector<uint8_t> bytes = StartMessage(record);
    bytes.insert(bytes.end(), {0, 1, 2});
    r.Feed(bytes.data(), bytes.size());
    EXPECT_EQ(h.applied, 0) << c.what;
    EXPECT_EQ(h.prepared, 0) << c.what;
    EXPECT_EQ(h.stops, 1) << c.what;
    EXPECT_EQ(h.statuses, (std::vector<std::string>{kStarted, kBadConfig})) << c.what;
    EXPECT_EQ(h.runLog, std::vector<std::string>{kStopReasonPrefix + std::string(kBadConfig)}) << c.what;
    EXPECT_TRUE(h.blocks.empty()) << c.what;
    // A refused record leaves no layout in force.
    EXPECT_EQ(r.BlockBytes(), 0u) << c.what;
  }
}

TEST_F(ViewerReceiveTest, OnlyCodeZeroStartsARawBlockAnUnknownCodeStopsTheRun_MendedCodeReadAsData) {
  // Codes the stream does not use, each sent after a good configuration.
  for (const uint8_t code : {uint8_t{6}, uint8_t{7}, uint8_t{0x80}, uint8_t{0xFF}}) {
    LiveConfig own;
    FakeViewerHost h(own);
    ViewerReceiver r(h, own, codec, gray);
    h.Attach(r);
    r.Open();
    const std::vector<uint8_t> start = StartMessage(test::StationRecord(3, 2, 5));
    r.Feed(start.data(), start.size());
    h.statuses.clear();
    // A block behind the unknown code, then a notice: neither is read.
    std::vector<uint8_t> bytes{code};
    const std::vector<uint8_t> block = Block(1, 32, 1);
    bytes.insert(bytes.end(), block.begin(), block.end());
    bytes.push_back(2);
    r.Feed(bytes.data(), bytes.size());
    EXPECT_EQ(h.stops, 1) << int(code);
    // Only the unknown-block status: the trailing code 2 was never read.
    EXPECT_EQ(h.statuses, std::vector<std::string>{kUnknownBlockStatus}) << int(code);
    ASSERT_FALSE(h.runLog.empty()) << int(code);
    EXPECT_EQ(h.runLog.back(), kStopReasonPrefix + std::string(kUnknownBlockStatus)) << int(code);
    EXPECT_TRUE(h.blocks.empty()) << int(code);
    EXPECT_TRUE(h.acks.empty()) << int(code);
    // Stopping on an unknown code also drops the layout.
    EXPECT_EQ(r.BlockBytes(), 0u) << int(code);
  }
}

// Each reason the viewer stops its run for goes to the run log after the
// stop (whose own line says only that it stopped), as well as to the status
// bar (mended: the run log showed a bare stop).
TEST_F(ViewerReceiveTest, EveryStopReasonIsLoggedAfterTheStop_MendedBareStopLine) {
  // Logs the stop as the stop command does, so the order can be seen.
  class StopLoggingHost : public FakeViewerHost {
   public:
    using FakeViewerHost::FakeViewerHost;
    // The marker line is pushed before the base stop so the run log shows whether the reason comes
    // after it.
    void StopRunningMode() override {
      runLog.push_back("停止");
      FakeViewerHost::StopRunningMode();
    }
  };
  // Each case reaches a different stop. RecordSize 1 fails the configuration check, a false
  // preparation fails the start, and code 9 after a good record is unknown. The trailing code 2 in
  // the first two cases is never read.
  struct Case {
    const char* reason;
    bool badRecord;
    bool prepares;
    uint8_t codeAfterRecord;
  } cases[] = {
      {kBadConfig, true, true, 2},
      {"系统参数设置错误!", false, false, 2},
      {kUnknownBlockStatus, false, true, 9},
  };
  for (const Case& c : cases) {
    LiveConfig own;
    StopLoggingHost h(own);
    ViewerReceiver r(h, own, codec, gray);
    h.Attach(r);
    h.prepareResult = c.prepares;
    r.Open();
    ConfigRecord record = test::StationRecord(3, 2, 5);
    if (c.badRecord) record.RecordSize = 1;
    std::vector<uint8_t> bytes = StartMessage(record);
    bytes.push_back(c.codeAfterRecord);
    r.Feed(bytes.data(), bytes.size());
    ASSERT_EQ(h.stops, 1) << c.reason;
    ASSERT_GE(h.runLog.size(), 2u) << c.reason;
    // The second-to-last run-log line is the stop marker and the last one is the reason; the
    // status bar ends with that same reason.
    EXPECT_EQ(h.runLog[h.runLog.size() - 2], "停止") << c.reason;
    EXPECT_EQ(h.runLog.back(), std::string("  停止原因:") + c.reason);
    EXPECT_EQ(h.statuses.back(), c.reason);
  }
}

TEST_F(ViewerReceiveTest, LayoutInForceTheStreamCannotCarryStopsTheRunWithoutAllocating_MendedUnboundedBlockSize) {
  // 100 x 2e9 words: a block no buffer could hold. (NumSamp 0 or below no
  // longer gets this far: the configuration checks refuse it, see above.)
  host.applyUnchecked = true;
  ConfigRecord record = test::StationRecord(100, 2, 5);
  // With 100 words, NumSamp 2e9 gives a block far beyond any buffer; the test needs only the stop,
  // not which check refused it.
  record.NumSamp = 2000000000;
  std::vector<uint8_t> bytes = StartMessage(record);
  bytes.insert(bytes.end(), {0, 0, 0});
  Feed(bytes);
  EXPECT_EQ(host.stops, 1);
  // Refused by the start preparation, or already by the configuration
  // checks where they bound the block's size.
  EXPECT_TRUE(host.statuses.back() == "系统参数设置错误!" || host.statuses.back() == kBadConfig);
  EXPECT_EQ(receiver.BlockBytes(), 0u);
  EXPECT_TRUE(host.blocks.empty());
}

TEST_F(ViewerReceiveTest, StationNoticesArePostedAndTheStopIsLogged) {
  TakeConfig();
  // A fixed host clock makes the logged stop time exact.
  host.now = platform::EncodeDayCount({2024, 3, 9, 14, 5, 7, 0});
  // Codes 2 and 4 are each a whole message with no payload; code 4 adds the stop notice and logs
  // the time.
  Feed({2, 4});
  EXPECT_EQ(host.statuses, (std::vector<std::string>{kNotSampling, "采集站停止采样!"}));
  EXPECT_EQ(host.runLog, std::vector<std::string>{"\r\n采集站停止采样于:2024-03-09 14:05:07"});
  EXPECT_EQ(receiver.ViewerStep(), 1);
}

TEST_F(ViewerReceiveTest, RawBlockIsAcceptedAndAcknowledgedWithItsSequenceWord) {
  TakeConfig();
  const std::vector<uint8_t> block = Block(0x1234, 32, 0xA5);
  Feed(RawMessage(block));
  ASSERT_EQ(host.blocks.size(), 1u);
  EXPECT_EQ(host.blocks[0], block);
  // The acknowledgement is the block's first two bytes, in order.
  EXPECT_EQ(host.acks, (std::vector<std::vector<uint8_t>>{{0x34, 0x12}}));
  EXPECT_EQ(receiver.ViewerStep(), 1);
}

TEST_F(ViewerReceiveTest, LengthsOutsideTheBlockAreSkippedAndTheNextBytesReadAsCodes) {
  TakeConfig();
  // The lengths are zero, exactly R (32), one above R, and two with high bits set. Each is skipped
  // together with its code, so the trailing 2 is read as a code and posts the not-sampling status.
  // In these cases a compressed length is taken only when it lies strictly between 0 and R.
  const std::vector<std::vector<uint8_t>> lengths{
      {0, 0, 0, 0}, {32, 0, 0, 0}, {33, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF}, {0, 0, 0, 0x80}};
  for (const uint8_t code : {uint8_t{1}, uint8_t{5}}) {
    for (const std::vector<uint8_t>& length : lengths) {
      host.statuses.clear();
      std::vector<uint8_t> bytes{code};
      bytes.insert(bytes.end(), length.begin(), length.end());
      bytes.push_back(2);
      Feed(bytes);
      EXPECT_EQ(host.statuses, std::vector<std::string>{kNotSampling}) << int(code) << " " << int(length[0]);
      EXPECT_EQ(receiver.ViewerStep(), 1);
    }
  }
  EXPECT_TRUE(host.blocks.empty());
  EXPECT_TRUE(host.acks.empty());
}

TEST_F(ViewerReceiveTest, ExpansionOfTheWrongLengthDropsTheBlockSilently) {
  TakeConfig();
  // The compressed lengths here pass, but the expanded sizes are R + 2 and R − 2, so both blocks
  // are dropped with no status and no stop.
  Feed(CompressedMessage(1, std::vector<uint8_t>(34, 0)));  // R + 2
  Feed(CompressedMessage(5, std::vector<uint8_t>(30, 0)));  // R - 2
  EXPECT_TRUE(host.blocks.empty());
  EXPECT_TRUE(host.acks.empty());
  EXPECT_TRUE(host.statuses.empty());
  EXPECT_EQ(host.stops, 0);
  // A correctly sized compressed block still goes through, showing the drops left the receiver
  // reading.
  Feed(CompressedMessage(1, Block(5, 32, 0)));
  ASSERT_EQ(host.blocks.size(), 1u);
  EXPECT_EQ(host.blocks[0], Block(5, 32, 0));
}

TEST_F(ViewerReceiveTest, RestartRepeatsTheConfigurationPhaseWithTheNewLayout) {
  TakeConfig();
  Feed(RawMessage(Block(1, 32, 1)));
  Feed(StartMessage(test::StationRecord(2, 2, 3)));  // R = 14
  // The second start is applied and prepared again, replacing R = 32 by 14.
  EXPECT_EQ(host.applied, 2);
  EXPECT_EQ(host.prepared, 2);
  EXPECT_EQ(receiver.BlockBytes(), 14u);
  Feed(RawMessage(Block(2, 14, 2)));
  ASSERT_EQ(host.blocks.size(), 2u);
  EXPECT_EQ(host.blocks[1], Block(2, 14, 2));
}

TEST_F(ViewerReceiveTest, IdleOrClosedViewerDiscardsEverything) {
  // While the host is not running, even a start and a notice are discarded.
  host.running = false;
  std::vector<uint8_t> bytes = StartMessage(test::StationRecord(3, 2, 5));
  bytes.push_back(2);
  Feed(bytes);
  EXPECT_TRUE(host.statuses.empty());
  EXPECT_EQ(receiver.ViewerPhase(), 1);
  EXPECT_EQ(receiver.ViewerStep(), 1);

  host.running = true;
  receiver.Close();
  Feed(bytes);
  EXPECT_TRUE(host.statuses.empty());
  // After Close the phase is 0 and no record is applied.
  EXPECT_EQ(receiver.ViewerPhase(), 0);
  EXPECT_EQ(host.applied, 0);
}

TEST_F(ViewerReceiveTest, BlockBeforeAnyConfigurationIsNotTaken_MendedBlockOfUnknownSize) {
  // A raw block code with no layout yet: the code is dropped and what
  // follows is read as codes.
  Feed({0, 2});
  EXPECT_EQ(host.statuses, std::vector<std::string>{kNotSampling});
  EXPECT_TRUE(host.blocks.empty());
  // A reopened link forgets the last connection's layout.
  TakeConfig();
  receiver.Close();
  // Close then Open drops the layout, so the code 0 that follows no longer gets a block read after
  // it.
  receiver.Open();
  Feed(RawMessage(Block(1, 32, 1)));
  EXPECT_TRUE(host.blocks.empty());
}

TEST_F(ViewerReceiveTest, StopDuringBlockProcessingDropsTheRestOfTheInput) {
  TakeConfig();
  // The fake host stops after taking one block. The second block and the trailing 2 are then not
  // read, and the phase drops to 0 as after Close.
  host.stopAfterBlocks = 1;
  std::vector<uint8_t> bytes = RawMessage(Block(1, 32, 1));
  const std::vector<uint8_t> second = RawMessage(Block(2, 32, 2));
  bytes.insert(bytes.end(), second.begin(), second.end());
  bytes.push_back(2);
  Feed(bytes);
  EXPECT_EQ(host.blocks.size(), 1u);
  EXPECT_TRUE(host.statuses.empty());
  EXPECT_EQ(receiver.ViewerPhase(), 0);
}

TEST_F(ViewerReceiveTest, GarbageNeverBreaksTheReceiver) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    LiveConfig own;
    FakeViewerHost h(own);
    ViewerReceiver r(h, own, codec, gray);
    h.Attach(r);
    r.Open();
    // Seeded, so failures repeat. Even seeds start with R = 32 in force, odd ones with no layout.
    std::mt19937 random(seed);
    if (seed % 2 == 0) {
      const std::vector<uint8_t> start = StartMessage(test::StationRecord(3, 2, 5));
      r.Feed(start.data(), start.size());
    }
    // Message-like pieces that take the receiver into every step, with
    // lengths and bodies that rarely agree, and now and then a start.
    std::vector<uint8_t> garbage;
    while (garbage.size() < 30000) {
      // About 1 in 1000 pieces opens with start code 3 and about half with a compressed header
      // whose length is below 40, near R = 32. A fifth open with a code from 0 to 5 weighted
      // towards 0, and the rest with no code. Every piece then gets up to 39 random bytes.
      const uint32_t kind = random() % 1000;
      if (kind == 0) {
        garbage.push_back(3);
      } else if (kind < 500) {
        garbage.push_back(static_cast<uint8_t>(random() % 2 == 0 ? 1 : 5));
        const uint32_t n = random() % 40;
        for (int b = 0; b < 4; ++b) garbage.push_back(static_cast<uint8_t>(n >> (8 * b)));
      } else if (kind < 700) {
        // A first draw of 3 gives 0; any other first draw is replaced by a second draw.
        garbage.push_back(static_cast<uint8_t>(random() % 6 == 3 ? 0 : random() % 6));
      }
      const uint32_t body = random() % 40;
      for (uint32_t b = 0; b < body; ++b) garbage.push_back(static_cast<uint8_t>(random()));
    }
    size_t at = 0;
    while (at < garbage.size()) {
      // Pieces of 1 to 97 bytes split messages across Feed calls.
      const size_t piece = std::min<size_t>(garbage.size() - at, 1 + random() % 97);
      r.Feed(garbage.data() + at, piece);
      at += piece;
      if (!h.running) {  // a bad record stopped the run: start again
        h.running = true;
        r.Open();
      }
    }
    // Each accepted block has the final BlockBytes size and gets one acknowledgement, and the
    // received count never passes the larger of the expected count and the record size.
    for (const std::vector<uint8_t>& block : h.blocks) EXPECT_EQ(block.size(), r.BlockBytes()) << seed;
    EXPECT_EQ(h.acks.size(), h.blocks.size()) << seed;
    EXPECT_LE(r.ViewerReceived(), std::max<uint64_t>(r.ViewerExpected(), kConfigRecordSize)) << seed;
  }
}

}  // namespace
}  // namespace quelvar
