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
  return AppKeyPath(ctx) + "\\" + live.CardNameText;
}

std::string LayoutKeyPath(const RegistryContext& ctx, const LiveConfig& live) {
  return CardKeyPath(ctx, live) + (ctx.PresentationMode == 1 ? "\\Group" : "\\Line");
}

float ComputeChannelRate(const LiveConfig& live, const RegistryContext& ctx, int32_t analogNum) {
  float rate = static_cast<float>(live.FrqSamp);
  if (ctx.channelFrq) {
    rate = ctx.channelFrq(analogNum, live.FrqSamp);
    if (live.OnlineResamp) rate /= static_cast<float>(live.ResampNum);
  }
  if (std::isnan(rate) || rate < 0.0f) rate = 1.0f;
  return rate;
}

std::vector<std::string> LoadCardAndViewSettings(platform::RegistryStore& store, const RegistryContext& ctx,
                                                 LiveConfig& live, MainViewSettings& view, WaveViewState& wave) {
  RegistryReader card(store, CardKeyPath(ctx, live));
  LoadCardKey(card, ctx, live);
  LoadColorKey(RegistryReader(store, AppKeyPath(ctx) + "\\Color"), ctx, live);
  RegistryReader quelvar(store, AppKeyPath(ctx) + "\\Quelvar");
  LoadRecorderValues(quelvar, ctx, live);
  LoadViewValues(quelvar, view, wave);
  // The layout is not read yet: the rate is that of the channel count held now.
  live.ChannelRate = ComputeChannelRate(live, ctx, live.Analog_Num);
  RegistryReader layout(store, LayoutKeyPath(ctx, live));
  LoadLayoutKey(layout, ctx, live);
  live.NumChn = static_cast<int16_t>(live.Analog_Num + (live.SW_Num + 15) / 16);
  if (ctx.CardMaxSwitchChannels != 0) live.BegChn = live.Analog_Num;
  return layout.TakeRefusals();
}

std::vector<std::string> LoadAlgorithmSettings(platform::RegistryStore& store, const RegistryContext& ctx,
                                               LiveConfig& live) {
  const RegistryReader algorithms(store, AppKeyPath(ctx) + "\\Algorithm");
  LoadAlgorithmKey(algorithms, live);
  std::vector<std::string> refusals = algorithms.TakeRefusals();
  if (ctx.PidMode != 1) return refusals;
  const RegistryReader pid(store, AppKeyPath(ctx) + "\\PID");
  LoadPidKey(pid, live);
  for (std::string& refusal : pid.TakeRefusals()) refusals.push_back(std::move(refusal));
  return refusals;
}

}  // namespace quelvar
