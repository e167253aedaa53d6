/*
 * Turns lost card blocks into counts and messages: NoteLostBlocks adds each gap to the run total,
 * to Pending and to the open episode, and speaks only when it opens one; MarkRingBlockLoss then
 * moves Pending onto the ring block the block in hand fills. LostAmongRingBlocks sums those
 * per-block counts over a ring range, which MarkRecordLoss uses to flag a record.
 * EndQuietLostEpisode closes an episode after a quiet stretch or at a stop. For each block,
 * NoteLostBlocks must run before MarkRingBlockLoss, which empties Pending.
 */
#include "acquisition/LostBlocks.h"

#include <algorithm>

#include "common/NumberFormat.h"

namespace quelvar {

std::string LostBlocksStartLogText(uint64_t lost) {
  return "  警告:AD采集数据有丢失!(丢失" + std::to_string(lost) + "块：程序未及时取数，采集板缓冲区溢出)";
}

std::string LostBlocksStartStatusText(uint64_t lost) {
  return "警告：AD采集数据有丢失(丢失" + std::to_string(lost) + "块)，所涉记录标为数据不连续";
}

std::string LostBlocksEndLogText(uint64_t lost, double seconds, uint64_t runLost) {
  return "  AD采集数据丢失已停止：本次共丢失" + std::to_string(lost) + "块(约" + FormatFixed(seconds, 15, 1) +
         "秒的数据)，本次运行累计丢失" + std::to_string(runLost) + "块";
}

std::string LostBlocksEndStatusText(uint64_t lost) {
  return "提示：AD采集数据丢失已停止，本次共丢失" + std::to_string(lost) + "块";
}

std::string RecordLostBlocksLogText(uint64_t lost) {
  return "  注：本记录的数据中丢失" + std::to_string(lost) + "块(记录已标为数据不连续)";
}

void NoteLostBlocks(AcquisitionState& a, uint32_t lost, const LostBlockReport& report) {
  if (lost == 0) return;
  LostBlockState& l = a.Lost;
  l.RunLost += lost;
  l.Pending += lost;
  // An episode opens only when no loss is still counted in it, so later gaps in the same episode
  // add silently.
  const bool opens = l.EpisodeLost == 0;
  l.EpisodeLost += lost;
  l.EpisodeLastLoss = a.BlocksReceived;
  if (!opens) return;
  if (report.runLog) report.runLog(LostBlocksStartLogText(lost));
  if (report.statusText) report.statusText(LostBlocksStartStatusText(lost));
}

void EndQuietLostEpisode(AcquisitionState& a, double blockSeconds, bool atStop, const LostBlockReport& report) {
  LostBlockState& l = a.Lost;
  if (l.EpisodeLost == 0) return;
  const double quiet = static_cast<double>(a.BlocksReceived - l.EpisodeLastLoss) * blockSeconds;
  // For example, with 0.1 s blocks, 20 blocks after the latest loss give 2.0 s and end the
  // episode. A NaN quiet time keeps it open.
  if (!atStop && !(quiet >= kLostEpisodeQuietSeconds)) return;
  const uint64_t lost = l.EpisodeLost;
  l.EpisodeLost = 0;
  if (report.runLog) report.runLog(LostBlocksEndLogText(lost, static_cast<double>(lost) * blockSeconds, l.RunLost));
  // At a stop the stop's own text takes the status bar.
  if (!atStop && report.statusText) report.statusText(LostBlocksEndStatusText(lost));
}

void MarkRingBlockLoss(AcquisitionState& a, int32_t ringBlock, bool continuation) {
  LostBlockState& l = a.Lost;
  // Pending is emptied even for an out-of-range block, so those losses are not carried onto a
  // later block.
  const uint32_t pending = l.Pending;
  l.Pending = 0;
  if (ringBlock < 0 || static_cast<size_t>(ringBlock) >= l.RingBefore.size() ||
      static_cast<size_t>(ringBlock) >= l.RingInside.size()) {
    return;
  }
  const auto i = static_cast<size_t>(ringBlock);
  if (continuation) {
    l.RingInside[i] += pending;
  } else {
    // A block's first data overwrites the counts left by the ring's previous pass.
    l.RingBefore[i] = pending;
    l.RingInside[i] = 0;
  }
}

uint64_t LostAmongRingBlocks(const AcquisitionState& a, int32_t first, int32_t last) {
  const LostBlockState& l = a.Lost;
  const auto blocks = static_cast<int32_t>(std::min(l.RingBefore.size(), l.RingInside.size()));
  if (blocks <= 0 || first < 0 || first >= blocks || last < 0 || last >= blocks) return 0;
  // Only the first block's inside losses count; its RingBefore is a loss just before the range.
  uint64_t lost = l.RingInside[static_cast<size_t>(first)];
  for (int32_t b = first; b != last;) {
    // With 8 blocks, first 6 and last 1, the loop visits 7, 0 and 1.
    b = b + 1 == blocks ? 0 : b + 1;
    lost += uint64_t{l.RingBefore[static_cast<size_t>(b)]} + l.RingInside[static_cast<size_t>(b)];
  }
  return lost;
}

void MarkRecordLoss(AppState& state, const std::function<void(const std::string&)>& runLog) {
  AcquisitionState& a = state.acq;
  const RecordState& r = state.record;
  if (a.RingBlocks <= 0) return;
  // With TriggerBlock 2, PreBlocks 5 and 8 ring blocks, -3 % 8 gives -3, corrected to 5.
  int32_t first = (r.TriggerBlock - r.PreBlocks) % a.RingBlocks;
  if (first < 0) first += a.RingBlocks;
  const uint64_t lost = LostAmongRingBlocks(a, first, r.LastBlock);
  if (lost == 0) return;
  a.DataGapFlag = 1;
  if (runLog) runLog(RecordLostBlocksLogText(lost));
}

}  // namespace quelvar
