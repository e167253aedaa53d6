#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/AppState.h"

namespace quelvar {

// Blocks the card lost: its ring overflowed while the program was behind
// (a slow disk, a modal loop, a stall of the window's thread, an intake the
// recorder held back), seen wherever they are lost as a gap in the blocks'
// sequence words. Counted for the run, said once an episode in the run log
// and the status bar, and marked on every record, or save of the ring,
// whose blocks a gap falls among (the pre-trigger blocks included).

// An episode of losses ends once this much acquisition time passed without one.
inline constexpr double kLostEpisodeQuietSeconds = 2.0;

// The blocks missing between a block numbered `last` and the next one
// numbered `seq` (the words wrap at 16 bits).
constexpr uint32_t BlocksLostBetween(uint16_t last, uint16_t seq) { return static_cast<uint16_t>(seq - last - 1); }

std::string LostBlocksStartLogText(uint64_t lost);
std::string LostBlocksStartStatusText(uint64_t lost);
std::string LostBlocksEndLogText(uint64_t lost, double seconds, uint64_t runLost);
std::string LostBlocksEndStatusText(uint64_t lost);
std::string RecordLostBlocksLogText(uint64_t lost);

// Where the losses are said.
struct LostBlockReport {
  std::function<void(const std::string&)> runLog;
  std::function<void(const std::string&)> statusText;
};

// `lost` blocks went missing just before the block in hand (whose place in
// the run, lost ones counted, is BlocksReceived): counted, kept for the
// ring block it goes to, and said when they open an episode.
void NoteLostBlocks(AcquisitionState& a, uint32_t lost, const LostBlockReport& report);
// Ends the episode once `blockSeconds` x the blocks since its latest loss
// reach kLostEpisodeQuietSeconds, or at once with `atStop`: its count is said.
void EndQuietLostEpisode(AcquisitionState& a, double blockSeconds, bool atStop, const LostBlockReport& report);

// The block in hand goes to ring block `ringBlock`: as its first data
// (continuation false), or after rows already there (a compressed block
// filling up). Its losses are kept for that block.
void MarkRingBlockLoss(AcquisitionState& a, int32_t ringBlock, bool continuation);
// Blocks lost among ring blocks `first` to `last` (wrapping at the ring's
// end): inside any of them, or between two of them. A loss just before
// `first` falls outside.
uint64_t LostAmongRingBlocks(const AcquisitionState& a, int32_t first, int32_t last);

// A completed record (PreBlocks before TriggerBlock up to LastBlock): when
// blocks were lost among its blocks, DataGapFlag is set for its header and
// the run log says how many.
void MarkRecordLoss(AppState& state, const std::function<void(const std::string&)>& runLog);

}  // namespace quelvar
