// Reading the settings tree at start-up; the keys' values, defaults and
// bounds are in their Stored*Key files.
#include <cmath>

#include "platform/RegistryStore.h"
#include "shell/RegistryReader.h"
#include "shell/RegistrySettings.h"
#include "shell/StoredSettingsKeys.h"

namespace quelvar {

std::string AppKeyPath(const RegistryContext& ctx) { return "\\SOFTWARE\\" + ctx.AppKeyName; }

std::string CardKeyPath(const RegistryContext& ctx, const LiveConfig& live) {
  // The card key is named after CardNameText, so the card name must be set before this path, or
  // the layout path built on it, is formed.
  return AppKeyPath(ctx) + "\\" + live.CardNameText;
}

std::string LayoutKeyPath(const RegistryContext& ctx, const LiveConfig& live) {
  // Only PresentationMode 1 selects "\Group"; any other value selects "\Line".
  return CardKeyPath(ctx, live) + (ctx.PresentationMode == 1 ? "\\Group" : "\\Line");
}

float ComputeChannelRate(const LiveConfig& live, const RegistryContext& ctx, int32_t analogNum) {
  float rate = static_cast<float>(live.FrqSamp);
  if (ctx.channelFrq) {
    // With the entry bound, the entry's result replaces FrqSamp. Only then is it divided: an entry
    // result of 5000 with resampling on and ResampNum 2 gives 2500.
    rate = ctx.channelFrq(analogNum, live.FrqSamp);
    if (live.OnlineResamp) rate /= static_cast<float>(live.ResampNum);
  }
  // NaN or a negative rate becomes 1, while an infinity passes through unchanged.
  if (std::isnan(rate) || rate < 0.0f) rate = 1.0f;
  return rate;
}

std::vector<std::string> LoadCardAndViewSettings(platform::RegistryStore& store, const RegistryContext& ctx,
                                                 LiveConfig& live, MainViewSettings& view, WaveViewState& wave,
                                                 RefusedSettings* refused) {
  std::vector<std::string> refusals;
  RefusedSettings scratch;
  // When the caller passes no flags, a local scratch set takes them, so the layout load can always
  // write its flags.
  RefusedSettings& flags = refused != nullptr ? *refused : scratch;
  RegistryReader card(store, CardKeyPath(ctx, live), &refusals);
  // The card key is read first because it sets the sampling values that the channel rate below
  // depends on.
  LoadCardKey(card, ctx, live);
  LoadColorKey(RegistryReader(store, AppKeyPath(ctx) + "\\Color", &refusals), ctx, live);
  RegistryReader quelvar(store, AppKeyPath(ctx) + "\\Quelvar", &refusals);
  LoadRecorderValues(quelvar, ctx, live);
  LoadViewValues(quelvar, view, wave);
  // The layout is not read yet: the rate is that of the channel count held now.
  live.ChannelRate = ComputeChannelRate(live, ctx, live.Analog_Num);
  RegistryReader layout(store, LayoutKeyPath(ctx, live), &refusals);
  LoadLayoutKey(layout, ctx, live, flags);
  // Switch channels are packed 16 to a channel, rounded up: 4 analog plus 20 switch channels gives
  // 4 + 2 = 6.
  live.NumChn = static_cast<int16_t>(live.Analog_Num + (live.SW_Num + 15) / 16);
  // Where the card has switch channels, the first channel is put just after the analog ones,
  // overriding the BegChn read from the card key.
  if (ctx.CardMaxSwitchChannels != 0) live.BegChn = live.Analog_Num;
  return refusals;
}

std::vector<std::string> LoadAlgorithmSettings(platform::RegistryStore& store, const RegistryContext& ctx,
                                               LiveConfig& live, RefusedSettings* refused) {
  std::vector<std::string> refusals;
  RefusedSettings scratch;
  LoadAlgorithmKey(RegistryReader(store, AppKeyPath(ctx) + "\\Algorithm", &refusals), live,
                   refused != nullptr ? *refused : scratch);
  // The PID key is read only in PID mode, just as the save writes it only then.
  if (ctx.PidMode == 1) LoadPidKey(RegistryReader(store, AppKeyPath(ctx) + "\\PID", &refusals), live);
  return refusals;
}

}  // namespace quelvar
