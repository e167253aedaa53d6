// Long frequency analyses off the GUI thread: the sample copy, cancelling
// and superseding, the hand-back of the result.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/FrequencyAnalysis.h"
#include "analysis/FrequencyWorker.h"

namespace {

using namespace quelvar;

// Three base-rate channels of 6000 rows at 1000 Hz; the live source counts
// its reads.
struct Live {
  // Indexed as data[channel][row], and both source lambdas index it directly, so every position
  // read must be below 6000 and every channel below 3.
  std::vector<std::vector<double>> data;
  SpectrumSource source;
  SpectrumRequest request;
  FftSettings settings;
  // Only Value calls are counted, not Raw calls, so tests can tell how many engineering samples an
  // operation pulled from the live data.
  int reads = 0;

  Live() : data(3, std::vector<double>(6000)) {
    for (size_t c = 0; c < data.size(); ++c) {
      // The angular step is 0.01*(c+1) rad per row, so at 1000 Hz channel 0 is about 1.59 Hz,
      // channel 1 about 3.18 Hz and channel 2 about 4.77 Hz; the 0.001*(i%7) term adds a small
      // repeating ripple.
      for (size_t i = 0; i < data[c].size(); ++i) data[c][i] = std::sin(0.01 * (c + 1) * i) + 0.001 * (i % 7);
    }
    // The lambdas capture this, so a Live must stay where it was built; a copy or move would still
    // read the first object's data and bump its counter.
    source.Value = [this](int64_t p, int32_t c) {
      ++reads;
      return data[static_cast<size_t>(c)][static_cast<size_t>(p)];
    };
    source.Raw = [this](int64_t p, int32_t c) {
      // Raw scales a value v to 2048+1000*v, truncated to uint16; RawToEngineering then gives
      // r-2048+c, so v=0.5 on channel 1 gives raw 2548 and then 501.
      return static_cast<uint16_t>(2048 + 1000 * data[static_cast<size_t>(c)][static_cast<size_t>(p)]);
    };
    source.RawToEngineering = [](int32_t c, double r) { return r - 2048.0 + c; };
    source.MultiFreqTable.assign(3, 1);
    source.ChnName = {"A", "B", "C"};
    source.ChnUnits = {"V", "V", "V"};
    source.ChnCoeB = {1.0, 1.0, 1.0};
    source.DispRows = 6000;
    source.ChannelRate = 1000.0;
    // The analysed window is 4000 rows starting at row 1000, which stays inside the 6000 rows of
    // data.
    request.XPosition = 1000;
    request.DisplayWidth = 4000;
    request.AnalogChannels = {0, 1, 2};
  }
};

TEST(SpectrumChannelsTest, DisplayKeysNameChannelsThroughTheDisplayOrder) {
  // Drawn: analog key 2, switch key 9, analog keys 0 and 1 (a switch row
  // between analog rows); display position k shows channel order[k].
  WaveViewState view;
  view.DrawnAnalogCount = 3;
  view.DrawnSwitchCount = 1;
  view.DrawnChannels[0] = 2;
  view.DrawnChannels[1] = 9;
  view.DrawnChannels[2] = 0;
  view.DrawnChannels[3] = 1;
  // The mapping goes through order: drawn keys 2, 0 and 1 become order[2]=7, order[0]=5 and
  // order[1]=3, while switch key 9 is passed through unmapped.
  const int32_t order[8] = {5, 3, 7, 0, 1, 2, 4, 6};
  const OscilToolSettings oscil;
  const SpectrumChannels mapped = SelectSpectrumChannels(0, oscil, view, 8, order);
  EXPECT_EQ(mapped.analog, (std::vector<int32_t>{7, 5, 3}));
  EXPECT_EQ(mapped.keys, (std::vector<int32_t>{2, 0, 1}));
  EXPECT_EQ(mapped.switches, (std::vector<int32_t>{9}));
  // With no order table, the analog list is just the drawn analog keys in drawing order.
  const SpectrumChannels page = SelectSpectrumChannels(0, oscil, view, 8);
  EXPECT_EQ(page.analog, (std::vector<int32_t>{2, 0, 1}));

  // The curves take the keys' colours.
  Live live;
  // The per-channel tables grow to eight entries, but data still holds three channels, so only
  // channels 0 to 2 may be analysed; keys 6 and 4 serve only as colours.
  live.source.MultiFreqTable.assign(8, 1);
  live.source.ChnName.assign(8, "X");
  live.request.AnalogChannels = {2, 0};
  live.request.ColourKeys = {6, 4};
  SpectrumEngine engine;
  SpectrumResult result;
  engine.Analyse(live.settings, live.source, live.request, result);
  // Curves follow request order, so the curve from channel 2 carries colour key 6 and the one from
  // channel 0 carries 4.
  EXPECT_EQ(result.CurveChannel[0], 6);
  EXPECT_EQ(result.CurveChannel[1], 4);
}

TEST(SpectrumSnapshotTest, AnalysesOfTheCopyEqualThoseOfTheLiveData) {
  for (int kind : {0, 1, 3, 6, 7, 8, 9, 10}) {
    Live live;
    live.settings.FFTResultType = kind;
    SpectrumEngine engine;
    SpectrumResult direct;
    const std::string status = engine.Analyse(live.settings, live.source, live.request, direct);
    const SpectrumSnapshot snapshot = TakeSpectrumSnapshot(live.source, live.settings, live.request);
    // The copy changes no more when the live data do.
    for (auto& d : live.data) std::fill(d.begin(), d.end(), 0.0);
    SpectrumResult copied;
    // The status is compared as well, so a kind the engine refuses must be refused in the same
    // words for both sources.
    EXPECT_EQ(engine.Analyse(live.settings, snapshot.Source, live.request, copied), status) << kind;
    EXPECT_EQ(copied.Values, direct.Values) << kind;
    EXPECT_EQ(copied.XOrigin, direct.XOrigin) << kind;
    EXPECT_EQ(copied.CurveNames, direct.CurveNames) << kind;
  }
}

TEST(SpectrumSnapshotTest, CopiesOnlyTheShownRangeOfTheChannelsRead) {
  Live live;
  live.request.AnalogChannels = {2};
  TakeSpectrumSnapshot(live.source, live.settings, live.request);
  // Only channel 2 is requested, and 4000 reads equals DisplayWidth, so the snapshot reads once
  // per shown row of that channel and never touches channels 0 and 1.
  EXPECT_EQ(live.reads, 4000);
}

TEST(SpectrumWorkEstimate, GrowsWithTheRangeAndIsZeroForARefusal) {
  Live live;
  const double wide = EstimateSpectrumWork(live.settings, live.source, live.request);
  live.request.DisplayWidth = 1000;
  const double narrow = EstimateSpectrumWork(live.settings, live.source, live.request);
  // Cutting the width from 4000 to 1000 rows must cut the estimate by more than a factor of three.
  EXPECT_GT(wide, 3 * narrow);
  live.settings.FFTResultType = 7;
  EXPECT_GT(EstimateSpectrumWork(live.settings, live.source, live.request), narrow);
  // RunState 1 with MaxBlock 4 is a request the estimate refuses, so it reports 0; kind 3 with a
  // single analog channel is refused too, and that is the refusal the seed test below shows.
  live.request.RunState = 1;
  live.request.MaxBlock = 4;
  EXPECT_EQ(EstimateSpectrumWork(live.settings, live.source, live.request), 0.0);
  live.request.RunState = 0;
  live.settings.FFTResultType = 3;
  live.request.AnalogChannels = {0};
  EXPECT_EQ(EstimateSpectrumWork(live.settings, live.source, live.request), 0.0);
}

TEST(SpectrumEngineCancel, ASetFlagStopsTheAnalysis) {
  Live live;
  live.settings.FFTResultType = 7;
  // With the flag set before Analyse begins, the engine stops before reading any sample (reads
  // stays 0); clearing it lets the same engine run to the end, and Cancelled goes back to false.
  std::atomic<bool> cancel{true};
  SpectrumEngine engine;
  engine.SetCancelFlag(&cancel);
  SpectrumResult result;
  engine.Analyse(live.settings, live.source, live.request, result);
  EXPECT_TRUE(engine.Cancelled());
  EXPECT_EQ(live.reads, 0);
  cancel = false;
  engine.Analyse(live.settings, live.source, live.request, result);
  EXPECT_FALSE(engine.Cancelled());
}

TEST(SpectrumEngineCancel, ProgressRisesToTheEnd) {
  Live live;
  live.settings.FFTResultType = 7;
  std::vector<double> seen;
  SpectrumEngine engine;
  engine.SetProgress([&seen](double f) { seen.push_back(f); });
  SpectrumResult result;
  engine.Analyse(live.settings, live.source, live.request, result);
  // At least three reports are required; they must never decrease, must start below 0.1, and must
  // end above 0.6 and at most 1.0, so the last report need not be exactly 1.
  ASSERT_GE(seen.size(), 3U);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_LT(seen.front(), 0.1);
  EXPECT_GT(seen.back(), 0.6);
  EXPECT_LE(seen.back(), 1.0);
}

TEST(SpectrumWorkerTest, TheLastStartWinsAndItsResultIsTakenOnce) {
  Live live;
  SpectrumWorker worker;
  SpectrumResult seed;
  std::atomic<int> finished{0};
  live.settings.FFTResultType = 7;
  // This kind-7 job is superseded by the kind-0 Start below, so only the second result is handed
  // back; finished is only required to be at least 1 because the first job may or may not reach
  // its callback.
  worker.Start(live.settings, TakeSpectrumSnapshot(live.source, live.settings, live.request), live.request, seed, {},
               [&finished] { ++finished; });
  FftSettings power = live.settings;
  power.FFTResultType = 0;
  worker.Start(power, TakeSpectrumSnapshot(live.source, power, live.request), live.request, seed, {},
               [&finished] { ++finished; });
  worker.Join();
  SpectrumResult result;
  std::string status;
  ASSERT_TRUE(worker.Take(result, status));
  EXPECT_EQ(result.Kind, 0);
  EXPECT_EQ(status, "提示：频谱分析结果已显示!");
  // A second Take finds nothing, so each result is handed out once, and the worker is idle
  // afterwards.
  EXPECT_FALSE(worker.Take(result, status));
  EXPECT_FALSE(worker.Busy());
  EXPECT_GE(finished.load(), 1);

  SpectrumEngine engine;
  SpectrumResult direct;
  engine.Analyse(power, live.source, live.request, direct);
  // The worker's result equals a direct analysis of the live data with the same settings, so the
  // snapshot and the thread change no values.
  EXPECT_EQ(result.Values, direct.Values);
}

TEST(SpectrumWorkerTest, ARefusalKeepsTheSeedsCurves) {
  Live live;
  SpectrumWorker worker;
  SpectrumResult seed;
  // Every seed value is 7.0; the refused kind-3 request with one channel must hand these curves
  // back untouched, with Valid 0.
  seed.Values.assign(kSpectrumValues, 7.0);
  live.settings.FFTResultType = 3;
  live.request.AnalogChannels = {0};
  worker.Start(live.settings, TakeSpectrumSnapshot(live.source, live.settings, live.request), live.request, seed, {},
               {});
  worker.Join();
  SpectrumResult result;
  std::string status;
  ASSERT_TRUE(worker.Take(result, status));
  EXPECT_EQ(status, "提示：模拟通道太少！");
  EXPECT_EQ(result.Valid, 0);
  EXPECT_EQ(result.Values[5], 7.0);
}

TEST(SpectrumWorkerTest, CancelDropsAFinishedResultNotYetTaken) {
  Live live;
  SpectrumWorker worker;
  live.settings.FFTResultType = 0;
  worker.Start(live.settings, TakeSpectrumSnapshot(live.source, live.settings, live.request), live.request, {}, {}, {});
  worker.Join();
  // After Join the job has ended, but Busy stays true until the result is taken; Cancel must
  // discard that pending result.
  ASSERT_TRUE(worker.Busy());  // finished, waiting to be taken
  worker.Cancel();
  SpectrumResult result;
  std::string status;
  EXPECT_FALSE(worker.Take(result, status));
  EXPECT_FALSE(worker.Busy());
}

TEST(SpectrumWorkerTest, CancelEndsTheJobWithoutAResult) {
  Live live;
  SpectrumWorker worker;
  live.settings.FFTResultType = 7;
  worker.Start(live.settings, TakeSpectrumSnapshot(live.source, live.settings, live.request), live.request, {}, {}, {});
  // Cancel right after Start races the job, so Take's return is left unchecked; the only
  // requirement is that the worker is no longer busy.
  worker.Cancel();
  SpectrumResult result;
  std::string status;
  // Either it ended before the cancel (a result) or it left none; never a
  // job still running.
  worker.Take(result, status);
  EXPECT_FALSE(worker.Busy());
}

}  // namespace
