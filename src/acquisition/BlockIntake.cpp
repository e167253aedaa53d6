#include "acquisition/BlockIntake.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "acquisition/OnlineFilter.h"
#include "acquisition/VirtualAdFile.h"
#include "acquisition/VirtualCard.h"
#include "common/NumberFormat.h"

namespace quelvar {

namespace {

constexpr double kSecondsPerDay = 86400.0;

// The virtual card makes its blocks by the clock (StartVirtualCardPace).
bool Paced(const AppState& state, const IntakeEnv& env) {
  return state.config.SimulateAD && state.acq.VirtualPace.PeriodNs > 0 && env.monotonicNs;
}

// Takes one block into CurrentBlock; false when none was delivered.
bool TakeBlock(AppState& state, const IntakeEnv& env) {
  LiveConfig& c = state.config;
  AcquisitionState& a = state.acq;
  uint16_t* block = a.CurrentBlock();
  if (c.SimulateAD) {
    VirtualCardPace& pace = a.VirtualPace;
    const bool paced = Paced(state, env);
    if (paced && pace.Queued <= 0) return false;
    const size_t words = static_cast<size_t>(c.NumSamp) * static_cast<size_t>(c.NumChn);
    if (c.SimulateType == 1) {
      // Blocks the card dropped are passed over in the file as soon as they
      // are dropped, also while the next block is late, so a slow disk
      // never holds the file behind the card's clock.
      if (pace.Lost > pace.LostPassed) {
        if (!SkipVirtualAdBlocks(a.Replay, pace.Lost - pace.LostPassed, words)) return false;
        pace.LostPassed = pace.Lost;
      }
      // Not read yet: no block this tick; it stays in the card's ring while
      // the card's clock goes on.
      if (!ReadVirtualAdBlock(a.Replay, block + 1, words)) return false;
    }
    if (paced) pace.Queued -= 1;
    // Blocks the card dropped: the signal (or the replayed file) moves on
    // past them, and the sequence word skips them.
    const uint32_t lost = std::exchange(pace.Lost, 0);
    pace.LostPassed = 0;
    if (lost > 0 && c.SimulateType != 1) a.VirtualCard.SampleCounter += int64_t{lost} * c.NumSamp;
    const auto seq = static_cast<uint16_t>(block[0] + 1 + lost);
    if (paced && pace.Queued > 0) {
      a.BlockTime -= static_cast<double>(pace.Queued) * c.NumSamp / c.ChannelRate / kSecondsPerDay;
    }
    if (c.SimulateType != 1) {
      GenerateSimulatedBlock(block + 1, c.NumSamp, state.layout, c, a.VirtualCard, env.rand32767);
    }
    block[0] = seq;
    return true;  // a virtual block is neither filtered nor resampled
  }
  const AdDriver& d = state.driver.Entries;
  bool reseed = false;
  if (c.MaxBlock < 2) {
    int32_t count = 0;
    if (d.GetSnapshot == nullptr || d.GetSnapshot(block, static_cast<uint32_t>(DeliveredRows(c)), &count) != 1) {
      return false;
    }
    reseed = true;  // snapshots do not follow each other in time
  } else {
    if (d.ADResult == nullptr || d.ADResult(block) != 1) return false;
    const uint16_t queued = d.QueryBuf != nullptr ? d.QueryBuf() : 0;
    if (queued > 0) a.BlockTime -= static_cast<double>(queued) * c.NumSamp / c.ChannelRate / kSecondsPerDay;
  }
  if (c.OnlineFilter) ApplyOnlineFilter(block + 1, DeliveredRows(c), state.layout, c.FilterCoe, reseed, a.Filter);
  if (c.OnlineResamp) ApplyOnlineResample(block + 1, c.NumSamp, state.layout, c.ResampNum, c.ResampMode);
  return true;
}

// The replay ends after the file's last block (or when the file fails).
void EndReplayWhenDone(AppState& state, const IntakeEnv& env) {
  VirtualAdReplay& replay = state.acq.Replay;
  if (state.RunState == kRunIdle || !(state.config.SimulateAD && state.config.SimulateType == 1)) return;
  if (VirtualAdReplayOpen(replay) && replay.VirtualAdBlocksRead < replay.VirtualAdBlocks) return;
  CloseVirtualAdFile(replay);
  env.stopRun();
}

}  // namespace

std::string BlockLimitStopText(int32_t endBlock) {
  return "停止原因:已达处理块数上限" + std::to_string(endBlock) + "块";
}

int32_t DeliveredRows(const LiveConfig& c) {
  return SaturateToInt32(int64_t{c.NumSamp} * (c.OnlineResamp ? c.ResampNum : 1));
}

void StartVirtualCardPace(VirtualCardPace& pace, int64_t nowNs, int64_t periodNs) {
  pace = VirtualCardPace{};
  pace.StartNs = nowNs;
  pace.PeriodNs = std::max<int64_t>(periodNs, 0);
}

void AdvanceVirtualCardPace(VirtualCardPace& pace, int64_t nowNs, int32_t numBuf) {
  if (pace.PeriodNs <= 0) return;
  // A clock that went back makes nothing.
  const int64_t elapsed = std::max<int64_t>(nowNs - pace.StartNs, 0);
  const auto due = static_cast<uint64_t>((elapsed + pace.PeriodNs / 2) / pace.PeriodNs);
  // Each call makes its own block, as the tick paced it; a late one makes
  // also those that fell due meanwhile.
  const uint64_t made = std::max<uint64_t>(due, pace.Made + 1) - pace.Made;
  pace.Made += made;
  const int64_t ring = std::max(numBuf, 1);
  // Beyond the ring, only its newest blocks are kept.
  const uint64_t kept = std::min<uint64_t>(made, static_cast<uint64_t>(ring));
  const uint64_t dropped = made - kept;
  const int64_t queued = pace.Queued + static_cast<int64_t>(kept);
  const int64_t overflow = std::max<int64_t>(queued - ring, 0);
  pace.Queued = queued - overflow;
  const uint64_t lost = uint64_t{pace.Lost} + dropped + static_cast<uint64_t>(overflow);
  pace.Lost = static_cast<uint32_t>(std::min<uint64_t>(lost, UINT32_MAX));
}

int IntakeBlocks(AppState& state, const IntakeEnv& env) {
  if (state.RunState == kRunIdle) return 0;
  LiveConfig& c = state.config;
  AcquisitionState& a = state.acq;
  if (c.SimulateAD && c.MaxBlock == 1 && a.OscilPaused) return 0;
  const bool paced = Paced(state, env);
  if (paced) AdvanceVirtualCardPace(a.VirtualPace, env.monotonicNs(), c.NumBuf);
  const int32_t drainLimit = c.NumBuf / 2;
  int taken = 0;
  while (true) {
    a.BlockTime = env.now();
    if (!TakeBlock(state, env)) break;
    a.BlockTime -= static_cast<double>(c.NumSamp) / c.ChannelRate / kSecondsPerDay;
    ++taken;
    env.processBlock();
    a.BlockCounter += 1;
    const bool replaying = c.SimulateAD && c.SimulateType == 1;
    if (!replaying && c.EndBlock > 0 && a.BlockCounter >= c.EndBlock) {
      env.stopRun();
      break;
    }
    if ((c.SimulateAD && !paced) || c.MaxBlock < 2) break;
    if (c.SimulateAD) {
      // No notification follows each block made late: the ticks take what
      // waits, half the ring at most each.
      if (!(a.VirtualPace.Queued > 0 && taken < std::max(drainLimit, 1))) break;
      continue;
    }
    const uint16_t queued = state.driver.Entries.QueryBuf != nullptr ? state.driver.Entries.QueryBuf() : 0;
    if (!(queued > drainLimit && taken < drainLimit)) break;
  }
  if (taken > 0) {
    env.requestRepaint();
    a.NotifyWatchdog = 0;
  }
  EndReplayWhenDone(state, env);
  return taken;
}

bool IntakeOscilloscopeBlock(AppState& state, const IntakeEnv& env) {
  LiveConfig& c = state.config;
  AcquisitionState& a = state.acq;
  if (state.RunState != kRunOscilloscope || a.OscilPaused) return false;
  uint16_t* block = a.CurrentBlock();
  if (c.SimulateAD) {
    if (c.SimulateType == 1) {
      // Not read yet: no snapshot this tick, and the sequence word stays.
      const size_t words = static_cast<size_t>(c.NumSamp) * static_cast<size_t>(c.NumChn);
      if (!ReadVirtualAdBlock(a.Replay, block + 1, words)) return false;
    } else {
      GenerateSimulatedBlock(block + 1, c.NumSamp, state.layout, c, a.VirtualCard, env.rand32767);
    }
    block[0] = static_cast<uint16_t>(block[0] + 1);
  } else {
    const AdDriver& d = state.driver.Entries;
    int32_t count = 0;
    if (d.GetSnapshot == nullptr || d.GetSnapshot(block, static_cast<uint32_t>(DeliveredRows(c)), &count) != 1) {
      return false;
    }
    // Snapshots do not follow each other in time: the filter starts afresh.
    if (c.OnlineFilter) ApplyOnlineFilter(block + 1, DeliveredRows(c), state.layout, c.FilterCoe, true, a.Filter);
    if (c.OnlineResamp) ApplyOnlineResample(block + 1, c.NumSamp, state.layout, c.ResampNum, c.ResampMode);
  }
  a.BlockTime = env.now() - static_cast<double>(c.NumSamp) / c.ChannelRate / kSecondsPerDay;
  env.processBlock();
  return true;
}

}  // namespace quelvar
