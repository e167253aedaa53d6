#pragma once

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

// Opens the record file the virtual AD card replays and positions it at its
// first block. It must be a record file InspectRecordFile finds valid, of
// the layout in force (ReplayHeaderFits). On failure returns false with the
// status text to show, and nothing stays open.
bool OpenVirtualAdFile(const std::string& path, const LiveConfig& live, VirtualAdReplay& replay,
                       std::string& statusText);

// Reads the next block's rows (NumSamp x NumChn words, no sequence word);
// false after the header's last block, at the end of the file or on a read
// error, each of which also closes it.
bool ReadVirtualAdBlock(VirtualAdReplay& replay, uint16_t* rows, size_t words);

// Passes over the next `blocks` blocks (the virtual card lost them); past
// the header's last block the replay is at its end. False, having closed
// the file, when it cannot be positioned.
bool SkipVirtualAdBlocks(VirtualAdReplay& replay, uint32_t blocks, size_t words);

void CloseVirtualAdFile(VirtualAdReplay& replay);

// Why a replay run stopped by itself, for the run log: its file was played to
// the end, or a block could not be read.
std::string ReplayEndText(const VirtualAdReplay& replay);

}  // namespace quelvar
