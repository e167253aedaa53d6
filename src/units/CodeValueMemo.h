#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "units/ChannelValues.h"

namespace quelvar {

// The room-temperature channel EnvTemp names, when it is one in use; else -1.
int32_t RoomChannel(const LiveConfig& config);

// One channel's engineering values over many points of the display data,
// each distinct code converted once. A conversion is a function of the
// 16-bit code; a thermocouple the program compensates (K and J types 4 and 6)
// also reads the cold junction, which while EnvTemp names a room-temperature
// channel follows that channel's code at the point's own instant. Such a
// channel's values are kept per pair of codes (its own and the room's): a
// real room sensor's code changes by a few codes of noise from point to
// point, so keeping one room code per code would convert nearly every point
// anew. A pair is converted from the room code's cold-junction emf, itself
// kept per room code, so every value is exactly ValueAtBufferPoint's at that
// point.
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
  // A pair converted anew: the room code's emf, converted once per room code.
  double ConvertPair(uint16_t code, uint16_t roomCode);

  // Entries by slot, a slot being the code plus the room code times an odd
  // stride (modulo 65536), so that one room code's codes take distinct slots
  // and the few room codes of a span scatter far apart.
  std::unique_ptr<double[]> values_;
  // Per slot: 0 while empty, else 1 + the room code of the pair it holds
  // (which with the slot names the code), 1 + 65536 when no room code keys it.
  std::unique_ptr<uint32_t[]> keys_;
  // The cold junction's emf per room code, few in a span: slot by the room
  // code's low bits, key 0 while empty, else 1 + the room code.
  static constexpr int32_t kRoomSlots = 256;
  double roomVolts_[kRoomSlots] = {};
  uint32_t roomKeys_[kRoomSlots] = {};
};

}  // namespace quelvar
