// The label text of a mark over a full screen of channels, with the costliest
// common kind: the harmonic, a Fourier sum over one cycle per channel; and
// the values between the marks over a long span, curved channels beside a
// straight line.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "acquisition/ChannelLayout.h"
#include "common/TorqueTables.h"
#include "units/ChannelValues.h"
#include "units/EngineeringUnits.h"
#include "view/MarkLabels.h"
#include "view/MarkValues.h"

namespace {

using namespace quelvar;

constexpr int32_t kChannels = 64;
constexpr int32_t kRows = 4000;  // four blocks of 1000 rows at 10 kHz

struct LabelWorld {
  LiveConfig config;
  TorqueTables torque;
  SampleLayout layout;
  DisplayDescriptor display;
  WaveViewState view;
  OscilToolSettings oscil;
  std::vector<uint16_t> words;

  LabelWorld() {
    config.Analog_Num = kChannels;
    config.SW_Num = 0;
    config.NumSamp = 1000;
    config.ChannelRate = 10000.0f;
    config.SamplesPerCycle = 200;  // 50 Hz
    config.VZero = 2048.0f;
    config.ADMax = 4096.0f;
    for (int32_t c = 0; c < kChannels; ++c) {
      AnalogChannel& ch = config.AnalogChannelTable[static_cast<size_t>(c)];
      ch.ChnName = "Chn" + std::to_string(c);
      ch.ChnUnits = "V";
      ch.ChnIDDC = kChannelDC;
      ch.ChnCoeB = 1.0f;
      ch.ChnDigiPoint = 4;
      config.AnalogDisplayOrder[static_cast<size_t>(c)] = c;
    }
    ComputeChannelLayout(config, layout, 0, true, {});
    display.DispRowWords = config.NumChn;
    display.DispBlocks = 4;
    display.DispRows = kRows;
    display.DispPoints = kRows * layout.MaxMultiFreq;
    display.DispValid = 1;
    display.SelectFault = 1;
    words.resize(static_cast<size_t>(kRows) * config.NumChn);
    for (int32_t row = 0; row < kRows; ++row) {
      for (int32_t c = 0; c < kChannels; ++c) {
        const double angle = 2.0 * std::numbers::pi * row / 200.0 + c;
        words[static_cast<size_t>(row) * config.NumChn + c] =
            static_cast<uint16_t>(std::lround(2048.0 + 1000.0 * std::sin(angle) + 100.0 * std::sin(3.0 * angle)));
      }
    }
    display.DispData = words.data();
    view.DisplayWidth = 2000;
    view.XPosition = 1000;
    view.Mark1X = 700;
    view.MarkType1 = kMarkHarmonic;
    view.MarkHarmonics1 = 3;
    view.DrawnRows = kChannels;
    view.DrawnAnalogCount = kChannels;
    for (int32_t k = 0; k < kChannels; ++k) view.DrawnChannels[static_cast<size_t>(k)] = k;
  }
};

void BM_MarkLabelHarmonic64Channels(benchmark::State& st) {
  LabelWorld w;
  MarkSource source{w.config, w.torque, w.display, w.layout, w.view, w.oscil, 0};
  const int64_t a = int64_t{w.view.XPosition} + w.view.Mark1X;
  // Measures the real work only: every channel gets its line with a value.
  const std::string once = MarkLabelText(source, a, 1);
  if (once.rfind("3次谐波量:", 0) != 0 || once.find("\n\rChn63: 0.17") == std::string::npos) {
    st.SkipWithError(("unexpected label: " + once.substr(0, 80)).c_str());
    return;
  }
  for (auto _ : st) {
    std::string text = MarkLabelText(source, a, 1);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_MarkLabelHarmonic64Channels)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

using namespace quelvar;

// A span of a million points between the marks, on a straight line, a torque
// table, a thermocouple and a thermocouple compensated by a room channel:
// the mean between the marks (kind 21) reads every point of the span. The
// room channel either steps through five codes over the span or, as a real
// sensor reads, drifts slowly with a few codes of noise from point to point.
constexpr int32_t kSpanRows = 1000000;
constexpr int32_t kSpanDC = 0;
constexpr int32_t kSpanTorque = 1;
constexpr int32_t kSpanThermocouple = 2;
constexpr int32_t kSpanCompensated = 3;
constexpr int32_t kSpanRoom = 4;
constexpr int32_t kSpanChannels = 5;

struct SpanWorld {
  LiveConfig config;
  TorqueTables torque;
  SampleLayout layout;
  DisplayDescriptor display;
  WaveViewState view;
  OscilToolSettings oscil;
  std::vector<uint16_t> words;

  explicit SpanWorld(bool noisyRoom) {
    config.Analog_Num = kSpanChannels;
    config.SW_Num = 0;
    config.NumSamp = 1000;
    config.ChannelRate = 10000.0f;
    config.SamplesPerCycle = 200;
    config.VZero = 2048.0f;
    config.ADMax = 4096.0f;
    config.ColdJunctionTemp = 20.0f;
    config.EnvTemp = -100.0f - kSpanRoom;
    const int32_t types[kSpanChannels] = {kChannelDC, kChannelTorque1, kChannelKTypeCompensated, kChannelKType,
                                          noisyRoom ? kChannelDC : kChannelRawCode};
    for (int32_t c = 0; c < kSpanChannels; ++c) {
      AnalogChannel& ch = config.AnalogChannelTable[static_cast<size_t>(c)];
      ch.ChnName = "Chn" + std::to_string(c);
      ch.ChnIDDC = types[c];
      const bool thermocouple = c == kSpanThermocouple || c == kSpanCompensated;
      ch.ChnCoeB = thermocouple ? 0.01f : 1.0f;
      ch.ChnUnits = thermocouple ? "℃" : c == kSpanTorque ? "N·m" : "V";
      ch.ChnDigiPoint = 4;
      config.AnalogDisplayOrder[static_cast<size_t>(c)] = c;
    }
    if (noisyRoom) {
      // 20 degC at the zero code, 20 degC a volt: about 0.05 degC a code.
      AnalogChannel& room = config.AnalogChannelTable[kSpanRoom];
      room.ChnCoeA = 20.0f;
      room.ChnCoeB = 20.0f;
    }
    for (size_t i = 0; i < torque.TorqueTableT1.size(); ++i) {
      const double v = torque.TorqueVTableT1[i];
      torque.TorqueTableT1[i] = 14.0 * v + 2.5 * v * std::abs(v);
    }
    ComputeChannelLayout(config, layout, 0, true, {});
    display.DispRowWords = config.NumChn;
    display.DispBlocks = kSpanRows / config.NumSamp;
    display.DispRows = kSpanRows;
    display.DispPoints = kSpanRows * layout.MaxMultiFreq;
    display.DispValid = 1;
    display.SelectFault = 1;
    words.resize(static_cast<size_t>(kSpanRows) * config.NumChn);
    for (int32_t row = 0; row < kSpanRows; ++row) {
      const double s = std::sin(2.0 * std::numbers::pi * row / 200.0);
      uint16_t* w = &words[static_cast<size_t>(row) * config.NumChn];
      w[kSpanDC] = static_cast<uint16_t>(std::lround(2048.0 + 1000.0 * s));
      w[kSpanTorque] = static_cast<uint16_t>(std::lround(2048.0 + 1500.0 * s));
      // About 10 mV of emf (near 250 degC) with a 2 mV ripple and noise.
      const int32_t noise = static_cast<int32_t>((row * 2654435761u) >> 29);
      w[kSpanThermocouple] = static_cast<uint16_t>(std::lround(2458.0 + 80.0 * s) + noise);
      w[kSpanCompensated] = w[kSpanThermocouple];
      if (noisyRoom) {
        // Five degrees of drift over the span, and -3 .. +3 codes of noise.
        const int32_t roomNoise = static_cast<int32_t>(((row + 7u) * 2246822519u) >> 29) % 7 - 3;
        w[kSpanRoom] = static_cast<uint16_t>(2048 + row / 10000 + roomNoise);
      } else {
        // The room drifts by a few degrees over the span.
        w[kSpanRoom] = static_cast<uint16_t>(20 + row / 200000);
      }
    }
    display.DispData = words.data();
    view.XPosition = 0;
    view.Mark1X = 1;
    view.Mark2X = kSpanRows;
    view.MarkType1 = kMarkMeanBetween;
  }
};

// Args: the channel, and 1 for the noisy room; kind 21 of mark 1 over the
// million points.
SpanWorld& SpanWorldOf(bool noisyRoom) {
  static SpanWorld quiet(false);
  static SpanWorld noisy(true);
  return noisyRoom ? noisy : quiet;
}

void BM_MeanBetweenMarksOverAMillionPoints(benchmark::State& st) {
  SpanWorld& w = SpanWorldOf(st.range(1) != 0);
  const int32_t channel = static_cast<int32_t>(st.range(0));
  MarkSource source{w.config, w.torque, w.display, w.layout, w.view, w.oscil, 0};
  const std::string once = ChannelValueAtMark(source, 0, channel, kMarkMeanBetween, 1);
  if (once.empty() || once == "未知") {
    st.SkipWithError(("unexpected value: " + once).c_str());
    return;
  }
  for (auto _ : st) {
    std::string text = ChannelValueAtMark(source, 0, channel, kMarkMeanBetween, 1);
    benchmark::DoNotOptimize(text);
  }
  st.SetLabel(once);
}
BENCHMARK(BM_MeanBetweenMarksOverAMillionPoints)
    ->Args({kSpanDC, 0})
    ->Args({kSpanTorque, 0})
    ->Args({kSpanThermocouple, 0})
    ->Args({kSpanCompensated, 0})
    ->Args({kSpanDC, 1})
    ->Args({kSpanCompensated, 1})
    ->Unit(benchmark::kMillisecond);

// What converting every point of the span costs: the mark values' way
// before each code was converted once.
void BM_ConvertEveryPointOfAMillion(benchmark::State& st) {
  SpanWorld& w = SpanWorldOf(false);
  const int32_t channel = static_cast<int32_t>(st.range(0));
  ChannelValueSource values{w.config, w.torque, w.display, w.layout};
  for (auto _ : st) {
    double sum = 0.0;
    for (int64_t q = 0; q < kSpanRows; ++q) sum += ValueAtBufferPoint(values, q, channel);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ConvertEveryPointOfAMillion)
    ->Arg(kSpanTorque)
    ->Arg(kSpanThermocouple)
    ->Arg(kSpanCompensated)
    ->Unit(benchmark::kMillisecond);

}  // namespace
