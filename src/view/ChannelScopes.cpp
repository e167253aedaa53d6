/*
 * Checks whether waveform-view commands can run, finds where the channel scroll bar starts the
 * view, and moves the universal page between its stored slots and the page dialog's scratch
 * record. Each check returns a message when the command cannot run and nothing when it can. A slot
 * switch saves the page in use before it loads the other one. The scratch record goes out whole,
 * but it comes back clamped to the counts its entries can hold.
 */
#include "view/ChannelScopes.h"

#include <algorithm>

#include "view/WaveRows.h"

namespace quelvar {

namespace {

constexpr int32_t kOscilloscopeSource = 2;

}  // namespace

std::optional<std::string> UniversalPageRefusal(const DisplayDescriptor& display) {
  // The oscilloscope is tested first, so when there is also no data, its message is the one shown.
  if (display.DataSourceMode == kOscilloscopeSource) return "提示：双踪示波器下不能显示万能页！";
  if (display.DispValid == 0) return "提示：没有波形，无法显示万能页！";
  return std::nullopt;
}

std::optional<std::string> NoWaveformRefusal(const DisplayDescriptor& display) {
  if (display.DispValid == 0) return "提示：没有波形！";
  return std::nullopt;
}

std::optional<std::string> ScopeRefusal(ChannelScope scope, bool switchView) {
  if (switchView && (scope == ChannelScope::Overall || scope == ChannelScope::Page))
    return "提示：显示开关量时不能选此显示范围，请先选显示模拟量";
  return std::nullopt;
}

std::optional<std::string> SwitchViewRefusal(const LiveConfig& config) {
  if (config.SW_Num <= 0) return "提示：无开关量。";
  return std::nullopt;
}

ChannelScrollStart ScrolledChannelStart(const LiveConfig& config, const ViewOptions& options, int32_t position,
                                        int32_t maximum) {
  int64_t p = position;
  switch (options.Scope) {
    case ChannelScope::Line:
      if (!options.PhaseMultiple) {
        const int32_t line = LineOfChannel(config, position);
        // The line is clamped before it indexes the table, so a line outside 0..kMaxLines from
        // LineOfChannel still reads an entry of LineFirstChannel.
        p = config.LineFirstChannel[static_cast<size_t>(std::clamp(line, 0, kMaxLines))];
      }
      break;
    case ChannelScope::Four:
      // The arithmetic is done in 64 bits so that maximum - 3 cannot overflow. With maximum 20, a
      // position of 19 starts at 17, which keeps four channels in view.
      p = std::min<int64_t>(p, int64_t{maximum} - 3);
      break;
    case ChannelScope::Eight:
      p = std::min<int64_t>(p, int64_t{maximum} - 7);
      break;
    case ChannelScope::Sixteen:
      p = std::min<int64_t>(p, int64_t{maximum} - 15);
      break;
    case ChannelScope::All:
      p = 0;
      break;
    case ChannelScope::Channel:
    case ChannelScope::Overall:
    case ChannelScope::Page:
      break;
  }
  ChannelScrollStart start;
  // A maximum smaller than the scope's width gives a negative start, for example 1 - 3 = -2 in
  // four-channel scope; that start lands on 0 here.
  start.BegDispChannel = static_cast<int32_t>(std::max<int64_t>(p, 0));
  start.CurrentLine = options.PhaseMultiple ? start.BegDispChannel : LineOfChannel(config, start.BegDispChannel);
  return start;
}

void SwitchUniversalPageSlot(UniversalPages& pages, int32_t oldSlot, int32_t newSlot) {
  const auto slot = [](int32_t s) { return static_cast<size_t>(std::clamp(s, 0, kStoredUniversalPages - 1)); };
  const size_t from = slot(oldSlot), to = slot(newSlot);
  // The page is saved before the new one is loaded, so switching a slot to itself leaves the page
  // unchanged.
  pages.VPAnalogPages[from] = pages.VPAnalog;
  pages.VPBinPages[from] = pages.VPBin;
  pages.VPPages[from] = pages.VP;
  pages.VPAnalog = pages.VPAnalogPages[to];
  pages.VPBin = pages.VPBinPages[to];
  pages.VP = pages.VPPages[to];
}

void CopyUniversalPageToScratch(const UniversalPages& pages, UniversalPageRecord& scratch) {
  scratch.AnalogCount = pages.VPAnalog;
  scratch.SwitchCount = pages.VPBin;
  scratch.Channels = pages.VP;
}

void TakeUniversalPageFromScratch(const UniversalPageRecord& scratch, UniversalPages& pages) {
  const int32_t analog = std::clamp(scratch.AnalogCount, 0, kMaxDisplayPositions);
  // An analog count a leaves room for at most kMaxDisplayPositions - a switches, so the copy never
  // runs past VP. Entries of VP beyond the copied ones keep their old values.
  const int32_t switches = std::clamp(scratch.SwitchCount, 0, kMaxDisplayPositions - analog);
  pages.VPAnalog = analog;
  pages.VPBin = switches;
  std::copy_n(scratch.Channels.begin(), analog + switches, pages.VP.begin());
}

}  // namespace quelvar
