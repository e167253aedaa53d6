/*
 * Works out how each block's rows are laid out from the live configuration: how many words a row
 * holds, the channel rate, and where each analog channel's extra samples sit. ComputeChannelLayout
 * sets the counts and rate in the live configuration, then calls ComputeRateLayout, which copies
 * them into the layout and places the extra slots.
 */
#include "acquisition/ChannelLayout.h"

#include <algorithm>
#include <cmath>

#include "common/ConfigBounds.h"

namespace quelvar {

namespace {

int32_t AnalogCount(const LiveConfig& live) { return std::clamp(live.Analog_Num, 0, kMaxAnalogChannels); }
// Switch inputs are packed sixteen to a word and rounded up, so 17 inputs take 2 words.
int32_t SwitchWords(const LiveConfig& live) { return (std::clamp(live.SW_Num, 0, kMaxSwitchInputs) + 15) / 16; }

}  // namespace

void ComputeRateLayout(LiveConfig& live, SampleLayout& layout) {
  const int32_t analog = AnalogCount(live);
  layout.Analog_Num = analog;
  layout.NumVChn = std::clamp(live.NumVChn, 0, kMaxVirtualChannels);
  layout.MultiFreqTable.fill(1);
  layout.ExtraSlotFirst.fill(0);
  layout.ExtraSlotLast.fill(0);
  layout.MaxMultiFreq = 1;
  // A configuration applied without the checks (the machine's own, put back)
  // may still carry any multiplier: each is bounded, so 100 channels' slots
  // stay far inside 32 bits.
  int32_t next = layout.NumVChn;
  // Extra slots follow the NumVChn virtual channels. With NumVChn 5 and multipliers 3 then 1,
  // channel 0 gets first 5 and last 7, and channel 1 gets first and last both 7, so the two bounds
  // are equal when a channel has no extra sample.
  for (int32_t c = 0; c < analog; ++c) {
    const int32_t m = ClampMultiFreq(live.AnalogChannelTable[c].MultiFreq);
    layout.MultiFreqTable[c] = m;
    layout.ExtraSlotFirst[c] = next;
    next += m - 1;
    layout.ExtraSlotLast[c] = next;
    layout.MaxMultiFreq = std::max(layout.MaxMultiFreq, m);
  }
  static_assert(int64_t{kMaxVirtualChannels} + int64_t{kMaxAnalogChannels} * (kMaxMultiFreq - 1) <= INT32_MAX);
  // NumChn is copied as it stands, so ComputeChannelLayout must set it before this call.
  layout.NumChn = live.NumChn;
  live.MaxMultiFreq = layout.MaxMultiFreq;
}

void ComputeChannelLayout(LiveConfig& live, SampleLayout& layout, int32_t cardMaxSwitchChannels, bool temporaryConfig,
                          const std::function<float(int32_t, int32_t)>& channelFrq) {
  const int32_t analog = AnalogCount(live);
  live.NumVChn = analog + SwitchWords(live);
  if (cardMaxSwitchChannels != 0 && live.BegChn != live.Analog_Num) live.BegChn = live.Analog_Num;
  int64_t words = SwitchWords(live);
  // Each analog channel takes as many words as its multiplier, plus one word per switch word. For
  // example, 4 analog channels at 1, 1, 2 and 4 with 20 inputs give 2 + 8 = 10 words.
  for (int32_t c = 0; c < analog; ++c) words += ClampMultiFreq(live.AnalogChannelTable[c].MultiFreq);
  live.NumChn = static_cast<int32_t>(std::min<int64_t>(words, INT32_MAX));
  if (!temporaryConfig) {
    float rate = static_cast<float>(live.FrqSamp);
    if (channelFrq) {
      rate = channelFrq(live.Analog_Num, live.FrqSamp);
      if (live.OnlineResamp) rate /= static_cast<float>(live.ResampNum);
    }
    // A NaN or negative rate from the entry falls back to 1.
    if (std::isnan(rate) || rate < 0.0f) rate = 1.0f;
    live.ChannelRate = rate;
  }
  ComputeRateLayout(live, layout);
  // This follows the rate layout so that MaxMultiFreq belongs to this configuration.
  layout.MaxChannelRate = static_cast<float>(layout.MaxMultiFreq) * live.ChannelRate;
}

}  // namespace quelvar
