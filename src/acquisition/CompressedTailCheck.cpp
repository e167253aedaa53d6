/*
 * Decides whether to warn that fault records will lack their compressed tail, which happens when
 * the compression ratio does not divide the samples per block and so leaves no whole groups. One
 * check reads the running state and warns only when some record wants a tail; the other works from
 * the dialog's three fields.
 */
#include "acquisition/CompressedTailCheck.h"

#include <algorithm>

namespace quelvar {

namespace {

// The ratio is tested first, so a zero ratio never reaches the modulo. Ratio 3 with 100 samples
// fails because 100 % 3 is 1.
bool RatioDivides(int32_t ratio, int32_t numSamp) { return ratio >= 1 && numSamp % ratio == 0; }

// Switch inputs count only while switch triggering is active, and algorithms only while analog or
// threshold triggering is; each table's count is clamped to its size.
bool SomeRecordAsksForATail(const AppState& state) {
  const LiveConfig& c = state.config;
  const AcquisitionState& a = state.acq;
  if (c.CompressFaultBlockNum > 0) return true;
  if (a.SwitchTriggerActive) {
    const int switches = std::clamp<int32_t>(c.SW_Num, 0, static_cast<int32_t>(c.SwitchChannelTable.size()));
    for (int s = 0; s < switches; ++s) {
      const SwitchChannel& input = c.SwitchChannelTable[static_cast<size_t>(s)];
      if (input.SWStartID != 0 && input.SWCompressRecordTime > 0) return true;
    }
  }
  if (a.AnalogTriggerActive || a.ThresholdTriggerActive) {
    const int algorithms = std::clamp<int32_t>(c.Algorithm_Num, 0, static_cast<int32_t>(c.AlgorithmTable.size()));
    for (int i = 0; i < algorithms; ++i) {
      const AlgorithmConfig& algorithm = c.AlgorithmTable[static_cast<size_t>(i)];
      if (algorithm.Type != 0 && algorithm.CompressRecordTime > 0) return true;
    }
  }
  return false;
}

}  // namespace

std::optional<std::string> CompressedTailWarning(const AppState& state) {
  const LiveConfig& c = state.config;
  if (RatioDivides(c.CompressRatio, c.NumSamp) || !SomeRecordAsksForATail(state)) return std::nullopt;
  return "警告：压缩比例" + std::to_string(c.CompressRatio) + "不能整除每块采样数" + std::to_string(c.NumSamp) +
         "，故障记录没有压缩部分";
}

std::optional<std::string> CompressRatioFieldWarning(int32_t compressRatio, int32_t numSamp,
                                                     int32_t compressFaultBlocks) {
  if (compressFaultBlocks <= 0 || RatioDivides(compressRatio, numSamp)) return std::nullopt;
  return "\"压缩记录的压缩比例\"" + std::to_string(compressRatio) + "不能整除\"每块每通道采样数\"" +
         std::to_string(numSamp) + "：\n故障记录将没有压缩部分(\"压缩记录块数\"不起作用)。\n" +
         "请把压缩比例设为每块采样数的约数。";
}

}  // namespace quelvar
