#pragma once

#include "common/LiveConfig.h"
#include "common/MainViewSettings.h"
#include "common/RefusedSettings.h"
#include "common/WaveViewState.h"
#include "platform/RegistryKey.h"
#include "shell/RegistryReader.h"
#include "shell/RegistrySettings.h"

namespace quelvar {

// The keys of the settings tree, each read and written over its own value
// tables, so the two directions cannot drift apart. A load gives every
// missing value its default and brings the loaded ones into their bounds.

// The card key: card, sampling and the device data.
void LoadCardKey(RegistryReader& r, const RegistryContext& ctx, LiveConfig& live);
void SaveCardKey(platform::RegistryKey& k, const RegistryContext& ctx, const LiveConfig& live);

// "\Color": save path, palette, fonts and picture options.
void LoadColorKey(const RegistryReader& r, const RegistryContext& ctx, LiveConfig& live);
void SaveColorKey(platform::RegistryKey& k, const LiveConfig& live);

// "\Quelvar": the recorder's values, where the load also counts this start,
// and the main window's view values with the marks' value kinds.
void LoadRecorderValues(RegistryReader& r, const RegistryContext& ctx, LiveConfig& live);
void LoadViewValues(const RegistryReader& r, MainViewSettings& view, WaveViewState& wave);
void SaveQuelvarKey(platform::RegistryKey& k, const LiveConfig& live, const MainViewSettings& view,
                    const WaveViewState& wave);

// The layout key: the counts, the line, channel and switch tables and the
// display order.
// A coefficient or the cold-junction temperature that is no number is
// refused by name, its stand-in kept and its flag set in `refused`; the
// save leaves the stored entry of a flagged field as it is.
void LoadLayoutKey(RegistryReader& r, const RegistryContext& ctx, LiveConfig& live, RefusedSettings& refused);
void SaveLayoutKey(platform::RegistryKey& k, const RegistryContext& ctx, const LiveConfig& live,
                   const RefusedSettings& refused);

// "\Algorithm" with its table, and "\PID".
// Set points likewise.
void LoadAlgorithmKey(const RegistryReader& r, LiveConfig& live, RefusedSettings& refused);
void SaveAlgorithmKey(platform::RegistryKey& k, const LiveConfig& live, const RefusedSettings& refused);
void LoadPidKey(const RegistryReader& r, LiveConfig& live);
void SavePidKey(platform::RegistryKey& k, const LiveConfig& live);

}  // namespace quelvar
