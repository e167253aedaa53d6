#pragma once

#include <cstdint>
#include <vector>

namespace simcard {

// What the card "measures": one sine per analog channel around vZero and
// `switchWords` words of a switch pattern. Without a rate layout (or with one
// that does not add up to numChn) the switch words are the last words of a
// row and each word before them is a channel. With one (the multipliers of
// the base slots SetMultiFreq gave: the analog channels', then 1 per switch
// word), a row is laid out as the program reads it: the analog channels'
// base words, the switch words, then each faster channel's extra
// sub-samples, the channel sampled at its multiple of the row rate.
struct SignalShape {
  uint32_t numChn = 0;
  uint32_t switchWords = 0;
  std::vector<uint32_t> multipliers;  // per base slot; empty: no rate layout
  double rowRate = 1.0;               // rows per second
  double vZero = 2048.0;
  double adMax = 4095.0;
  double amplitude = 1000.0;
};

// Fills `numRows` rows of shape.numChn words; row r is sample number
// firstRow + r since the start, so consecutive calls continue the signal.
void FillRows(uint16_t* rows, uint64_t firstRow, uint32_t numRows, const SignalShape& shape);

}  // namespace simcard
