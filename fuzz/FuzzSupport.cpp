/*
 * Shared fixtures for the fuzz targets: a seed configuration, the layout pass every parsed
 * configuration gets, and start preparation gated by a buffer-size estimate. It also loads
 * settings from text through an in-memory registry, drives a recorder run block by block and
 * writes scratch files. A parsed LiveConfig goes through TakeConfig, then either PrepareRuns or
 * BlockRun::Start, and then Take or TakeNoise into ProcessBlock.
 */
#include "FuzzSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/BlockProcessing.h"
#include "acquisition/ChannelLayout.h"
#include "acquisition/PrepareStart.h"
#include "acquisition/RecordCompletion.h"
#include "common/AppState.h"
#include "net/GrayCode.h"
#include "platform/RegFileFormat.h"
#include "platform/TreeRegistry.h"
#include "shell/RegistrySettings.h"
#include "view/DisplayLayout.h"

namespace quelvar::fuzz {

const GrayTables& Gray() {
  // The function-local static is built once, on the first call, by the lambda; later calls return
  // the same tables.
  static const GrayTables gray = [] {
    GrayTables tables;
    InitGrayTables(tables);
    return tables;
  }();
  return gray;
}

LiveConfig SeedConfig() {
  LiveConfig live;
  live.CardNameText = "SeedCard";
  live.NumSamp = 24;
  live.FrqSamp = 1200;
  live.ChannelRate = 1200.0f;
  live.Total_Line = 2;
  live.Line_Num = 2;
  live.Analog_Num = 6;
  live.LineTable[0].AName = "线路一";
  live.LineTable[0].APhaseNum = 4;
  live.LineTable[1].AName = "线路二";
  live.LineTable[1].APhaseNum = 2;
  live.LineTable[1].AStartID = 2;
  for (int c = 0; c < live.Analog_Num; ++c) {
    live.AnalogChannelTable[c].ChnName = "Ua" + std::to_string(c);
    live.AnalogChannelTable[c].ChnUnits = "V";
  }
  // Only channel 5 gets a MultiFreq other than the default.
  live.AnalogChannelTable[5].MultiFreq = 2;
  live.SW_Num = 20;
  for (int s = 0; s < live.SW_Num; ++s) live.SwitchChannelTable[s].SWName = "开关" + std::to_string(s);
  live.SwitchChannelTable[3].SWStartID = 1;
  live.MaxBlock = 8;
  live.FaultBlockNum = 2;
  live.Algorithm_Num = 3;
  // Every algorithm starts from its defaults, and only entry 1 is then overridden.
  for (int a = 0; a < live.Algorithm_Num; ++a) SetDefaultAlgorithm(live.AlgorithmTable[a], a);
  live.AlgorithmTable[1].Type = 1;
  live.AlgorithmTable[1].UsedChn = 3;
  live.AlgorithmTable[1].Channel[0] = 0;
  live.AlgorithmTable[1].Channel[1] = 1;
  live.AlgorithmTable[1].Channel[2] = 2;
  live.AlgorithmTable[1].SetPointNum = 2;
  live.AlgorithmTable[1].SetPoint[0] = 1.5f;
  live.AlgorithmTable[1].SetPoint[1] = 0.25f;
  live.NumScheduleSave = 2;
  live.ScheduleTable[0].Type = 1;
  live.ScheduleTable[0].Hour = 6;
  live.ScheduleTable[1].Type = 2;
  live.ScheduleTable[1].DurationSec = 30.0;
  // Only the changes TakeConfig makes to `live` are kept; the layout it returns is dropped here.
  TakeConfig(live);
  return live;
}

// The channel layout is computed first and the rate, line and page tables are rebuilt after it;
// the page tables are built into a local and discarded.
SampleLayout TakeConfig(LiveConfig& live) {
  SampleLayout layout;
  ComputeChannelLayout(live, layout, 192, true, {});
  RebuildRateLayout(live, layout);
  RebuildLineTables(live);
  PageTables pages;
  RebuildPageTables(live, UniversalPages{}, pages);
  return layout;
}

namespace {

// Whether a run's buffers fit a fuzzing process: 8 MiB of samples.
bool SmallEnoughToRun(const LiveConfig& live) {
  // 1 << 22 sixteen-bit words is the 8 MiB limit.
  constexpr double kMaxWords = 1 << 22;
  const double rows = static_cast<double>(live.NumSamp) * (live.OnlineResamp ? std::max(live.ResampNum, 1) : 1);
  // With ChannelRate 1200 and ACFrq 50, cycle is 24. With NumChn 8, NumSamp 24, no resampling and
  // MaxBlock 8, words = 8 * (24 + 48) * 8 = 4608.
  const double cycle = static_cast<double>(live.ChannelRate) / static_cast<double>(live.ACFrq);
  const double words = static_cast<double>(live.NumChn) * (rows + 2 * cycle) * std::max(live.MaxBlock, 1);
  // A zero ACFrq gives an infinite cycle, or NaN when ChannelRate is also 0. Both fail these
  // comparisons, so such configurations are refused.
  return words >= 0 && words <= kMaxWords && cycle <= kMaxWords;
}

// Four no-op callbacks, so preparation reports nothing.
StartReporter QuietStart() {
  return {[](const std::string&) {}, [](const std::string&) {}, [](const std::string&, const std::string&) {},
          [](int, const std::string&) {}};
}

}  // namespace

void PrepareRuns(const LiveConfig& live) {
  if (!SmallEnoughToRun(live)) return;
  const StartReporter quiet = QuietStart();
  for (const bool recorder : {true, false}) {
    // Each mode gets a fresh AppState that is destroyed after its pass; PrepareStart's result is
    // ignored.
    auto state = std::make_unique<AppState>();
    state->config = live;
    ComputeChannelLayout(state->config, state->layout, 192, true, {});
    PrepareStart(*state, recorder, quiet);
  }
}

namespace {

// A store whose one tree is parsed from the text, as the file store does.
class TextRegistry final : public platform::TreeRegistry {
 public:
  // Only a view is stored, so the text must outlive the store; ConfigFromSettingsText keeps both
  // within one call.
  explicit TextRegistry(std::string_view text) : text_(text) {}

