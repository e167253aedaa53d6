/*
 * Reads analog channel values out of the circular display data. ValueAtPoint turns a window point
 * into a buffer point by adding the oldest block's points. ValueAtBufferPoint wraps that point
 * into the rows, refreshes config.ColdJunctionTemp from the room channel at the same instant, then
 * locates and reads the word and converts it with RawToEngineering. Every fetch writes into the
 * shared config, so the order of fetches decides which cold-junction temperature a later
 * thermocouple conversion sees. Torque-power channels reenter ValueAtBufferPoint once per factor.
 */
#include "units/ChannelValues.h"

#include <algorithm>
#include <cmath>

#include "common/RoomChannel.h"
#include "units/DisplayReading.h"
#include "units/EngineeringUnits.h"

namespace quelvar {

namespace {

// Rounds toward minus infinity rather than zero: FloorDiv(-7, 2) gives -3 with remainder -1, signs
// differ, so -4.
int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// A multiplier of 0 or less counts as 1, so it can safely divide and scale point counts.
int32_t RateOf(const SampleLayout& layout, int32_t channel) { return std::max(layout.MultiFreqTable[channel], 1); }

// Analog channels whose records and words exist.
int32_t ChannelsInUse(const LiveConfig& config) { return std::clamp(config.Analog_Num, 0, kMaxAnalogChannels); }

bool IsChannelInUse(const LiveConfig& config, int32_t channel) {
  return channel >= 0 && channel < ChannelsInUse(config);
}

// Buffer points address the rows from the first row of DispData: the same
// ring read with the oldest block at 0.
DisplayDescriptor FromFirstRow(const DisplayDescriptor& display) {
  // With the block offset zero, LocateSubSample maps sub-sample 0 to row 0 instead of to the
  // oldest block's row.
  DisplayDescriptor d = display;
  d.DispFirstBlock = 0;
  return d;
}

bool ReadSubSample(const DisplayDescriptor& rows, const SampleLayout& layout, int32_t numSamp, int32_t channel,
                   int64_t subSample, uint16_t& word) {
  return ReadDisplayWord(rows, LocateSubSample(rows, layout, numSamp, channel, subSample), word);
}

// While EnvTemp names a room-temperature channel in use, the cold junction
// takes that channel's value at the same instant as buffer point `point` of
// a channel of rate `rate`, converted by its own record.
void RefreshColdJunction(ChannelValueSource& source, const DisplayDescriptor& rows, int64_t point, int32_t rate) {
  LiveConfig& config = source.config;
  const int32_t j = RoomChannelOf(config);
  if (j < 0) return;
  // The point is carried to the room channel's rate: point 7 of a rate-4 channel is room
  // sub-sample 1 at room rate 1.
  const int64_t subSample = FloorDiv(point * RateOf(source.layout, j), rate);
  uint16_t word = 0;
  // A word that cannot be read leaves the previous temperature in place.
  if (!ReadSubSample(rows, source.layout, config.NumSamp, j, subSample, word)) return;
  config.ColdJunctionTemp =
      static_cast<float>(RawToEngineering(config, source.torque, config.AnalogChannelTable[j], word));
}

double TorquePower(ChannelValueSource& source, int64_t point, int32_t channel) {
  const LiveConfig& config = source.config;
  const AnalogChannel& record = config.AnalogChannelTable[channel];
  const int32_t channels = ChannelsInUse(config);
  const int32_t factors[2] = {FactorChannel(record.ChnCoeA, channels), FactorChannel(record.ChnCoeB, channels)};
  // A factor that is itself torque-power would recurse without end, so the product reads 0
  // instead.
  for (int32_t f : factors)
    if (config.AnalogChannelTable[f].ChnIDDC == kChannelTorquePower) return 0.0;
  const int32_t rate = RateOf(source.layout, channel);
  double product = 1.0;
  for (int32_t f : factors) product *= ValueAtBufferPoint(source, FloorDiv(point * RateOf(source.layout, f), rate), f);
  return product;
}

}  // namespace

int32_t FactorChannel(float number, int32_t channels) {
  const double last = channels - 1;
  // Example: 2.9 gives 2, -0.5 truncates to 0, and 40 with 8 channels clamps to 7.
  const double clamped = std::isnan(number) ? 0.0 : std::clamp(std::trunc(static_cast<double>(number)), 0.0, last);
  return static_cast<int32_t>(clamped);
}

uint16_t RawSampleAtPoint(const ChannelValueSource& source, int64_t point, int32_t channel) {
  if (!IsChannelInUse(source.config, channel)) return 0;
  uint16_t word = 0;
  // Uses the window descriptor unchanged, so LocateSubSample adds the oldest block itself; on
  // failure the word stays 0.
  ReadSubSample(source.display, source.layout, source.config.NumSamp, channel, point, word);
  return word;
}

double ValueAtPoint(ChannelValueSource& source, int64_t point, int32_t channel) {
  if (!IsChannelInUse(source.config, channel)) return 0.0;
  const int64_t blockOffset =
      static_cast<int64_t>(source.display.DispFirstBlock) * source.config.NumSamp * RateOf(source.layout, channel);
  return ValueAtBufferPoint(source, point + blockOffset, channel);
}

double ValueAtBufferPoint(ChannelValueSource& source, int64_t point, int32_t channel) {
  LiveConfig& config = source.config;
  if (!IsChannelInUse(config, channel)) return 0.0;
  if (config.AnalogChannelTable[channel].ChnIDDC == kChannelTorquePower) return TorquePower(source, point, channel);
  const int32_t rate = RateOf(source.layout, channel);
  const int64_t pointsHeld = static_cast<int64_t>(source.display.DispRows) * rate;
  if (pointsHeld <= 0) return 0.0;
  // A point beyond the data wraps round the ring rather than leaving it.
  point -= FloorDiv(point, pointsHeld) * pointsHeld;
  const DisplayDescriptor rows = FromFirstRow(source.display);
  // This must run before the channel's own conversion so that a compensated thermocouple uses the
  // temperature of this instant.
  RefreshColdJunction(source, rows, point, rate);
  uint16_t word = 0;
  if (!ReadSubSample(rows, source.layout, config.NumSamp, channel, point, word)) return 0.0;
  return RawToEngineering(config, source.torque, config.AnalogChannelTable[channel], word);
}

void RefreshColdJunctionAt(ChannelValueSource& source, int64_t point, int32_t rate) {
  // Same wrapping as ValueAtBufferPoint, with the caller's rate raised to at least 1.
  rate = std::max(rate, 1);
  const int64_t pointsHeld = static_cast<int64_t>(source.display.DispRows) * rate;
  if (pointsHeld <= 0) return;
  point -= FloorDiv(point, pointsHeld) * pointsHeld;
  RefreshColdJunction(source, FromFirstRow(source.display), point, rate);
}

}  // namespace quelvar
