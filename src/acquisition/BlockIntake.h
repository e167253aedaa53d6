#pragma once

#include <functional>
#include <string>

#include "common/AppState.h"

namespace quelvar {

// What block intake needs around it.
struct IntakeEnv {
  std::function<double()> now;           // local time, day count
  std::function<void()> processBlock;    // the per-block processing
  std::function<void()> stopRun;         // the recorder toggle, to stop at the block limit or a replay's end
  std::function<void()> requestRepaint;  // after the blocks of a call
  std::function<int()> rand32767;        // the virtual card's spikes
  // A monotonic clock in nanoseconds: the virtual card's blocks fall due by
  // it (a test drives its own). Without it the virtual card makes one block
  // per call.
  std::function<int64_t()> monotonicNs{};
};

// The virtual card of a recording run makes its blocks in real time, as a
// card does: one each `periodNs` from `nowNs` on (0: one per intake call,
// as snapshots are fetched), kept in a ring of NumBuf blocks until the
// intake takes them. Each intake call (a tick of the block timer) makes
// one block, and a late one also the blocks that fell due meanwhile (a
// late tick, a busy window, an intake held back); they fill the ring, the
// ticks take half of it at most each, and once it is full the oldest are
// dropped and show, like a real card's, as a gap in the sequence words,
// which per-block processing counts and says.
void StartVirtualCardPace(VirtualCardPace& pace, int64_t nowNs, int64_t periodNs);
// One intake call at `nowNs`: its block, and those due by then (a block
// falls due half a period early, so a tick a little early makes no extra
// one), into a ring of `numBuf` blocks (at least 1).
void AdvanceVirtualCardPace(VirtualCardPace& pace, int64_t nowNs, int32_t numBuf);

// Rows the card delivers a block (NumSamp, times ResampNum with on-line
// resampling). The start sized the block buffer by it, so it fits in 32 bits
// whenever a run is on; computed in 64 and saturated all the same.
int32_t DeliveredRows(const LiveConfig& c);

// Why a run that is not replaying stopped by itself: the block limit
// (EndBlock) was reached.
std::string BlockLimitStopText(int32_t endBlock);

// One call of the intake (a driver notification, a pacing tick or the
// watchdog poll): takes the block(s) into CurrentBlock, stamps their time,
// filters and resamples the real card's blocks and hands each to the
// per-block processing. In interrupt mode it drains a backlog of queued
// blocks, at most half the driver's buffers per call (the virtual card's
// ring likewise). Returns the number of blocks delivered.
int IntakeBlocks(AppState& state, const IntakeEnv& env);

// One tick of the two-trace oscilloscope: fetches one snapshot block (or the
// virtual card's next block), filters and resamples a real card's block,
// stamps its time and hands it to the per-block processing. False when the
// oscilloscope is not running, is paused or no block came.
bool IntakeOscilloscopeBlock(AppState& state, const IntakeEnv& env);

}  // namespace quelvar
