#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ThreadGateForTest.h"
#include "acquisition/BlockIntake.h"
#include "acquisition/ChannelLayout.h"
#include "acquisition/PrepareStart.h"
#include "acquisition/VirtualAdFile.h"
#include "common/RecordFileHeader.h"
#include "records/ConfigRecord.h"

namespace {

using namespace quelvar;
namespace fs = std::filesystem;

constexpr int32_t kRows = 10;
constexpr int32_t kWords = 2;  // two analog channels
constexpr int32_t kBlocks = 3;
// Tests wait for the replay's reader this long at most: far beyond any
// disk's read of a block, so reaching it is a failure, never a slow machine.
constexpr std::chrono::milliseconds kReaderBound{20000};

// The configuration the fixture's files are recorded under: two analog
// channels on two lines, `numSamp` rows a block.
LiveConfig RecordedConfig(int32_t numSamp = kRows) {
  LiveConfig c;
  c.Analog_Num = kWords;
  c.Total_Line = kWords;
  for (auto& line : c.LineTable) line.APhaseNum = 1;
  c.NumSamp = numSamp;
  c.ChannelRate = 1000.0f;
  SampleLayout layout;
  ComputeChannelLayout(c, layout, 0, true, {});
  return c;
}

// A record file of `blocks` blocks of `numSamp` rows whose word k of block b
// is 1000 b + k, with its configuration record.
std::vector<char> RecordBytes(const char* tag = "QV", int32_t numSamp = kRows, int32_t commentLength = 5,
                              int32_t blocks = kBlocks) {
  const LiveConfig live = RecordedConfig(numSamp);
  RecordFileHeader h{};
  h.HeaderSize = 104;
  std::memcpy(h.Tag, tag, 2);
  h.NumChn = kWords;
  h.Total_Line = kWords;
  h.Analog_Num = kWords;
  h.NumSamp = numSamp;
  h.MaxMultiFreq = 1;
  h.ADBit = live.ADBit;
  h.BlockCount = blocks;
  h.DataBytes = blocks * numSamp * kWords * 2;
  std::vector<char> out(reinterpret_cast<char*>(&h), reinterpret_cast<char*>(&h) + sizeof h);
  auto config = std::make_unique<ConfigRecord>();
  BuildConfigRecord(live, ConfigBuildExtras{}, *config);
  const auto* configBytes = reinterpret_cast<const char*>(config.get());
  out.insert(out.end(), configBytes, configBytes + sizeof(ConfigRecord));
  for (int b = 0; b < blocks; ++b) {
    for (int k = 0; k < numSamp * kWords; ++k) {
      const uint16_t w = static_cast<uint16_t>(1000 * b + k);
      out.push_back(static_cast<char>(w & 0xFF));
      out.push_back(static_cast<char>(w >> 8));
    }
  }
  const uint32_t n = static_cast<uint32_t>(commentLength);
  out.insert(out.end(), reinterpret_cast<const char*>(&n), reinterpret_cast<const char*>(&n) + 4);
  out.insert(out.end(), 5, 'x');
  return out;
}

class VirtualAdFileTest : public ::testing::Test {
 protected:
  AppState s;
  fs::path file = fs::path(testing::TempDir()) / ("replay-" + std::to_string(getpid()) + ".DAT");

