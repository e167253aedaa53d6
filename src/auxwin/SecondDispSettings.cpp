/*
 * Loads and stores the second waveform window's settings under the application's registry key.
 * ForEachStored names every 32-bit value once, so reading and writing walk the same list. The VP
 * block of display positions is stored as raw bytes sized by VPAnalog + VPBin, so it is read only
 * after those two counts. ClampSecondDispSettings runs after reading, before use: it brings the
 * values into the card's range and drops a VP block that no longer fits the clamped counts.
 */
#include "auxwin/SecondDispSettings.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/Canvas.h"
#include "platform/RegistryKey.h"
#include "view/XNavigation.h"

namespace quelvar {

namespace {

// For an application key name A the path is \SOFTWARE\A\SeconDisp.
std::string KeyPath(const std::string& appKeyName) { return "\\SOFTWARE\\" + appKeyName + "\\SeconDisp"; }

// The 32-bit values and their names, in the order they are read.
template <class Settings, class Visit>
void ForEachStored(Settings& s, Visit visit) {
  visit("IDTrace", s.IDTrace);
  visit("IDTraceTrans", s.IDTraceTrans);
  visit("IDPhase", s.IDPhase);
  visit("IdAutoView", s.IdAutoView);
  visit("SecondDispTopMost", s.SecondDispTopMost);
  visit("IDScope", s.IDScope);
  visit("BegDispChannel", s.BegDispChannel);
  visit("WhiteBG", s.WhiteBG);
  visit("DispScale", s.DispScale);
  visit("XAxialTime", s.XAxialTime);
  visit("AbsoluteTime", s.AbsoluteTime);
  visit("XZoom", s.XZoom);
  visit("DisplayWidth", s.DisplayWidth);
  visit("YZoom", s.YZoom);
  visit("IDDC", s.IDDC);
  visit("IDViewXScale", s.IDViewXScale);
  visit("IDViewScaleAlways", s.IDViewScaleAlways);
  visit("IDViewGridLine", s.IDViewGridLine);
  visit("IDViewGridPoint", s.IDViewGridPoint);
  visit("IDViewYGrid", s.IDViewYGrid);
  visit("VPAnalog", s.VPAnalog);
  visit("VPBin", s.VPBin);
}

constexpr std::array<int32_t, 5> kXPresets{1, 2, 4, 8, 16};
constexpr std::array<int32_t, 11> kYGains{1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000};

}  // namespace

SecondDispSettings ReadSecondDispSettings(platform::RegistryStore& store, const std::string& appKeyName) {
  SecondDispSettings s;
  const platform::RegistryKey key(store, KeyPath(appKeyName));
  // A value that is absent or cannot be read keeps the default the struct starts with.
  ForEachStored(s, [&](const char* name, int32_t& field) { field = key.ReadInteger(name).value_or(field); });
  // The sum is taken in 64 bits, so two large stored counts cannot overflow before the range test.
  const int64_t count = int64_t{s.VPAnalog} + s.VPBin;
  if (s.VPAnalog >= 0 && s.VPBin >= 0 && count > 0 && count <= kMaxDisplayPositions) {
    if (const auto bytes = key.ReadBinary("VP", static_cast<size_t>(count) * 4)) {
      std::memcpy(s.VP.data(), bytes->data(), bytes->size());
      // VPRead records that VP now holds the stored block, for the later check in the clamp.
      s.VPRead = true;
    }
  }
  return s;
}

bool StoredSecondDispAutoView(platform::RegistryStore& store, const std::string& appKeyName) {
  // With no stored value the default 1 applies, so auto view is on.
  return store.ReadInt32(KeyPath(appKeyName), "IdAutoView").value_or(SecondDispSettings{}.IdAutoView) != 0;
}

void WriteSecondDispSettings(platform::RegistryStore& store, const std::string& appKeyName,
                             const SecondDispSettings& s) {
  platform::RegistryKey key(store, KeyPath(appKeyName));
  ForEachStored(s, [&](const char* name, const int32_t& field) { key.WriteInteger(name, field); });
  // The block holds as many entries as the counts name, limited to the table. Zero counts write an
  // empty block, and the next read skips it because it needs a count above 0.
  const int64_t count = std::clamp<int64_t>(int64_t{s.VPAnalog} + s.VPBin, 0, kMaxDisplayPositions);
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * 4);
  if (!bytes.empty()) std::memcpy(bytes.data(), s.VP.data(), bytes.size());
  key.WriteBinary("VP", bytes);
}

