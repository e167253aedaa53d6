// The card key, both directions over one table.
#include <algorithm>
#include <cmath>
#include <span>

#include "shell/StoredSettingsKeys.h"
#include "shell/StoredValues.h"

namespace quelvar {

namespace {

using Value = StoredValue<LiveConfig>;

// In the order they are written; the resolution is written between the two.
constexpr Value kSampling[] = {
    {"IOBase", &LiveConfig::IOBase, Or(320)},
    {"PhysAddr", &LiveConfig::PhysAddr, Or(0xD8000)},
    {"IRQNum", &LiveConfig::IRQNum, Or(5)},
    {"NumBuf", &LiveConfig::NumBuf, Or(10)},
    {"NumSamp", &LiveConfig::NumSamp, Or(300)},
    {"BegChn", &LiveConfig::BegChn, Or(0)},
    {"NumChn", &LiveConfig::NumChn, Or(4)},
    {"NumVChn", &LiveConfig::NumVChn, Or(4)},
    {"FrqSamp", &LiveConfig::FrqSamp, Or(10000)},
    {"AmpGain", &LiveConfig::AmpGain, Or(1)},
    {"SimulateAD", &LiveConfig::SimulateAD},  // default seeded from the run
    {"SimulateRandom", &LiveConfig::SimulateRandom, Or(0)},
    {"SimulateType", &LiveConfig::SimulateType, Or(0)},
    {"SimulateInterval", &LiveConfig::SimulateInterval, Or(0)},
    {"SimulateFile", &LiveConfig::SimulateFile, Or("")},
    {"OnlineFilter", &LiveConfig::OnlineFilter, Or(0)},
    {"FilterCoe", &LiveConfig::FilterCoe, Or(950), {1, 999}},
    {"OnlineResamp", &LiveConfig::OnlineResamp, Or(0)},
    {"ResampNum", &LiveConfig::ResampNum, Or(2), {2, 1000}},
    {"ResampMode", &LiveConfig::ResampMode, Or(1)},
};

constexpr Value kDeviceData[] = {
    {"AutoSendIOCtl", &LiveConfig::AutoSendIOCtl},
    {"IOCtl_OutSize", &LiveConfig::IOCtl_OutSize, Or(0)},
    {"Num_IOCtl", &LiveConfig::Num_IOCtl, Or(0), AtLeast(0)},
};

bool ReadsAdBit(const RegistryContext& ctx, const LiveConfig& live) {
  if (ctx.DriverUsable) return false;
  // Instances 1 and 2 name their card "ADCard1" and "ADCard2" and keep their
  // resolution too.
  if (live.CardNameText == "ADCard") return true;
  return ctx.InstanceNumber > 0 && live.CardNameText == "ADCard" + std::to_string(ctx.InstanceNumber);
}

int32_t AdBitFromZero(float vZero) {
  const auto zero = static_cast<int64_t>(std::isfinite(vZero) ? vZero : 0.0f);
  for (int32_t bits = 8; bits <= 16; ++bits) {
    if (zero == (int64_t{1} << (bits - 1))) return bits;
  }
  return 8;
}

}  // namespace

void LoadCardKey(RegistryReader& r, const RegistryContext& ctx, LiveConfig& live) {
  // Never chosen: the AD card dialog shows the virtual card ticked where no
  // driver is bound, and the recorder starts on what the dialog shows.
  live.SimulateAD = ctx.DriverUsable != 0 ? 0 : 1;
  LoadValues(r, kSampling, live);
  live.ResampMode = live.ResampMode == 1 ? 1 : 2;
  if (ReadsAdBit(ctx, live)) {
    live.ADBit = std::clamp(r.Int("ADBit", 12), 8, 16);
    live.VZero = static_cast<float>(1 << (live.ADBit - 1));
    live.ADMax = static_cast<float>((1 << live.ADBit) - 1);
  } else {
    live.ADBit = AdBitFromZero(live.VZero);
  }
  LoadValues(r, kDeviceData, live);
  // A count beyond what the panel edits is not trusted.
  if (live.Num_IOCtl > kMaxDeviceDataBytes) live.Num_IOCtl = 0;
  live.IOCtlData.resize(static_cast<size_t>(live.Num_IOCtl) + 1);
  if (live.Num_IOCtl > 0) {
    if (auto bytes = r.Key().ReadBinary("IOCtlData", static_cast<size_t>(live.Num_IOCtl))) {
      std::copy(bytes->begin(), bytes->end(), live.IOCtlData.begin());
    }
  }
}

void SaveCardKey(platform::RegistryKey& k, const RegistryContext& ctx, const LiveConfig& live) {
  SaveValues(k, kSampling, live);
  if (!ctx.DriverUsable) k.WriteInteger("ADBit", live.ADBit);
  SaveValues(k, kDeviceData, live);
  if (live.Num_IOCtl > 0 && live.IOCtlData.size() >= static_cast<size_t>(live.Num_IOCtl)) {
    k.WriteBinary("IOCtlData", std::span(live.IOCtlData.data(), static_cast<size_t>(live.Num_IOCtl)));
  }
}

}  // namespace quelvar