  void SetUp() override {
    LiveConfig& c = s.config;
    c = RecordedConfig();
    c.SimulateAD = 1;
    c.SimulateType = 1;
    ComputeChannelLayout(c, s.layout, 0, true, {});
  }
  void TearDown() override {
    CloseVirtualAdFile(s.acq.Replay);
    fs::remove(file);
  }
  void Write(const std::vector<char>& bytes) {
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
};

TEST_F(VirtualAdFileTest, ReplayReproducesTheFilesBlocksAndEndsTheRun) {
  Write(RecordBytes());
  std::string refusal;
  ASSERT_TRUE(OpenVirtualAdFile(file.string(), s.config, s.acq.Replay, refusal)) << refusal;
  StartReporter quiet{[](const std::string&) {}, [](const std::string&) {},
                      [](const std::string&, const std::string&) {}, [](int, const std::string&) {}};
  ASSERT_TRUE(PrepareStart(s, true, quiet));
  s.RunState = kRunRecording;
  s.config.EndBlock = 1;  // ignored while replaying
  s.acq.CurrentBlock()[0] = 0xFFFF;
  std::vector<uint16_t> firstWords;
  int stops = 0;
  IntakeEnv env{[] { return 0.0; }, [&] { firstWords.push_back(s.acq.CurrentBlock()[1]); },
                [&] {
                  ++stops;
                  s.RunState = kRunIdle;
                },
                [] {}, [] { return 0; }};
  for (int call = 0; call < kBlocks; ++call) {
    ASSERT_TRUE(WaitForVirtualAdBlock(s.acq.Replay, kReaderBound));
    IntakeBlocks(s, env);
  }
  EXPECT_EQ(firstWords, (std::vector<uint16_t>{0, 1000, 2000}));
  EXPECT_EQ(s.acq.CurrentBlock()[kRows * kWords], 2000 + kRows * kWords - 1);
  EXPECT_EQ(stops, 1);  // after the last block, not at the block limit
  EXPECT_FALSE(VirtualAdReplayOpen(s.acq.Replay));
}

// Fault found by fuzzing: the reader went on past the header's block count,
// so a file holding more data than it counts (or none counted, with a
// comment) replayed its spare bytes and its comment as samples. Such a file
// is now refused at the start, as the record-file manager refuses it (its
// header's block count does not make its data size).
TEST_F(VirtualAdFileTest, AFileHoldingMoreDataThanItsHeaderCountsIsRefused) {
  for (const int32_t counted : {0, 1, kBlocks - 1}) {
    std::vector<char> bytes = RecordBytes("QV", kRows, 5);
    std::memcpy(bytes.data() + offsetof(RecordFileHeader, BlockCount), &counted, sizeof counted);
    bytes.insert(bytes.end() - 5, kRows * kWords * 2 - 5, 'x');  // a comment long enough for a block
    const uint32_t commentLength = kRows * kWords * 2;
    std::memcpy(bytes.data() + bytes.size() - commentLength - 4, &commentLength, 4);
    Write(bytes);
    std::string refusal;
    EXPECT_FALSE(OpenVirtualAdFile(file.string(), s.config, s.acq.Replay, refusal)) << counted;
    EXPECT_EQ(refusal, "虚拟AD板所需波形文件大小不对!") << counted;
    EXPECT_FALSE(VirtualAdReplayOpen(s.acq.Replay)) << counted;
  }
}

// A valid file gives its counted blocks and no more: the comment after them
// is no block.
TEST_F(VirtualAdFileTest, OnlyTheBlocksTheHeaderCountsAreRead) {
  std::vector<char> bytes = RecordBytes("QV", kRows, kRows * kWords * 2);
  bytes.insert(bytes.end(), kRows * kWords * 2 - 5, 'x');
  Write(bytes);
  std::string refusal;
  ASSERT_TRUE(OpenVirtualAdFile(file.string(), s.config, s.acq.Replay, refusal)) << refusal;
  std::vector<uint16_t> rows(kRows * kWords);
  for (int b = 0; b < kBlocks; ++b) {
    ASSERT_TRUE(WaitForVirtualAdBlock(s.acq.Replay, kReaderBound));
    EXPECT_TRUE(ReadVirtualAdBlock(s.acq.Replay, rows.data(), rows.size()));
  }
  EXPECT_EQ(rows[0], 1000 * (kBlocks - 1));
  ASSERT_TRUE(WaitForVirtualAdBlock(s.acq.Replay, kReaderBound));
  EXPECT_FALSE(ReadVirtualAdBlock(s.acq.Replay, rows.data(), rows.size()));
  EXPECT_FALSE(VirtualAdReplayOpen(s.acq.Replay));
}

TEST_F(VirtualAdFileTest, AFileThatFailsMidWayEndsTheReplay) {
  Write(RecordBytes());
  ThreadGate gate;
  s.acq.Replay.ReadHookForTesting = [hook = gate.Hook()](uint64_t) { hook(); };
  std::string refusal;
  ASSERT_TRUE(OpenVirtualAdFile(file.string(), s.config, s.acq.Replay, refusal)) << refusal;
  gate.WaitUntilHeld();                               // before its first read
  fs::resize_file(file, kRecordFileDataOffset + 10);  // cut off under the reader's feet
  gate.Open();
  std::vector<uint16_t> rows(kRows * kWords);
  ASSERT_TRUE(WaitForVirtualAdBlock(s.acq.Replay, kReaderBound));
  EXPECT_FALSE(ReadVirtualAdBlock(s.acq.Replay, rows.data(), rows.size()));
  EXPECT_FALSE(VirtualAdReplayOpen(s.acq.Replay));  // closed: the run ends instead of failing forever
}

TEST_F(VirtualAdFileTest, FilesThatDoNotFitAreRefusedWithTheirReason) {
  struct Case {
    const char* what;
    std::vector<char> bytes;
    const char* text;
  } cases[] = {
      {"short header", std::vector<char>(50, 0), "虚拟AD板所需波形文件大小不对!"},
      {"other tag", RecordBytes("QX"), "虚拟AD板所需波形文件格式不对!"},
      {"other layout", RecordBytes("QV", kRows + 1), "虚拟AD板所需波形文件格式不对!"},
      {"comment length wrong", RecordBytes("QV", kRows, 6), "虚拟AD板所需波形文件大小不对!"},
      {"one byte more",
       [] {
         auto v = RecordBytes();
         v.push_back(0);
         return v;
       }(),
       "虚拟AD板所需波形文件大小不对!"},
  };
  for (const Case& c : cases) {
    Write(c.bytes);
    std::string refusal;
    EXPECT_FALSE(OpenVirtualAdFile(file.string(), s.config, s.acq.Replay, refusal)) << c.what;
    EXPECT_EQ(refusal, c.text) << c.what;
    EXPECT_FALSE(VirtualAdReplayOpen(s.acq.Replay)) << c.what;
  }
  std::string refusal;
  EXPECT_FALSE(OpenVirtualAdFile("/nonexistent/F.DAT", s.config, s.acq.Replay, refusal));
  EXPECT_EQ(refusal, "虚拟AD板所需波形文件不存在!");
}

// A replay file whose configuration is lent must hold numbers: a coefficient
// that is none is refused by name, and nothing is replayed. Played under the
// own configuration (not lent), the file's numbers are not used.
TEST_F(VirtualAdFileTest, ALentConfigurationWithANaNCoefficientIsRefusedByName_MendedNaNReachingTheEngine) {
  std::vector<char> bytes = RecordBytes();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::memcpy(
      &bytes[sizeof(RecordFileHeader) + offsetof(ConfigRecord, Channels) + offsetof(ConfigChannelEntry, ChnCoeA)], &nan,
      sizeof nan);
  Write(bytes);
  std::string refusal;
  EXPECT_FALSE(OpenVirtualAdFile(file.string(), s.config, s.acq.Replay, refusal));
  EXPECT_EQ(refusal, "虚拟AD板所需波形文件格式不对!通道0系数A: 'nan' 不是有效的浮点数值");
  EXPECT_FALSE(VirtualAdReplayOpen(s.acq.Replay));
  s.config.SimulateType = 2;
  EXPECT_TRUE(OpenVirtualAdFile(file.string(), s.config, s.acq.Replay, refusal)) << refusal;
}

// A header naming `blocks` blocks of `numSamp` x `numChn` words over no data
// at all, and nothing after it.
std::vector<char> HeaderOnly(int32_t numSamp, int32_t numChn, int32_t blocks) {
  RecordFileHeader h{};
  h.HeaderSize = 104;
  std::memcpy(h.Tag, "QV", 2);
  h.NumChn = numChn;
  h.Total_Line = kWords;
  h.Analog_Num = kWords;
  h.NumSamp = numSamp;
  h.MaxMultiFreq = 1;
  h.ADBit = 12;
  h.BlockCount = blocks;
  h.DataBytes = 0;
  std::vector<char> out(reinterpret_cast<char*>(&h), reinterpret_cast<char*>(&h) + sizeof h);
  out.resize(kRecordFileDataOffset, 0);
  return out;
}

// The layout in force must match the file's, so these stand for a lent
// configuration applied without the checks.
TEST_F(VirtualAdFileTest, BlockSizesFromTheHeaderAreCheckedWithoutWrapping) {
  struct Case {
    const char* what;
    int32_t numSamp, numChn, blocks;
  } cases[] = {
      // 8 blocks of 2^61 bytes are 2^64 bytes: 0 once wrapped, "within" no data.
      {"block bytes times blocks pass 2^64", 1 << 30, 1 << 30, 8},
      {"negative rows", -1, kWords, 0},
      {"negative words", kRows, -2, 0},
  };
  for (const Case& c : cases) {
    s.config.NumSamp = c.numSamp;
    s.config.NumChn = c.numChn;
    Write(HeaderOnly(c.numSamp, c.numChn, c.blocks));
    std::string refusal;
    EXPECT_FALSE(OpenVirtualAdFile(file.string(), s.config, s.acq.Replay, refusal)) << c.what;
    EXPECT_EQ(refusal, "虚拟AD板所需波形文件大小不对!") << c.what;
    EXPECT_FALSE(VirtualAdReplayOpen(s.acq.Replay)) << c.what;
  }
}

// The words the fixture's files hold for block b.
std::vector<uint16_t> FileBlock(int32_t b) {
  std::vector<uint16_t> words(kRows * kWords);
  for (int32_t k = 0; k < kRows * kWords; ++k) words[static_cast<size_t>(k)] = static_cast<uint16_t>(1000 * b + k);
  return words;
}

// What a run's intake delivered: each block's sequence word and rows.
struct Delivered {
  std::vector<uint16_t> seqs;
  std::vector<std::vector<uint16_t>> blocks;
  std::vector<std::string> stops;  // the reason each stop would give
};

constexpr int32_t kLongFile = 8;
constexpr int64_t kPeriodNs = 10'000'000;

// A replay on a disk slower than the card: its reader is held (as a slow or
// hung share holds it) while the intake ticks. The intake returns without a
// block and without waiting (a wait would never end: nothing opens the gate
// meanwhile), the replay stays open, and the recorder's card goes on by its
// clock, dropping what its ring cannot hold. Once the reader goes on, the
// blocks come in order, each the file's block its sequence word names, byte
// for byte, the dropped ones passed over in the file; the end comes after.
TEST_F(VirtualAdFileTest, AHeldReaderCostsTheIntakeNoWaitAndTheCardsClockGoesOn) {
  const struct {
    const char* what;
    bool oscilloscope;
  } cases[] = {{"recorder", false}, {"oscilloscope", true}};
  constexpr int kHeldTicks = 4;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write(RecordBytes("QV", kRows, 5, kLongFile));
    s.config.NumBuf = 2;
    StartReporter quiet{[](const std::string&) {}, [](const std::string&) {},
                        [](const std::string&, const std::string&) {}, [](int, const std::string&) {}};
    ASSERT_TRUE(PrepareStart(s, true, quiet));
    ThreadGate gate;
    s.acq.Replay.ReadHookForTesting = [hook = gate.Hook()](uint64_t) { hook(); };
    std::string refusal;
    ASSERT_TRUE(OpenVirtualAdFile(file.string(), s.config, s.acq.Replay, refusal)) << refusal;
    s.acq.Replay.ReadHookForTesting = nullptr;
    s.RunState = c.oscilloscope ? kRunOscilloscope : kRunRecording;
    s.acq.CurrentBlock()[0] = 0xFFFF;
    int64_t clock = 0;
    StartVirtualCardPace(s.acq.VirtualPace, clock, c.oscilloscope ? 0 : kPeriodNs);
    Delivered got;
    IntakeEnv env{[] { return 45000.5; },
                  [&] {
                    const uint16_t* block = s.acq.CurrentBlock();
                    got.seqs.push_back(block[0]);
                    got.blocks.emplace_back(block + 1, block + 1 + kRows * kWords);
                  },
                  [&] {
                    got.stops.push_back(ReplayEndText(s.acq.Replay));
                    s.RunState = kRunIdle;
                  },
                  [] {},
                  [] { return 0; },
                  [&] { return clock; }};
    const auto tick = [&] {
      clock += kPeriodNs;
      if (!c.oscilloscope) return IntakeBlocks(s, env);
      const bool taken = IntakeOscilloscopeBlock(s, env);
      // The controller ends the oscilloscope's replay as the recorder's intake does.
      if (!VirtualAdReplayOpen(s.acq.Replay)) env.stopRun();
      return taken ? 1 : 0;
    };

    gate.WaitUntilHeld();
    for (int i = 0; i < kHeldTicks; ++i) EXPECT_EQ(tick(), 0);
    EXPECT_TRUE(got.seqs.empty());
    EXPECT_TRUE(got.stops.empty());
    EXPECT_TRUE(VirtualAdReplayOpen(s.acq.Replay));
    EXPECT_EQ(s.acq.CurrentBlock()[0], 0xFFFF);  // no sequence word spent on a block not delivered
    if (!c.oscilloscope) {
      // One block a tick, the ring of two full, the two before dropped.
      EXPECT_EQ(s.acq.VirtualPace.Made, uint64_t{kHeldTicks});
      EXPECT_EQ(s.acq.VirtualPace.Queued, 2);
      EXPECT_EQ(s.acq.VirtualPace.Lost, uint32_t{kHeldTicks - 2});
    }

    gate.Open();
    for (int i = 0; i < 100 && s.RunState != kRunIdle; ++i) {
      // The reader a disk ahead of the card: as many blocks read as it holds.
      ASSERT_TRUE(WaitForVirtualAdBlock(s.acq.Replay, kReaderBound, s.config.NumBuf));
      tick();
    }
    ASSERT_FALSE(got.seqs.empty());
    for (size_t i = 0; i < got.seqs.size(); ++i) {
      ASSERT_LT(got.seqs[i], kLongFile);
      if (i > 0) {
        EXPECT_GT(got.seqs[i], got.seqs[i - 1]);
      }
      EXPECT_EQ(got.blocks[i], FileBlock(got.seqs[i])) << "block " << i;
    }
    if (c.oscilloscope) {
      // A snapshot not there is no block, never a lost one.
      EXPECT_EQ(got.seqs, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    } else {
      // The two dropped while the reader was held and one more when the
      // next tick found the ring still full are passed over in the file.
      EXPECT_EQ(got.seqs, (std::vector<uint16_t>{3, 4, 5, 6, 7}));
    }
    EXPECT_EQ(got.stops, (std::vector<std::string>{"停止原因:虚拟AD板的波形文件已放完(共8块)"}));
    EXPECT_FALSE(VirtualAdReplayOpen(s.acq.Replay));
  }
}

// The end and a read error come when the reader reaches them, after every
// block read before, with their texts; a block that cannot be read is said
// at the block it is, also when the blocks before it are still being taken.
TEST_F(VirtualAdFileTest, TheEndAndAReadErrorAreSaidInOrderAfterTheBlocksBefore) {
  const struct {
    const char* what;
    bool oscilloscope;
    int32_t keptBlocks;  // the file is cut to these while the reader is held at block 1
    std::vector<uint16_t> seqs;
    const char* reason;
  } cases[] = {
      {"recorder, played out", false, 3, {0, 1, 2}, "停止原因:虚拟AD板的波形文件已放完(共3块)"},
      {"recorder, cut short", false, 1, {0}, "停止原因:虚拟AD板的波形文件读到第2块时出错(共3块)"},
      {"oscilloscope, played out", true, 3, {0, 1, 2}, "停止原因:虚拟AD板的波形文件已放完(共3块)"},
      {"oscilloscope, cut short", true, 1, {0}, "停止原因:虚拟AD板的波形文件读到第2块时出错(共3块)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write(RecordBytes());
    StartReporter quiet{[](const std::string&) {}, [](const std::string&) {},
                        [](const std::string&, const std::string&) {}, [](int, const std::string&) {}};
    ASSERT_TRUE(PrepareStart(s, true, quiet));
    ThreadGate gate;
    s.acq.Replay.ReadHookForTesting = [hook = gate.Hook()](uint64_t block) {
      if (block == 1) hook();
    };
    std::string refusal;
    ASSERT_TRUE(OpenVirtualAdFile(file.string(), s.config, s.acq.Replay, refusal)) << refusal;
    s.acq.Replay.ReadHookForTesting = nullptr;
    s.RunState = c.oscilloscope ? kRunOscilloscope : kRunRecording;
    s.acq.CurrentBlock()[0] = 0xFFFF;
    Delivered got;
    IntakeEnv env{[] { return 45000.5; }, [&] { got.seqs.push_back(s.acq.CurrentBlock()[0]); },
                  [&] {
                    got.stops.push_back(ReplayEndText(s.acq.Replay));
                    s.RunState = kRunIdle;
                  },
                  [] {}, [] { return 0; }};
    gate.WaitUntilHeld();
    fs::resize_file(file, kRecordFileDataOffset + uint64_t{kRows} * kWords * 2 * c.keptBlocks + 9);
    gate.Open();
    for (int i = 0; i < 10 && s.RunState != kRunIdle; ++i) {
      ASSERT_TRUE(WaitForVirtualAdBlock(s.acq.Replay, kReaderBound));
      if (!c.oscilloscope) {
        IntakeBlocks(s, env);
      } else {
        IntakeOscilloscopeBlock(s, env);
        // As the controller's tick ends it: played out, or closed by a failed read.
        if (!VirtualAdReplayOpen(s.acq.Replay) || s.acq.Replay.VirtualAdBlocksRead >= kBlocks) {
          CloseVirtualAdFile(s.acq.Replay);
          env.stopRun();
        }
      }
    }
    EXPECT_EQ(got.seqs, c.seqs);
    EXPECT_EQ(got.stops, (std::vector<std::string>{c.reason}));
    EXPECT_FALSE(VirtualAdReplayOpen(s.acq.Replay));
  }
}

// A close while the reader is held in a read (a hung share) returns at once;
// the reader is left behind and ends by itself, its file closed, once the
// read returns.
TEST_F(VirtualAdFileTest, ACloseWhileTheReaderIsHeldReturnsAndTheReaderEndsByItself) {
  Write(RecordBytes());
  const auto openFiles = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
  };
  const auto before = openFiles();
  ThreadGate gate;
  s.acq.Replay.ReadHookForTesting = [hook = gate.Hook()](uint64_t) { hook(); };
  std::string refusal;
  ASSERT_TRUE(OpenVirtualAdFile(file.string(), s.config, s.acq.Replay, refusal)) << refusal;
  s.acq.Replay.ReadHookForTesting = nullptr;
  gate.WaitUntilHeld();
  CloseVirtualAdFile(s.acq.Replay);
  EXPECT_FALSE(VirtualAdReplayOpen(s.acq.Replay));
  EXPECT_EQ(platform::ReadAheadFile::LeftBehindCount(), 1u);
  gate.Open();
  platform::ReadAheadFile::JoinLeftBehindForTesting();
  EXPECT_EQ(platform::ReadAheadFile::LeftBehindCount(), 0u);
  EXPECT_EQ(openFiles(), before);
  // A new replay of the same file opens as usual.
  ASSERT_TRUE(OpenVirtualAdFile(file.string(), s.config, s.acq.Replay, refusal)) << refusal;
  std::vector<uint16_t> rows(kRows * kWords);
  ASSERT_TRUE(WaitForVirtualAdBlock(s.acq.Replay, kReaderBound));
  EXPECT_TRUE(ReadVirtualAdBlock(s.acq.Replay, rows.data(), rows.size()));
  EXPECT_EQ(rows, FileBlock(0));
}

}  // namespace
