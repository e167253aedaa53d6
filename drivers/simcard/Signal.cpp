#include "Signal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace simcard {

namespace {

// Sub-sample `sample` of a channel sampled at `rate` per second.
uint16_t AnalogWordAt(uint32_t channel, uint64_t sample, double rate, const SignalShape& shape) {
  // Channel c runs at 50 Hz x (c + 1). The phase is reduced to one period in
  // whole numbers first, so it stays exact however long the card runs.
  const double cycles = 50.0 * (channel + 1.0) * static_cast<double>(sample);
  const double phase = 2.0 * std::numbers::pi * std::fmod(cycles, rate) / rate;
  const double value = std::floor(shape.vZero + shape.amplitude * std::sin(phase) + 0.5);
  return static_cast<uint16_t>(std::clamp(value, 0.0, shape.adMax));
}

uint16_t AnalogWord(uint32_t channel, uint64_t sample, const SignalShape& shape) {
  return AnalogWordAt(channel, sample, shape.rowRate, shape);
}

// The rate layout applies when its base slots hold the switch words and
// its extra sub-samples fill the rest of the row exactly.
bool LayoutFits(const SignalShape& shape) {
  const auto& m = shape.multipliers;
  if (m.empty() || m.size() > shape.numChn || shape.switchWords > m.size()) return false;
  uint64_t words = 0;
  for (const uint32_t k : m) {
    if (k == 0) return false;
    words += k;
  }
  // A switch word has no sub-samples.
  for (size_t w = m.size() - shape.switchWords; w < m.size(); ++w) {
    if (m[w] != 1) return false;
  }
  return words == shape.numChn;
}

uint16_t SwitchWord(uint32_t word, uint64_t sample, const SignalShape& shape) {
  // Tenths of a second since the start: bit b toggles every 0.1 x 2^b s.
  const auto tenths = static_cast<uint64_t>(std::floor(10.0 * static_cast<double>(sample) / shape.rowRate));
  return static_cast<uint16_t>(tenths + word);
}

}  // namespace

void FillRows(uint16_t* rows, uint64_t firstRow, uint32_t numRows, const SignalShape& shape) {
  if (LayoutFits(shape)) {
    const auto baseSlots = static_cast<uint32_t>(shape.multipliers.size());
    const uint32_t analog = baseSlots - shape.switchWords;
    for (uint32_t r = 0; r < numRows; ++r) {
      const uint64_t sample = firstRow + r;
      uint16_t* row = rows + static_cast<uint64_t>(r) * shape.numChn;
      uint32_t extra = baseSlots;
      for (uint32_t c = 0; c < analog; ++c) {
        const uint32_t m = shape.multipliers[c];
        const double rate = shape.rowRate * m;
        row[c] = AnalogWordAt(c, sample * m, rate, shape);
        for (uint32_t k = 1; k < m; ++k) row[extra++] = AnalogWordAt(c, sample * m + k, rate, shape);
      }
      for (uint32_t w = 0; w < shape.switchWords; ++w) row[analog + w] = SwitchWord(w, sample, shape);
    }
    return;
  }
  const uint32_t switches = std::min(shape.switchWords, shape.numChn);
  const uint32_t analog = shape.numChn - switches;
  for (uint32_t r = 0; r < numRows; ++r) {
    const uint64_t sample = firstRow + r;
    uint16_t* row = rows + static_cast<uint64_t>(r) * shape.numChn;
    for (uint32_t c = 0; c < analog; ++c) row[c] = AnalogWord(c, sample, shape);
    for (uint32_t w = 0; w < switches; ++w) row[analog + w] = SwitchWord(w, sample, shape);
  }
}

}  // namespace simcard
