/*
 * Rebuilds the display tables derived from the live configuration: the rate layout, samples per
 * cycle, line starts, analog display order and page tables. It also fits the view's horizontal
 * window and lists scale labels. Configuration counts are clamped to their table bounds before
 * use, and page numbers and TotalPages are repaired in place. The page tables hold total + 2 page
 * slots: the predefined pages, then the universal page at total and the trigger page at total + 1.
 * The entry tables are three blocks of analog + switches. FillUniversalPage also runs alone, and
 * then only on tables of that exact shape.
 */
#include "view/DisplayLayout.h"

#include <algorithm>
#include <limits>

#include "acquisition/ChannelLayout.h"
#include "common/ConfigBounds.h"
#include "common/NumberFormat.h"

namespace quelvar {

namespace {

int32_t AnalogCount(const LiveConfig& live) { return std::clamp(live.Analog_Num, 0, kMaxAnalogChannels); }
int32_t SwitchCount(const LiveConfig& live) { return std::clamp(live.SW_Num, 0, kMaxSwitchInputs); }
int32_t LineCount(const LiveConfig& live) { return std::clamp(live.Total_Line, 0, kMaxLines); }

// Predefined pages: counts from the (repaired) page numbers, first indexes,
// then each page's analog channels in channel order followed by its switch
// inputs.
void FillPredefinedPages(LiveConfig& live, int32_t analog, int32_t switches, PageTables& pages) {
  const int32_t total = live.TotalPages;
  for (int32_t c = 0; c < analog; ++c) {
    int32_t& page = live.AnalogChannelTable[c].ChnPageNo;
    // RebuildPageTables has already made total at least 1, so the range is never empty. With total
    // 3, page 7 becomes 2, and the repaired number stays in the configuration.
    page = std::clamp(page, 0, total - 1);
    ++pages.PageChannels[page];
  }
  for (int32_t s = 0; s < switches; ++s) {
    int32_t& page = live.SwitchChannelTable[s].SWPageNo;
    page = std::clamp(page, 0, total - 1);
    ++pages.PageSwitches[page];
    // A switch input counts both among its page's switches and among its page's channels.
    ++pages.PageChannels[page];
  }
  pages.PageFirst[0] = 0;
  // Prefix sums of the counts: page counts 2, 0, 3 give first indexes 0, 2, 2.
  for (int32_t i = 1; i < total; ++i) pages.PageFirst[i] = pages.PageFirst[i - 1] + pages.PageChannels[i - 1];

  // All analog channels go before all switch inputs, so each page's cursor
  // reaches its switch part exactly when the analog channels are placed.
  std::vector<int32_t> next(pages.PageFirst.begin(), pages.PageFirst.begin() + total);
  // Analog channel 0 and 2 and switch 1 on page 0, with 3 analog channels, give that page the
  // entries 0, 2, 4.
  for (int32_t c = 0; c < analog; ++c) pages.Entries[next[live.AnalogChannelTable[c].ChnPageNo]++] = c;
  for (int32_t s = 0; s < switches; ++s) pages.Entries[next[live.SwitchChannelTable[s].SWPageNo]++] = analog + s;
}

}  // namespace

float ComputeMaxChannelRate(int32_t maxMultiFreq, float channelRate) {
  return static_cast<float>(maxMultiFreq) * channelRate;
}

int32_t ComputeSamplesPerCycle(float channelRate, float acFrq) { return SamplesPerCycleOf(channelRate, acFrq); }

void RebuildRateLayout(LiveConfig& live, SampleLayout& layout) {
  // ComputeRateLayout must run first, because MaxMultiFreq is read from the layout it fills.
  ComputeRateLayout(live, layout);
  layout.MaxChannelRate = ComputeMaxChannelRate(layout.MaxMultiFreq, live.ChannelRate);
  live.SamplesPerCycle = ComputeSamplesPerCycle(live.ChannelRate, live.ACFrq);
}

int32_t RebuildLineTables(LiveConfig& live) {
  const int32_t lines = LineCount(live);
  const int32_t analog = AnalogCount(live);
  live.LineFirstChannel[0] = 0;
  for (int32_t k = 0; k < lines; ++k)
    live.LineFirstChannel[k + 1] =
        SaturateToInt32(static_cast<int64_t>(live.LineFirstChannel[k]) + live.LineTable[k].APhaseNum);

  int32_t position = 0;
  for (int32_t k = 0; k < lines; ++k)
    for (int32_t j = 0; j < analog; ++j)
      if (live.AnalogChannelTable[j].ChnGroupNo == k) live.AnalogDisplayOrder[position++] = j;
  return position;
}

void RebuildPageTables(LiveConfig& live, const UniversalPages& universal, PageTables& pages) {
  const int32_t analog = AnalogCount(live);
  const int32_t switches = SwitchCount(live);
  // Written back, so every later reader of TotalPages sees a count of 1..kMaxPredefinedPages.
  live.TotalPages = std::clamp(live.TotalPages, 1, kMaxPredefinedPages);
  const int32_t total = live.TotalPages;
  const auto pageSlots = static_cast<size_t>(total) + 2;
  const auto entrySlots = static_cast<size_t>(analog + switches) * 3;
  pages.PageChannels.assign(pageSlots, 0);
  pages.PageSwitches.assign(pageSlots, 0);
  pages.PageFirst.assign(pageSlots, 0);
  pages.Entries.assign(entrySlots, 0);
  pages.EntryOffset.assign(entrySlots, 0.0f);

  FillPredefinedPages(live, analog, switches, pages);
  FillUniversalPage(universal, live, pages);

  // The trigger page: a placeholder of analog channel 0 until a record's
  // trigger fills it; empty when there is no analog channel.
  const int32_t trigger = total + 1;
  // The trigger page starts the third block of entries, after the predefined and universal blocks.
  pages.PageFirst[trigger] = 2 * (analog + switches);
  if (analog > 0) {
    pages.PageChannels[trigger] = 1;
    pages.Entries[pages.PageFirst[trigger]] = 0;
  }
}

void NormalizeDisplayOrder(std::span<int16_t> order, int32_t count) {
  // Entries are 16-bit: at most 32768 distinct positions.
  const int64_t limit = std::min<int64_t>(static_cast<int64_t>(order.size()), 32768);
  count = static_cast<int32_t>(std::clamp<int64_t>(count, 0, limit));
  if (count == 0) return;
  // Values are clamped first, so every value can index `taken`.
  for (int32_t i = 0; i < count; ++i) order[i] = static_cast<int16_t>(std::clamp<int32_t>(order[i], 0, count - 1));
  std::vector<bool> taken(static_cast<size_t>(count), false);
  // The first entry keeps its value. A later duplicate steps down to the next free value and wraps
  // from 0 to count-1. For count 3, the order 1, 1, 1 becomes 1, 0, 2. The loop always ends,
  // because at step i only i values are taken.
  taken[order[0]] = true;
  for (int32_t i = 1; i < count; ++i) {
    int32_t value = order[i];
    while (taken[value]) value = value == 0 ? count - 1 : value - 1;
    order[i] = static_cast<int16_t>(value);
    taken[value] = true;
  }
}

void FitPointsPerScreen(WaveViewState& view, int32_t dispPoints, bool arbitraryWidth) {
  constexpr int32_t kMinPointsPerScreen = 10;
  // The width follows the zoom: 1000 points at zoom 4 give 250 points on screen. A zoom below 1 is
  // taken as 1.
  if (!arbitraryWidth) view.DisplayWidth = dispPoints / std::max(view.XZoom, 1);
  // The minimum of 10 applies last. With 6 points the width is 10 and XPosition becomes -4.
  view.DisplayWidth = std::max(std::min(view.DisplayWidth, dispPoints), kMinPointsPerScreen);
  // The window is placed so that it ends at the data's last point.
  view.XPosition = SaturateToInt32(static_cast<int64_t>(dispPoints) - view.DisplayWidth);
  view.DrawnPoints = dispPoints;
}

void FollowTheDataEnd(WaveViewState& view, const DisplayDescriptor& display) {
  const int64_t points = display.DispPoints;
  const int64_t end = int64_t{view.XPosition} + view.DisplayWidth;
  // In source mode 1, a window that ended exactly at the previously drawn end follows a changed
  // point count. For example, with width 200, 1000 drawn points and XPosition 800, a new count of
  // 1200 moves XPosition to 1000. In every other case the window is only pulled back when it would
  // pass the end.
  if (display.DataSourceMode == 1 && view.DrawnPoints > 0 && view.DrawnPoints != points && end == view.DrawnPoints) {
    view.XPosition = SaturateToInt32(points - view.DisplayWidth);
  } else if (end > points) {
    view.XPosition = SaturateToInt32(points - view.DisplayWidth);
  }
  view.DrawnPoints = display.DispPoints;
}

void FillUniversalPage(const UniversalPages& universal, const LiveConfig& live, PageTables& pages) {
  const int32_t analog = AnalogCount(live);
  const int32_t switches = SwitchCount(live);
  const int32_t first = analog + switches;
  // Tables of another configuration (or none yet) are left to the next
  // rebuild, which fills the page from the same record.
  if (pages.PageChannels.size() < 2 || pages.PageSwitches.size() != pages.PageChannels.size() ||
      pages.PageFirst.size() != pages.PageChannels.size() || pages.Entries.size() != static_cast<size_t>(first) * 3 ||
      pages.EntryOffset.size() != pages.Entries.size()) {
    return;
  }
  // The universal page is the slot after the predefined pages.
  const size_t page = pages.PageChannels.size() - 2;
  const UniversalPageRecord valid =
      ValidUniversalPage(universal.VPAnalog, universal.VPBin, universal.VP, analog, switches);
  const int32_t count = valid.AnalogCount + valid.SwitchCount;  // at most analog + switches: the page's room
  pages.PageFirst[page] = first;
  pages.PageChannels[page] = count;
  pages.PageSwitches[page] = valid.SwitchCount;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t channel = valid.Channels[static_cast<size_t>(i)];
    // Switch inputs get the key analog + index, the same key the predefined pages use.
    pages.Entries[static_cast<size_t>(first + i)] = i < valid.AnalogCount ? channel : analog + channel;
    pages.EntryOffset[static_cast<size_t>(first + i)] = 0.0f;
  }
}

