/*
 * Zeroes the torque channels on the latest acquired block. ZeroTorqueChannels first checks that
 * the view shows acquired data and that the block is whole. It then checks every torque channel's
 * B, and any refusal stops it before anything is stored. Only after that does it set each torque
 * channel's ChnCoeA to minus its mean engineering value over the block. TorqueZeroMessage turns
 * the outcome into the status text.
 */
#include "view/TorqueZero.h"

#include <algorithm>

#include "common/FiniteFields.h"
#include "units/EngineeringUnits.h"

namespace quelvar {

namespace {

// A block's rows as seen past its leading sequence word; only WholeBlock fills one.
struct BlockRows {
  const uint16_t* first = nullptr;  // row 0, after the sequence word
  int32_t rows = 0;
  int32_t words = 0;  // per row
};

bool WholeBlock(std::span<const uint16_t> block, int32_t rows, int32_t words, BlockRows& out) {
  if (rows < 1 || words < 1) return false;
  // One sequence word plus rows x words, counted in 64 bits so large counts cannot wrap; 128 rows
  // of 8 words need 1025 words.
  const uint64_t needed = 1 + static_cast<uint64_t>(rows) * static_cast<uint64_t>(words);
  if (block.size() < needed) return false;
  out = {block.data() + 1, rows, words};
  return true;
}

// Mean engineering value of `channel` over the block, its coefficient A
// already 0. Only words inside the row are read; the mean is over the
// samples actually taken.
double MeanOverBlock(const LiveConfig& config, const TorqueTables& torque, const SampleLayout& layout,
                     const BlockRows& block, int32_t channel) {
  const AnalogChannel& record = config.AnalogChannelTable[channel];
  // Extra sub-sample slots count only when MultiFreq exceeds 1; clamping the last slot to the row
  // width keeps every read inside the row, and a reversed range reads nothing.
  const int32_t extraFirst = record.MultiFreq > 1 ? std::max(layout.ExtraSlotFirst[channel], 0) : 0;
  const int32_t extraLast = record.MultiFreq > 1 ? std::min(layout.ExtraSlotLast[channel], block.words) : 0;
  double sum = 0.0;
  int64_t samples = 0;
  for (int32_t r = 0; r < block.rows; ++r) {
    const uint16_t* row = block.first + static_cast<int64_t>(r) * block.words;
    if (channel < block.words) {
      sum += RawToEngineering(config, torque, record, row[channel]);
      ++samples;
    }
    for (int32_t w = extraFirst; w < extraLast; ++w) {
      sum += RawToEngineering(config, torque, record, row[w]);
      ++samples;
    }
  }
  // A block with no samples yields 0, so A ends up 0.
  return samples == 0 ? 0.0 : sum / static_cast<double>(samples);
}

}  // namespace

TorqueZeroResult ZeroTorqueChannels(LiveConfig& config, const TorqueTables& torque, const SampleLayout& layout,
                                    const RefusedSettings& refused, int32_t dataSourceMode,
                                    std::span<const uint16_t> block) {
  BlockRows rows;
  if (dataSourceMode == 0 || !WholeBlock(block, config.NumSamp, layout.NumChn, rows))
    return {TorqueZeroOutcome::NoAcquisitionData};
  const int32_t channels = std::clamp(config.Analog_Num, 0, kMaxAnalogChannels);
  bool any = false;
  // Every channel is checked before any A is set: a refusal stores nothing.
  for (int32_t c = 0; c < channels; ++c) {
    if (!IsTorqueChannelType(config.AnalogChannelTable[c].ChnIDDC)) continue;
    // Reports the first refused channel, before any A has changed.
    if (refused.CoefficientRefused(c, kRefusedCoeB)) return {TorqueZeroOutcome::StandInCoefficient, c};
    any = true;
  }
  if (!any) return {TorqueZeroOutcome::NoTorqueChannel};
  for (int32_t c = 0; c < channels; ++c) {
    AnalogChannel& record = config.AnalogChannelTable[c];
    if (!IsTorqueChannelType(record.ChnIDDC)) continue;
    // MeanOverBlock reads this same record, so clearing A first makes the mean exclude the old
    // offset.
    record.ChnCoeA = 0.0f;
    record.ChnCoeA = static_cast<float>(-MeanOverBlock(config, torque, layout, rows, c));
  }
  return {TorqueZeroOutcome::Zeroed};
}

std::string TorqueZeroMessage(const TorqueZeroResult& result) {
  switch (result.outcome) {
    case TorqueZeroOutcome::Zeroed:
      return "提示：扭矩置0成功!";
    case TorqueZeroOutcome::NoTorqueChannel:
      return "警告：无扭矩通道!";
    case TorqueZeroOutcome::StandInCoefficient:
      return "警告：" + ChannelFieldName(result.channel, kCoeBField) + "不是有效的数值，未读入，扭矩置0无法完成!";
    case TorqueZeroOutcome::NoAcquisitionData:
      break;
  }
  return "警告：无采集结果。扭矩置0无法完成!";
}

}  // namespace quelvar
