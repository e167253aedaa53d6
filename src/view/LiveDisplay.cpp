#include "view/LiveDisplay.h"

#include <algorithm>

#include "common/DisplayData.h"
#include "common/RingDisplay.h"

namespace quelvar {

std::optional<bool> LiveDisplayAfter(LiveDisplayEvent event, bool on) {
  switch (event) {
    case LiveDisplayEvent::Menu:
    case LiveDisplayEvent::ArmedRecorderStart:
      return !on;
    case LiveDisplayEvent::RecorderStart:
    case LiveDisplayEvent::OscilloscopeStart:
      return true;
    case LiveDisplayEvent::RecordShown:
      return false;
    case LiveDisplayEvent::ContinuousSaveClosed:
      if (on) return std::nullopt;
      return true;
  }
  return std::nullopt;
}

const char* LiveDisplayCaption(bool on) { return on ? "实时监控波形" : "实时波形隐藏"; }

LiveDisplayAim LiveDisplayAimOf(bool on, int32_t runState, int32_t bufferLayoutValid) {
  if (!on) return runState == kRunOscilloscope ? LiveDisplayAim::OscilloscopeKept : LiveDisplayAim::Nothing;
  if (runState == kRunRecording) return LiveDisplayAim::RecorderRing;
  if (runState == kRunOscilloscope) return LiveDisplayAim::OscilloscopeBlock;
  return bufferLayoutValid == 1 ? LiveDisplayAim::LastRun : LiveDisplayAim::Unchanged;
}

namespace {

// Points the descriptor at the first `blocks` blocks of the ring, never at
// more than it holds (the settings may have changed since it was allocated).
void PointAtRing(const LiveConfig& c, const AcquisitionState& a, int32_t blocks, DisplayDescriptor& d) {
  const int64_t blockWords = std::max<int64_t>(int64_t{c.NumSamp} * c.NumChn, 1);
  blocks = static_cast<int32_t>(std::min<int64_t>(blocks, static_cast<int64_t>(a.RingBuffer.size()) / blockWords));
  d.DispData = a.RingBuffer.data();
  d.DispBlocks = blocks;
  const DisplayExtent extent = DisplayExtentOf(blocks, c.NumSamp, c.MaxMultiFreq);
  d.DispRows = extent.rows;
  d.DispPoints = extent.points;
}

}  // namespace

LiveDisplayStep SwitchLiveDisplay(AppState& state, bool on) {
  const LiveConfig& c = state.config;
  const AcquisitionState& a = state.acq;
  DisplayDescriptor& d = state.display;
  state.wave.Options.Monitor = on;
  LiveDisplayStep step;
  step.aim = LiveDisplayAimOf(on, state.RunState, a.BufferLayoutValid);
  step.on = on;
  if (!on) {
    step.caption = LiveDisplayCaption(false);
    step.statusText = "无";
    step.titleSuffix = "--无显示";
    if (step.aim == LiveDisplayAim::Nothing) {
      d.DispValid = 0;
      step.drawIdleScreen = true;
    }
    return step;
  }

  step.caption = LiveDisplayCaption(true);
  step.statusText = "实时";
  step.uncheckSelectFault = true;
  d.SelectFault = 0;
  switch (step.aim) {
    case LiveDisplayAim::RecorderRing:
      PointAtRing(c, a, a.RingBlocks, d);
      // The live ring again, also after a record was shown (which made the
      // data stored ones): the views follow its end and read it as live.
      d.DataSourceMode = 1;
      d.DispCompressRatio = c.CompressRatio;
      d.DispCompressType = c.CompressType;
      step.rebuildLayout = true;
      step.labels = MarkLabelsAfter::Hidden;
      break;
    case LiveDisplayAim::OscilloscopeBlock:
      PointAtRing(c, a, 1, d);
      d.DispCompressed = 0;
      step.rebuildLayout = true;
      break;
    case LiveDisplayAim::LastRun:
      // The ring as the last preparation allocated it: one block after the
      // oscilloscope, MaxBlock after a recorder start.
      PointAtRing(c, a, a.RingBlocks, d);
      ShowRingFromItsOldestBlock(d, c, a, state.record);
      step.rebuildLayout = true;
      step.labels = MarkLabelsAfter::ShownWithTrace;
      step.repaintNow = true;
      break;
    default:
      break;
  }
  const bool oscilloscope = state.RunState == kRunOscilloscope;
  step.titleSuffix = oscilloscope ? "--双踪示波器" : "--实时波形";
  state.history.Comment = oscilloscope ? "双踪示波器波形" : "实时波形";
  return step;
}

}  // namespace quelvar