int32_t ChannelScrollMaximum(const LiveConfig& live, const ChannelScrollMenus& menus) {
  // The switch view is tested first, then the menus in turn. Page scope reaches TotalPages + 1, so
  // the universal and trigger pages can be scrolled to.
  if (menus.viewSwitch) return SaturateToInt32(static_cast<int64_t>(live.SW_Num) - 1);
  if (menus.scopePage) return SaturateToInt32(static_cast<int64_t>(live.TotalPages) + 1);
  if (menus.phaseSingle) return SaturateToInt32(static_cast<int64_t>(live.Analog_Num) - 1);
  return SaturateToInt32(static_cast<int64_t>(live.Total_Line) - 1);
}

std::vector<std::string> ScaleLabelTexts(const LiveConfig& live, int32_t presentationMode) {
  static const char* const kPhaseSuffix[] = {" A", " B", " C"};
  constexpr const char* kFurtherPhaseSuffix = " O";
  std::vector<std::string> texts;
  const int32_t lines = LineCount(live);
  for (int32_t k = 0; k < lines; ++k) {
    const std::string& name = live.LineTable[k].AName;
    // A nonzero mode gives one label per line instead of one per phase.
    if (presentationMode != 0) {
      texts.push_back(name);
      continue;
    }
    const int32_t phases = std::clamp(live.LineTable[k].APhaseNum, 0, kMaxAnalogChannels);
    // Phases after the third share the suffix " O": four phases of line L give "L A", "L B", "L C"
    // and "L O".
    for (int32_t i = 0; i < phases; ++i) texts.push_back(name + (i < 3 ? kPhaseSuffix[i] : kFurtherPhaseSuffix));
  }
  // Channel and switch names follow in every mode.
  for (int32_t c = 0; c < AnalogCount(live); ++c) texts.push_back(live.AnalogChannelTable[c].ChnName);
  for (int32_t s = 0; s < SwitchCount(live); ++s) texts.push_back(live.SwitchChannelTable[s].SWName);
  return texts;
}

int32_t WidestLabel(const std::vector<std::string>& texts,
                    const std::function<int32_t(const std::string&)>& textWidth) {
  int32_t widest = 0;
  // An empty list gives 0.
  for (const std::string& text : texts) widest = std::max(widest, textWidth(text));
  return widest;
}

}  // namespace quelvar
