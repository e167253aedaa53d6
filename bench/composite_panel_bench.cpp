// Per-block processing of a full-size block with the composite panel's
// values on (display interval 0: every block computed and drawn), beside
// the same processing without the panel. The panel holds 16 items: 12
// analog channels by all four kinds and 4 switch inputs.
#include <benchmark/benchmark.h>

#include <vector>

#include "CountingCanvas.h"
#include "FullSizeConfig.h"
#include "acquisition/BlockProcessing.h"
#include "acquisition/ChannelLayout.h"
#include "acquisition/PrepareStart.h"
#include "auxwin/CompositeValues.h"

namespace {

using namespace quelvar;

// Holds a full-size state prepared for recording, with 192 switch inputs and one filled block. ok
// keeps PrepareStart's answer, so Run can skip instead of timing an unprepared state.
struct Recorder {
  AppState s;
  bool ok = false;
  Recorder() {
    LiveConfig& c = s.config;
    bench::SetFullSizeConfig(c);
    ComputeChannelLayout(c, s.layout, 192, true, {});
    StartReporter quiet{[](const std::string&) {}, [](const std::string&) {},
                        [](const std::string&, const std::string&) {}, [](int, const std::string&) {}};
    ok = PrepareStart(s, true, quiet);
    s.RunState = kRunRecording;
    uint16_t* rows = s.acq.CurrentBlock() + 1;
    for (int r = 0; r < c.NumSamp; ++r) {
      // Analog words ramp from 2048 to 2147 every 100 rows and switch words take the row index, so
      // the panel's values come from changing data.
      for (int w = 0; w < c.NumChn; ++w) rows[r * c.NumChn + w] = static_cast<uint16_t>(w < 100 ? 2048 + r % 100 : r);
    }
  }
};

CompositeDef SixteenItems() {
  CompositeDef def;
  def.Count = 16;
  def.Columns = 4;
  def.FontSize = 30;
  def.Chars = 7;
  def.Items.assign(16, BlankCompositeItem());
  for (int k = 0; k < 16; ++k) {
    CompositeItem& item = def.Items[static_cast<size_t>(k)];
    // Analog items take channels 0, 8, ..., 88; the four remaining items take 100 + k, that is 112
    // to 115.
    item.Channel = k < 12 ? k * 8 : 100 + k;
    // Kind cycles from 0 to 3 and Alarm from 0 to 4 across the items.
    item.Kind = k % 4;
    item.Decimals = 2;
    item.Alarm = k % 5;
    item.Value1 = 0.05;
    item.Value2 = 0.4;
    SetCompositeItemName(item, "通道" + std::to_string(k));
  }
  return def;
}

BlockReporter QuietReport() {
  return BlockReporter{[](const std::string&) {}, [] { return size_t{0}; },       [] {},
                       [](const std::string&) {}, [](int, const std::string&) {}, [] {}};
}

void Run(benchmark::State& bench, Recorder& rec, const BlockReporter& report) {
  if (!rec.ok) {
    bench.SkipWithError("preparation refused");
    return;
  }
  uint16_t seq = 0;
  for (auto _ : bench) {
    // A rising counter goes into the leading word before each block; it wraps from 65535 to 0.
    rec.s.acq.CurrentBlock()[0] = seq++;
    ProcessBlock(rec.s, 45000.0, report);
  }
  bench.SetItemsProcessed(bench.iterations());
}

void BM_ProcessBlockWithoutCompositePanel(benchmark::State& bench) {
  Recorder rec;
  Run(bench, rec, QuietReport());
}
BENCHMARK(BM_ProcessBlockWithoutCompositePanel)->Unit(benchmark::kMicrosecond);

void BM_ProcessBlockWithCompositeValues(benchmark::State& bench) {
  Recorder rec;
  const CompositeDef def = SixteenItems();
  std::vector<CompositeCell> cells;
  bench::CountingCanvas canvas;
  BlockReporter report = QuietReport();
  // The callback holds def, cells, canvas and rec by reference. All of them live in this function
  // until Run returns, and cells is reused from block to block.
  report.compositeValues = [&](const uint16_t* block) {
    ComputeCompositeCells(def, {rec.s.config, rec.s.layout, rec.s.torque, block}, cells);
    DrawCompositePanel(canvas, def, cells, 0, {240, 240, 240});
  };
  Run(bench, rec, report);
}
BENCHMARK(BM_ProcessBlockWithCompositeValues)->Unit(benchmark::kMicrosecond);

}  // namespace
