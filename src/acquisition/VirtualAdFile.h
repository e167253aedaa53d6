#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "common/AcquisitionState.h"
#include "common/LiveConfig.h"
#include "common/RecordFileHeader.h"
#include "records/ConfigRecord.h"

namespace quelvar {

// The header of a replayed file describes the layout in force: AD bits,
// words per row, lines, channels, switch inputs, rows per block and rate
// multiplier.
bool ReplayHeaderFits(const RecordFileHeader& h, const LiveConfig& live);

// The configuration in force when the replay of a file with the
// configuration `record` starts: the machine's `own`, with the file's
// configuration lent over it and laid out as a start lays it out.
LiveConfig ReplayStartConfig(const ConfigRecord& record, const LiveConfig& own);

// The replay start's verdict on `path` before any start (the AD dialog's
// choice of a replay file): a record file InspectRecordFile finds valid
// whose header fits the configuration it lends.
bool ReplayFileAcceptable(const std::string& path, const LiveConfig& own);

// Opens the record file the virtual AD card replays and starts reading its
// blocks ahead on a thread of its own (a few blocks, a few MiB at most). It
// must be a record file InspectRecordFile finds valid, of the layout in force
// (ReplayHeaderFits). On failure returns false with the status text to show,
// and nothing stays open.
bool OpenVirtualAdFile(const std::string& path, const LiveConfig& live, VirtualAdReplay& replay,
                       std::string& statusText);

// Whether a replay is open (not yet played out, failed or closed).
bool VirtualAdReplayOpen(const VirtualAdReplay& replay);

// Takes the next block's rows (NumSamp x NumChn words, no sequence word)
// from the reader without waiting on the disk. False, the replay staying
// open, when the reader has not read it yet (a slow disk); false, having
// closed the replay, after the header's last block or when its read failed,
// which the reader tells in order, after every block read before.
bool ReadVirtualAdBlock(VirtualAdReplay& replay, uint16_t* rows, size_t words);

// Passes over the next `blocks` blocks (the virtual card lost them), in
// order, without waiting: the reader drops them or never reads them. Past the
// header's last block the replay is at its end. False when no replay is open.
bool SkipVirtualAdBlocks(VirtualAdReplay& replay, uint32_t blocks, size_t words);

// Waits at most `bound` until the next `blocks` blocks are read (as many as
// the reader holds ahead at most), or the end or a failure comes before
// them, so that ReadVirtualAdBlock does not find the next block missing. For
// tests: the program never waits on the reader. False when the bound passed
// first.
bool WaitForVirtualAdBlock(const VirtualAdReplay& replay, std::chrono::milliseconds bound, uint32_t blocks = 1);

// Stops the reader; one held in a read (a hung share) is left behind, and
// ends by itself, closing the file, when its read returns.
void CloseVirtualAdFile(VirtualAdReplay& replay);

// Why a replay run stopped by itself, for the run log: its file was played to
// the end, or a block could not be read.
std::string ReplayEndText(const VirtualAdReplay& replay);

}  // namespace quelvar
