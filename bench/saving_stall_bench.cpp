// The longest stall of the calling (GUI) thread per block with continuous
// saving on, next to the same run with saving off: 2000 full-size blocks
// (112 words x 1000 rows, 224 KB each) through per-block processing, the
// continuous file with its backup every minute of blocks (600 blocks). Three
// runs: saving off, saving written inside the block (inline, as it was) and
// saving through the writer thread. Blocks come every kBlockEvery, twenty
// times faster than a 10 kHz card delivers them yet slower than the disk, so
// the stall measured is the calling thread's own, not the disk falling behind.
// Counters: the longest and the mean per-block cost, and the stop's wait for
// the writer (every block on disk, the file finished).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "BenchDir.h"
#include "FullSizeConfig.h"
#include "acquisition/BlockProcessing.h"
#include "acquisition/ChannelLayout.h"
#include "acquisition/ContinuousSaving.h"
#include "acquisition/PrepareStart.h"

namespace {

using namespace quelvar;
using Clock = std::chrono::steady_clock;

constexpr int kBlocks = 2000;
constexpr auto kBlockEvery = std::chrono::milliseconds(5);

// Page faults the calling thread has taken so far (first touches of fresh memory).
long ThreadPageFaults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

enum SavingMode { kOff = 0, kInline = 1, kThreaded = 2 };

bool PrepareFullSizeRun(AppState& s, float channelRate) {
  LiveConfig& c = s.config;
  bench::SetFullSizeConfig(c);
  c.ChannelRate = channelRate;
  ComputeChannelLayout(c, s.layout, 192, true, {});
  StartReporter quiet{[](const std::string&) {}, [](const std::string&) {},
                      [](const std::string&, const std::string&) {}, [](int, const std::string&) {}};
  if (!PrepareStart(s, true, quiet)) return false;
  s.RunState = kRunRecording;
  uint16_t* rows = s.acq.CurrentBlock() + 1;
  for (int i = 0; i < c.NumSamp * c.NumChn; ++i) rows[i] = static_cast<uint16_t>(2048 + i % 397);
  return true;
}

struct StallFigures {
  double longest = 0, total = 0, drain = 0;
  long mostFaults = 0, blocksWithFaults = 0;
  int64_t over1ms = 0;
  int64_t blocks = 0;
};

// One run of `blocks` blocks, one every `blockEvery`, at a card rate of
// `channelRate`; false (with the reason in `error`) when the run cannot start.
bool RunSavingStall(SavingMode mode, int blocks, Clock::duration blockEvery, float channelRate, StallFigures& f,
                    std::string& error) {
  bench::BenchDir dir;
  AppState s;
  if (!PrepareFullSizeRun(s, channelRate)) {
    error = "preparation refused";
    return false;
  }
  s.saving.idContinuousSave = mode != kOff ? 1 : 0;
  s.saving.idSafeSave = 1;
  s.saving.SafeSaveTime = 1;
  s.saving.ContinuousSaveFile = "run.dat";
  s.saving.SafeSaveFileName = "run-BAK.dat";
  ContinuousSave saver;
  if (mode != kOff && !OpenContinuousSaving(s, saver, dir.Path().string(), 45000.0)) {
    error = "cannot open the continuous file";
    return false;
  }
  std::unique_ptr<SaveWriter> writer;
  if (mode == kThreaded) {
    writer = std::make_unique<SaveWriter>(SaveWriter::Mode::Threaded, SaveWriter::Handler{});
    // As the recorder's start does, for the pace the blocks come at here.
    ReserveSaveCopies(*writer, s.config.NumChn, s.config.NumSamp,
                      1.0 / std::chrono::duration<double>(blockEvery).count());
  }
  BlockReporter report{[](const std::string&) {}, [] { return size_t{0}; },       [] {},
                       [](const std::string&) {}, [](int, const std::string&) {}, [] {}};
  report.continuousSaver = &saver;
  report.saveDirectory = dir.Path().string();
  report.saveWriter = writer.get();

  auto next = Clock::now();
  for (int b = 0; b < blocks; ++b) {
    std::this_thread::sleep_until(next);
    next += blockEvery;
    s.acq.CurrentBlock()[0] = static_cast<uint16_t>(b);
    const long faultsBefore = ThreadPageFaults();
    const auto t0 = Clock::now();
    ProcessBlock(s, 45000.0, report);
    const double cost = std::chrono::duration<double>(Clock::now() - t0).count();
    const long faults = ThreadPageFaults() - faultsBefore;
    f.mostFaults = std::max(f.mostFaults, faults);
    if (faults > 0) ++f.blocksWithFaults;
    f.longest = std::max(f.longest, cost);
    if (cost > 1e-3) ++f.over1ms;
    f.total += cost;
  }
  f.blocks += blocks;
  const auto stop = Clock::now();
  if (writer) writer->Drain();
  if (mode != kOff && CloseContinuousSaving(saver) != "连续存盘成功完成！") {
    error = "saving failed";
    return false;
  }
  f.drain = std::max(f.drain, std::chrono::duration<double>(Clock::now() - stop).count());
  return true;
}

void ReportStall(benchmark::State& state, const StallFigures& f) {
  state.counters["longest_block_ms"] = 1000.0 * f.longest;
  state.counters["mean_block_ms"] = 1000.0 * f.total / static_cast<double>(std::max<int64_t>(f.blocks, 1));
  state.counters["stop_ms"] = 1000.0 * f.drain;
  state.counters["blocks_over_1ms"] = static_cast<double>(f.over1ms);
  // Pages first touched by the calling thread inside a block's processing.
  state.counters["most_page_faults"] = static_cast<double>(f.mostFaults);
  state.counters["blocks_with_faults"] = static_cast<double>(f.blocksWithFaults);
}

void BM_SavingStallPerBlock(benchmark::State& state) {
  const auto mode = static_cast<SavingMode>(state.range(0));
  StallFigures f;
  std::string error;
  for (auto _ : state) {
    if (!RunSavingStall(mode, kBlocks, kBlockEvery, 10000.0f, f, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  ReportStall(state, f);
}
BENCHMARK(BM_SavingStallPerBlock)
    ->ArgName("saving_off0_inline1_thread2")
    ->Arg(kOff)
    ->Arg(kInline)
    ->Arg(kThreaded)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The same through the writer thread at the card's own pace (1000 rows a
// block at 10 or 40 kHz: a block every 100 or 25 ms), long enough to pass the
// first timed backup (a minute of blocks) by 100 blocks: about 70 s a run.
void BM_SavingStallAtCardPace(benchmark::State& state) {
  const auto rate = static_cast<float>(state.range(0));
  const int blocksPerMinute = static_cast<int>(60.0 * rate / 1000.0);
  const auto blockEvery = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1000.0 / rate));
  StallFigures f;
  std::string error;
  for (auto _ : state) {
    if (!RunSavingStall(kThreaded, blocksPerMinute + 100, blockEvery, rate, f, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  ReportStall(state, f);
}
BENCHMARK(BM_SavingStallAtCardPace)
    ->ArgName("card_hz")
    ->Arg(10000)
    ->Arg(40000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