void ClampSecondDispSettings(SecondDispSettings& s, int32_t analogNum, int32_t switchNum) {
  // Switch inputs are limited to the positions the analog channels leave free, so the two lists
  // together fit the table.
  analogNum = std::clamp(analogNum, 0, kMaxDisplayPositions);
  switchNum = std::clamp(switchNum, 0, kMaxDisplayPositions - analogNum);
  if (s.DispScale < 3) s.DispScale = 5;
  if (std::find(kXPresets.begin(), kXPresets.end(), s.XZoom) == kXPresets.end()) s.XZoom = kXZoomAnyCount;
  s.DisplayWidth = std::max(s.DisplayWidth, kMinXWindowPoints);
  if (std::find(kYGains.begin(), kYGains.end(), s.YZoom) == kYGains.end()) s.YZoom = 2000;
  // Raised after it is limited: a card without analog channels still
  // names one, which the page tables then leave out.
  const int64_t storedEntries = int64_t{s.VPAnalog} + s.VPBin;
  // Example: stored VPAnalog 20 and VPBin 3 on a card of 16 analog channels and 8 switch inputs
  // become 16 and 3. The 23 stored entries no longer match 19, so a VP block that was read is
  // dropped.
  s.VPAnalog = std::max(std::min(s.VPAnalog, analogNum), 1);
  s.VPBin = std::clamp(s.VPBin, 0, switchNum);
  // A page stored for other counts would name other channels and inputs
  // at the clamped positions.
  if (s.VPRead && storedEntries != int64_t{s.VPAnalog} + s.VPBin) {
    s.VP = SecondDispSettings{}.VP;
    s.VPRead = false;
  }
  const int32_t analogEntries = std::min(s.VPAnalog, kMaxDisplayPositions);
  // Each analog entry ends up in 0 .. analogNum - 1, or 0 when the card has no analog channels.
  for (int32_t i = 0; i < analogEntries; ++i) s.VP[i] = std::clamp(s.VP[i], 0, std::max(analogNum - 1, 0));
  // VPAnalog raised to 1 on a card without analog channels can push the switch entries one past
  // the table, so the end is limited to the table.
  const int32_t end = std::min(analogEntries + s.VPBin, kMaxDisplayPositions);
  for (int32_t i = analogEntries; i < end; ++i) s.VP[i] = std::clamp(s.VP[i], 0, std::max(switchNum - 1, 0));
}

ChannelScope StoredSecondDispScope(int32_t idScope) {
  // Stored 0 and 1 both open as single channel; 2 .. 6 are cast straight to ChannelScope.
  if (idScope == 0 || idScope == 1) return ChannelScope::Channel;
  if (idScope >= 2 && idScope <= 6) return static_cast<ChannelScope>(idScope);
  return ChannelScope::Page;
}

int SecondDispDefaultImageWidth(const platform::Canvas& canvas, int labelWidth, int32_t scaleCount) {
  const int perLabel = canvas.TextWidth(kSecondDispWidestTimeLabel) + canvas.TextWidth(kSecondDispTimeLabelGap);
  // Each label gets the widest label plus one gap character. With a 35-pixel label, a 5-pixel gap
  // and 5 divisions, the plot is 2 x 5 x 40 = 400 pixels, so labels written every 40 pixels do not
  // touch. A labelWidth of 50 then gives 451.
  const int plot = 2 * std::max(scaleCount, 1) * perLabel;
  return std::max(labelWidth, 0) + plot + 1;
}

}  // namespace quelvar
