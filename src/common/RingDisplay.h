#pragma once

#include "common/AcquisitionState.h"
#include "common/DisplayData.h"
#include "common/LiveConfig.h"
#include "common/RecordState.h"

namespace quelvar {

// The display over the recorder ring as it stands: from its oldest block, with
// the record's time origin and the ring's compressed part. Shared by the block
// path, which keeps a live display current, and the live-display switch.
inline void ShowRingFromItsOldestBlock(DisplayDescriptor& d, const LiveConfig& c, const AcquisitionState& a,
                                       const RecordState& record) {
  d.DispValid = 1;
  d.DispFirstBlock = a.RingWriteBlock;
  d.DispTriggerBlock = record.ViewBlock;
  d.DispTriggerPoint = record.ViewPoint;
  d.DispTime = record.ViewTime;
  d.DispCompressRatio = c.CompressRatio;
  d.DispCompressType = c.CompressType;
  d.DispCompressed = a.RingCompressing;
  d.DispCompressStart = a.RingCompressStart;
  // The tail's whole blocks: from its start up to the block being filled.
  int64_t tail = 0;
  if (a.RingCompressing == 1 && a.RingBlocks > 0) {
    tail = (int64_t{a.RingWriteBlock} - a.RingCompressStart) % a.RingBlocks;
    if (tail < 0) tail += a.RingBlocks;
  }
  d.DispCompressBlocks = static_cast<int32_t>(tail);
}

}  // namespace quelvar
