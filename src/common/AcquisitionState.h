#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/ScheduleRun.h"
#include "platform/ReadAheadFile.h"

namespace quelvar {

// The on-line filter's value of each analog channel, in thousandths of an AD
// code, kept from block to block; every start and stop asks for a reseed.
struct FilterState {
  std::array<int64_t, 100> Values{};
  bool Reseed = true;
};

// The virtual AD card's running signal position, kept for the life of the
// process so generated signals continue where the last run left them.
struct VirtualCardState {
  int64_t SampleCounter = 0;  // running row index, + numSamp per block, never reset
  int64_t SpikePos = 0;       // next random spike: channel x numSamp + row
};

// The record file the virtual AD card replays, read ahead of the intake on a
// thread of its own so that the window's thread never waits on its disk.
struct VirtualAdReplay {
  std::unique_ptr<platform::ReadAheadFile> Reader;  // while a replay runs
  int32_t VirtualAdBlocks = 0;
  int32_t VirtualAdBlocksRead = 0;  // taken or passed over
  // Called on the reader's thread before it reads a block (its index): a
  // test holds the reader there, as a slow or hung share would.
  std::function<void(uint64_t block)> ReadHookForTesting;
};

// Blocks the card lost (its ring overflowed while the program was behind),
// seen as gaps in the blocks' sequence words: counted for the run, said
// once an episode, and kept per ring block so that a record, or a save of
// the ring, whose blocks a gap falls among is marked.
struct LostBlockState {
  uint64_t RunLost = 0;          // blocks lost in this run
  uint32_t Pending = 0;          // lost just before the block in hand, not yet in the ring
  uint64_t EpisodeLost = 0;      // lost in the episode being said (0: none open)
  uint64_t EpisodeLastLoss = 0;  // BlocksReceived at the episode's latest loss
  // Per ring block, sized with the ring: blocks lost just before the data it
  // holds, and among the blocks it holds (a compressed block holds several).
  std::vector<uint32_t> RingBefore;
  std::vector<uint32_t> RingInside;
};

// The virtual card's clock, so that it makes its blocks in real time as a
// card does: the blocks due since its start, how many it made, and those
// made but not yet taken (its ring of NumBuf blocks).
struct VirtualCardPace {
  int64_t StartNs = 0;   // monotonic clock at the card's start
  int64_t PeriodNs = 0;  // one block; 0: one block per tick (snapshots)
  uint64_t Made = 0;     // blocks made since the start, lost ones included
  int64_t Queued = 0;    // made, not yet taken
  uint32_t Lost = 0;     // dropped from its ring before the next block taken
  // Of Lost, those a replayed file has already passed over (it passes over
  // them as soon as they are dropped, while the next block may still be late).
  uint32_t LostPassed = 0;
};

// The state of a run: its buffers, counters and flags.
struct AcquisitionState {
  double RunStartTime = 0.0;    // day count
  uint64_t BlocksReceived = 0;  // lost blocks included
  double BlockTime = 0.0;       // first sample of the block in hand, day count
  int32_t BlockCounter = 0;     // blocks processed since the start
  uint16_t LastSeqNo = 0xFFFF;
  int32_t DataGapFlag = 0;
  int32_t RunDataGap = 0;
  int32_t ValidHistorySamples = 0;
  int32_t ManualTriggerRequest = 0;
  int32_t RecordWriterBusy = 0;
  int32_t NotifyWatchdog = 0;
  int32_t BufferLayoutValid = 0;
  int32_t OscilPaused = 0;
  // Scheduled saving is in force for this run.
  int32_t ScheduledSaveActive = 0;
  ScheduleRunState Schedules;

  // Trigger enables of the run.
  int32_t AutoTriggerActive = 0;
  int32_t AnalogTriggerActive = 0;
  int32_t ThresholdTriggerActive = 0;
  int32_t SwitchTriggerActive = 0;
  int32_t NeedsCycleSampling = 0;
  int32_t SamplesPerTwelfthCycle = 0;
  int32_t HistoryPrefixRows = 0;
  float PidPeriodMs = 0.0f;

  // Buffers, sized by the start preparation and never per block.
  // BlockWithPrefix: a parking word, the prefix rows, then the block; the
  // current block (sequence word, then rows) starts at CurrentBlockOffset.
  std::vector<uint16_t> BlockWithPrefix;
  size_t CurrentBlockOffset = 0;
  std::vector<uint16_t> RingBuffer;
  std::vector<uint16_t> PackedBlockBuffer;
  std::vector<uint16_t> ViewerBlockBuffer;
  int32_t RingBlocks = 0;  // blocks the ring holds
  int32_t RingWriteBlock = 0;
  int32_t RingWraps = 0;
  int32_t RingCompressing = 0;  // 1 while a record's compressed part is stored
  int32_t RingCompressStart = 0;
  LostBlockState Lost;

  // The virtual AD card and its pacing.
  VirtualCardState VirtualCard;
  VirtualCardPace VirtualPace;
  VirtualAdReplay Replay;
  FilterState Filter;

  uint16_t* CurrentBlock() { return BlockWithPrefix.data() + CurrentBlockOffset; }
};

}  // namespace quelvar
