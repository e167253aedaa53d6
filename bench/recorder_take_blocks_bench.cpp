// The recorder's whole per-block path on the virtual card at full size (100
// analog channels, 192 switch inputs, 1000 rows): the block generated, then
// taken through the controller's one call (intake, the station and the
// controller's frame asked for, processing into the ring), over a port that
// shows nothing. Counts the heap allocations made per block as well.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "FullSizeConfig.h"
#include "acquisition/RecorderController.h"
#include "platform/ScriptedUiHost.h"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

// Counted for the whole program; read only around the timed loop.
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace quelvar;

class QuietPort : public RecorderPort {
 public:
  void AppendRunLog(const std::string&) override {}
  size_t RunLogLength() override { return 0; }
  void ClearRunLog() override {}
  void PostStatusText(const std::string&) override {}
  void PostReadoutText(const std::string&, bool) override {}
  void PostElapsedTimeText(const std::string&) override {}
  void SetStatusPanelText(int, const std::string&) override {}
  void HoldStatusText(const std::string&) override {}
  bool LiveDisplayOn() override { return true; }
  void ShowCompositeValues(const uint16_t*) override {}
  void RequestSecondDisplayRepaint() override {}
  void ShowRecordAsHistory() override {}
  void RecordNotSaved(double) override {}
  void ShowTriggerPage() override {}
  void PrintRecord() override {}
  std::function<std::string(const std::string&)> SaveDirectoryEnterer() override {
    return [](const std::string&) { return std::string(); };
  }
  void PostToWindowThread(std::function<void()>) override {}
  platform::DriverNotifyTarget* DriverNotifyTarget() override { return nullptr; }
  void StartBlockTimer(int) override {}
  void StopBlockTimer() override {}
  void ToggleRecording() override {}
  void ToggleOscilloscope() override {}
  void ConfigurationLent() override {}
  void RebuildDisplayLayout() override {}
};

double FixedClock() { return 45000.5; }

void BM_RecorderTakesAVirtualBlock(benchmark::State& bench) {
  AppState s;
  LiveConfig& c = s.config;
  bench::SetFullSizeConfig(c);
  c.SimulateAD = 1;
  c.FrqSamp = 10000;
  QuietPort port;
  platform::ScriptedUiHost ui;
  RecorderController recorder(s, port);
  recorder.SetClock(FixedClock);
  recorder.BeginRecorderRun(45000.5);
  if (!recorder.PrepareRun(ui, true, "") || !recorder.StartRecorderCard()) {
    bench.SkipWithError("the start was refused");
    return;
  }
  recorder.WireRun();
  s.RunState = kRunRecording;
  s.NetworkRole = kRoleStation;
  recorder.TakeBlocks();  // the first block's one-time work is not timed
  const long before = g_allocations.load();
  for (auto _ : bench) {
    if (recorder.TakeBlocks() != 1) bench.SkipWithError("no block taken");
  }
  bench.counters["allocations_per_block"] =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(bench.iterations());
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_RecorderTakesAVirtualBlock)->Unit(benchmark::kMicrosecond);

}  // namespace
