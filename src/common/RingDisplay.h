#pragma once

#include <algorithm>
#include <cstdint>

#include "common/AcquisitionState.h"
#include "common/DisplayData.h"
#include "common/LiveConfig.h"
#include "common/RecordState.h"

namespace quelvar {

// The display over the recorder ring as it stands: from its oldest block, with
// the record's time origin and the ring's compressed part. Shared by the block
// path, which keeps a live display current, and the live-display switch.
//
// While a record's tail is compressed, the block being written is the tail's
// newest, not the ring's oldest: its first CompressCarry rows are the newest
// compressed rows and the rest are the oldest samples, about to be replaced.
// So while it holds any, the display starts at the block after it and ends
// with its filled rows: DispPoints is short by the unfilled rows, and the
// tail (its whole blocks, then those rows) is the display's last points.
// DispRows stays the matrix's rows; readers wrap round the ring by those.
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
  const DisplayExtent ring = DisplayExtentOf(d.DispBlocks, c.NumSamp, c.MaxMultiFreq);
  if (d.DispBlocks > 0) d.DispPoints = ring.points;
  // The tail's whole blocks: from its start up to the block being filled.
  int64_t tail = 0;
  if (a.RingCompressing == 1 && a.RingBlocks > 0) {
    tail = (int64_t{a.RingWriteBlock} - a.RingCompressStart) % a.RingBlocks;
    if (tail < 0) tail += a.RingBlocks;
  }
  const int64_t filled = std::clamp<int64_t>(record.CompressCarry, 0, std::max(c.NumSamp, 0));
  if (a.RingCompressing == 1 && filled > 0 && a.RingBlocks > 1 && d.DispBlocks == a.RingBlocks && ring.fits) {
    d.DispFirstBlock = a.RingWriteBlock + 1 >= a.RingBlocks ? 0 : a.RingWriteBlock + 1;
    const int64_t unfilled = (int64_t{c.NumSamp} - filled) * std::max(c.MaxMultiFreq, 1);
    d.DispPoints = static_cast<int32_t>(std::max<int64_t>(ring.points - unfilled, 0));
  }
  d.DispCompressBlocks = static_cast<int32_t>(tail);
}

}  // namespace quelvar
