#include "units/CodeValueMemo.h"

#include <algorithm>
#include <cmath>

#include "common/ConfigBounds.h"
#include "common/RoomChannel.h"
#include "units/EngineeringUnits.h"

namespace quelvar {

namespace {

constexpr int64_t kCodes = 65536;
constexpr uint32_t kNoRoomKey = 1 + kCodes;
// Odd, near 65536 over the golden ratio: room codes a few apart put a code's
// pairs thousands of slots apart.
constexpr uint32_t kRoomStride = 40503;

int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int32_t ChannelsInUse(const LiveConfig& config) { return std::clamp(config.Analog_Num, 0, kMaxAnalogChannels); }

}  // namespace

int32_t RoomChannel(const LiveConfig& config) {
  // The rule's own function (common/RoomChannel.h); kept under this name for
  // this file's readers.
  return RoomChannelOf(config);
}

bool CodeValueMemo::Applies(const LiveConfig& config, int32_t channel) {
  if (channel < 0 || channel >= ChannelsInUse(config)) return false;
  if (config.AnalogChannelTable[static_cast<size_t>(channel)].ChnIDDC == kChannelTorquePower) return false;
  const int32_t room = RoomChannel(config);
  return room < 0 || !ReadsColdJunction(config.AnalogChannelTable[static_cast<size_t>(room)].ChnIDDC);
}

CodeValueMemo::CodeValueMemo(ChannelValueSource& source, int32_t channel)
    : source_(source), channel_(channel), applies_(Applies(source.config, channel)) {
  if (!applies_) return;
  rate_ = std::max(source.layout.MultiFreqTable[static_cast<size_t>(channel)], 1);
  pointsHeld_ = static_cast<int64_t>(source.display.DispRows) * rate_;
  words_ = WordsOf(channel, rate_);
  const int32_t type = source.config.AnalogChannelTable[static_cast<size_t>(channel)].ChnIDDC;
  if (ReadsColdJunction(type)) room_ = RoomChannel(source.config);
  if (room_ >= 0) {
    roomRate_ = std::max(source.layout.MultiFreqTable[static_cast<size_t>(room_)], 1);
    roomWords_ = WordsOf(room_, roomRate_);
  }
  values_ = std::make_unique_for_overwrite<double[]>(kCodes);
  keys_ = std::make_unique<uint32_t[]>(kCodes);
}

std::vector<int32_t> CodeValueMemo::WordsOf(int32_t channel, int32_t rate) const {
  const int32_t rowWords = source_.display.DispRowWords;
  std::vector<int32_t> words(static_cast<size_t>(rate), -1);
  if (channel >= kMaxVirtualChannels || channel >= rowWords) return words;
  for (int32_t k = 0; k < rate; ++k) {
    const int64_t word =
        k == 0 ? channel : int64_t{source_.layout.ExtraSlotFirst[static_cast<size_t>(channel)]} + k - 1;
    if (word >= 0 && word < rowWords) words[static_cast<size_t>(k)] = static_cast<int32_t>(word);
  }
  return words;
}

double CodeValueMemo::ValueAt(int64_t point) {
  const uint16_t* data = source_.display.DispData;
  if (!applies_ || pointsHeld_ <= 0 || data == nullptr) return ValueAtBufferPoint(source_, point, channel_);
  if (point < 0 || point >= pointsHeld_) point -= FloorDiv(point, pointsHeld_) * pointsHeld_;
  // The point's row from the data's first row, and its sub-sample there; the
  // room channel's sample of the same instant lies in the same row.
  const int64_t row = rate_ == 1 ? point : point / rate_;
  const int64_t k = point - row * rate_;
  const int32_t word = words_[static_cast<size_t>(k)];
  // A word the rows do not hold reads as ValueAtBufferPoint has it.
  if (word < 0) return ValueAtBufferPoint(source_, point, channel_);
  const uint16_t* rowData = data + row * source_.display.DispRowWords;
  const uint16_t code = rowData[word];
  if (room_ < 0) {
    if (keys_[code] != kNoRoomKey) {
      values_[code] = ValueAtBufferPoint(source_, point, channel_);
      keys_[code] = kNoRoomKey;
    }
    return values_[code];
  }
  const int64_t roomK = roomRate_ == rate_ ? k : FloorDiv(point * roomRate_, rate_) - row * roomRate_;
  const int32_t roomWord = roomWords_[static_cast<size_t>(roomK)];
  // Without a room code the cold junction keeps the previous point's
  // temperature, which is no function of this point's codes.
  if (roomWord < 0) return ValueAtBufferPoint(source_, point, channel_);
  const uint16_t roomCode = rowData[roomWord];
  const uint32_t slot = (code + roomCode * kRoomStride) & (kCodes - 1);
  const uint32_t key = 1u + roomCode;
  if (keys_[slot] != key) {
    values_[slot] = ConvertPair(code, roomCode);
    keys_[slot] = key;
  }
  return values_[slot];
}

double CodeValueMemo::ConvertPair(uint16_t code, uint16_t roomCode) {
  const LiveConfig& config = source_.config;
  const AnalogChannel& record = config.AnalogChannelTable[static_cast<size_t>(channel_)];
  const int32_t slot = roomCode % kRoomSlots;
  if (roomKeys_[slot] != 1u + roomCode) {
    // The cold junction as ValueAtBufferPoint sets it: the room channel's
    // value, held as a float.
    const auto degC = static_cast<float>(RawToEngineering(
        config, source_.torque, config.AnalogChannelTable[static_cast<size_t>(room_)], static_cast<float>(roomCode)));
    roomVolts_[slot] = ColdJunctionVolts(record.ChnIDDC, degC);
    roomKeys_[slot] = 1u + roomCode;
  }
  return CompensatedThermocoupleValue(config, record, static_cast<float>(code), roomVolts_[slot]);
}

}  // namespace quelvar