 protected:
  void LoadTree(AppTree& tree) override {
    std::string error;
    if (platform::ParseRegFile(text_, tree.name, tree.root, error)) {
      tree.exists = true;
    } else {
      // On a parse failure the root is emptied and `exists` is left unset.
      tree.root.Clear();
    }
  }
  // Saving reports success without writing anything, and no stored trees are listed.
  bool SaveTree(AppTree&) override { return true; }
  std::vector<std::string> StoredTreeNames() override { return {}; }

 private:
  std::string_view text_;
};

}  // namespace

LiveConfig ConfigFromSettingsText(std::string_view text) {
  TextRegistry store(text);
  RegistryContext ctx;
  ctx.PidMode = 1;  // the PID key is read too
  // Analog rate is the sampling frequency shared among analog channels: 1200 over 6 gives 200, and
  // 0 with no channels.
  ctx.channelFrq = [](int32_t analogNum, int32_t frqSamp) {
    return analogNum > 0 ? static_cast<float>(frqSamp) / static_cast<float>(analogNum) : 0.0f;
  };
  LiveConfig live;
  MainViewSettings view;
  WaveViewState wave;
  LoadCardAndViewSettings(store, ctx, live, view, wave);
  LoadAlgorithmSettings(store, ctx, live);
  TakeConfig(live);
  return live;
}

// The reporter's record callback captures a reference into Parts, so Parts lives behind a pointer
// and BlockRun cannot be copied.
struct BlockRun::Parts {
  AppState state;
  BlockReporter report;
  uint16_t sequence = 0;
};

BlockRun::BlockRun() : parts_(new Parts) {
  Parts& p = *parts_;
  p.report.runLog = [](const std::string&) {};
  p.report.runLogLength = [] { return size_t{0}; };
  p.report.clearRunLog = [] {};
  p.report.elapsedTime = [](const std::string&) {};
  p.report.statusPanel = [](int, const std::string&) {};
  p.report.liveDisplay = [] { return true; };
  p.report.sequenceReadout = [](const std::string&, bool) {};
  // What the window does with a completed record, short of the file.
  p.report.finishFaultRecord = [&p] {
    // The package is built and then dropped when the lambda ends.
    auto package = std::make_unique<RecordPackage>();
    BuildRecordPackage(p.state, *package);
    CopyHistoryRecord(p.state);
  };
}

BlockRun::~BlockRun() { delete parts_; }

bool BlockRun::Start(const LiveConfig& live) {
  if (!SmallEnoughToRun(live)) return false;
  AppState& s = parts_->state;
  s.config = live;
  ComputeChannelLayout(s.config, s.layout, 192, true, {});
  if (!PrepareStart(s, true, QuietStart())) return false;
  // The state is marked as recording only after preparation succeeds.
  s.RunState = kRunRecording;
  return BlockWords() > 0;
}

size_t BlockRun::BlockWords() const {
  const AcquisitionState& a = parts_->state.acq;
  // The words of the prefixed block past the current offset, or 0 when the offset is at or past
  // its end, so the subtraction never wraps.
  return a.CurrentBlockOffset < a.BlockWithPrefix.size() ? a.BlockWithPrefix.size() - a.CurrentBlockOffset : 0;
}

void BlockRun::Take(std::span<const uint16_t> words) {
  AppState& s = parts_->state;
  // Input longer than the block is cut; shorter input leaves the tail as it was.
  const size_t n = std::min(words.size(), BlockWords());
  std::copy_n(words.begin(), n, s.acq.CurrentBlock());
  ProcessBlock(s, 46000.5, parts_->report);
}

void BlockRun::TakeNoise(std::span<const uint8_t> noise, int blocks) {
  std::vector<uint16_t> block(BlockWords());
  if (block.empty()) return;
  size_t at = 0;
  for (int b = 0; b < blocks; ++b) {
    // Word 0 is skipped because it holds the sequence word. Each word takes two bytes, low first,
    // wrapping around the noise. With noise {1,2,3}, word 1 is 0x0201 and word 2 is 0x0103.
    for (size_t i = 1; i < block.size() && !noise.empty(); ++i) {
      const uint8_t lo = noise[at++ % noise.size()];
      const uint8_t hi = noise[at++ % noise.size()];
      block[i] = static_cast<uint16_t>(lo | hi << 8);
    }
    // The counter wraps at 65535 and continues across calls on the same run.
    block[0] = parts_->sequence++;
    Take(block);
  }
}

void RunRecorderBlocks(const LiveConfig& live, std::span<const uint8_t> noise) {
  // Enough blocks to fill the ring and complete a record triggered early.
  constexpr int kBlocks = 24;
  BlockRun run;
  if (run.Start(live)) run.TakeNoise(noise, kBlocks);
}

ScratchFile::ScratchFile(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  // TMPDIR is used unless it is unset or empty; the pid keeps parallel fuzzing processes apart.
  path_ = std::string(dir && *dir ? dir : "/tmp") + "/quelvar-fuzz-" + std::to_string(::getpid()) + "-" + name;
}

ScratchFile::~ScratchFile() { std::remove(path_.c_str()); }

const std::string& ScratchFile::Write(const uint8_t* data, size_t size) {
  // Truncation keeps a shorter input from leaving the previous input's tail.
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    // Partial writes are looped over; any error or zero-byte write aborts.
    if (n <= 0) std::abort();
    data += n;
    size -= static_cast<size_t>(n);
  }
  ::close(fd);
  return path_;
}

}  // namespace quelvar::fuzz
