#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "units/ChannelValues.h"

namespace quelvar {

// One channel's engineering values over many points of the display data,
// each distinct code converted once. A conversion is a function of the
// 16-bit code; a thermocouple the program compensates (K and J types 4 and 6)
// also reads the cold junction, which while EnvTemp names a room-temperature
// channel follows that channel's code at the point's own instant. An entry is
// kept with the room code it was converted at and converted anew at another,
// so every value is exactly ValueAtBufferPoint's at that point.
//
// Built for one computation (one mark label's refresh): the channel records,
// the cold junction's value and the data must not change while it is used.
class CodeValueMemo {
 public:
  // Whether the channel's value at a point is a function of codes alone: not
  // a torque-power product (two channels' values) and not compensated by a
  // room channel whose own conversion reads the cold junction (which would
  // carry the previous point's temperature along).
  static bool Applies(const LiveConfig& config, int32_t channel);

  CodeValueMemo(ChannelValueSource& source, int32_t channel);

  // ValueAtBufferPoint(source, point, channel), refreshing the cold junction
  // only when a code is converted.
  double ValueAt(int64_t point);

 private:
  // The word of each sub-sample of a channel in a row (as LocateSubSample
  // names it), -1 where the row has none.
  std::vector<int32_t> WordsOf(int32_t channel, int32_t rate) const;

  ChannelValueSource& source_;
  int32_t channel_ = 0;
  int32_t rate_ = 1;
  int64_t pointsHeld_ = 0;
  bool applies_ = false;
  int32_t room_ = -1;  // the room channel whose code keys an entry, or -1
  int32_t roomRate_ = 1;
  std::vector<int32_t> words_;      // the channel's, by sub-sample
  std::vector<int32_t> roomWords_;  // the room channel's
  std::unique_ptr<double[]> values_;
  // Per code: 0 while not converted, else 1 + the room code it was converted
  // at (1 + 65536 when no room code keys it).
  std::unique_ptr<uint32_t[]> keys_;
};

}  // namespace quelvar
