#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "common/LiveConfig.h"
#include "common/RefusedSettings.h"
#include "common/SampleLayout.h"
#include "common/TorqueTables.h"

namespace quelvar {

enum class TorqueZeroOutcome {
  NoAcquisitionData,  // stored data or none on display, or no whole block in hand
  NoTorqueChannel,
  // A torque channel's B was refused at load: the mean would be worked out
  // from its stand-in, and the A from it stored as the user's.
  StandInCoefficient,
  Zeroed,
};

struct TorqueZeroResult {
  TorqueZeroOutcome outcome = TorqueZeroOutcome::NoAcquisitionData;
  // For StandInCoefficient: the first torque channel whose B is refused.
  int32_t channel = -1;
};

// Zeroes the torque channels (types 10, 11, 12) on the latest block: each
// one's ChnCoeA becomes minus the mean of its engineering values (taken with
// ChnCoeA 0) over every sample of the block, base and extra sub-samples, so
// the same block then averages 0. `block` is the sequence word followed by
// NumSamp rows of layout.NumChn words. Changes nothing unless the view shows
// acquired data (`dataSourceMode` not 0) and the block is whole, nor while a
// torque channel's B is refused (`refused`: the refusals in force); its own
// A may be refused, being replaced.
TorqueZeroResult ZeroTorqueChannels(LiveConfig& config, const TorqueTables& torque, const SampleLayout& layout,
                                    const RefusedSettings& refused, int32_t dataSourceMode,
                                    std::span<const uint16_t> block);

// The status text of a result.
std::string TorqueZeroMessage(const TorqueZeroResult& result);

}  // namespace quelvar
