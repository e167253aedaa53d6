// The "\Quelvar" key, both directions over one table per owner.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>

#include "common/ConfigBounds.h"
#include "shell/StoredMarkKinds.h"
#include "shell/StoredSettingsKeys.h"
#include "shell/StoredValues.h"

namespace quelvar {

namespace {

using View = StoredValue<MainViewSettings>;

// In the order they are written.
constexpr StoredValue<LiveConfig> kRecorder[] = {
    {"WinTitle", &LiveConfig::WinTitle},  // default seeded from the run
    {"MaxBlock", &LiveConfig::MaxBlock, Or(200)},
    {"FaultBlockNum", &LiveConfig::FaultBlockNum, Or(10)},
    {"CompressFaultBlockNum", &LiveConfig::CompressFaultBlockNum, Or(0)},
    {"FileNum", &LiveConfig::FileNum, Or(400), AtLeast(kMinRecordFilesKept)},
    {"EndBlock", &LiveConfig::EndBlock, Or(0), AtLeast(0)},
    {"QuelvarDispFrq", &LiveConfig::QuelvarDispFrq, Or(1000), {50, 15000}},
    {"AutoPrint", &LiveConfig::AutoPrint, Or(0)},
    {"ServerIP", &LiveConfig::ServerIP, Or("127.0.0.1")},
    {"AutoStart", &LiveConfig::AutoStart, Or(0)},
    {"AutoRestoreCfg", &LiveConfig::AutoRestoreCfg, Or(1)},
    {"NetworkStatus", &LiveConfig::NetworkStatus, Or(0)},
};

// The view values, the marks' value kinds written between the two parts.
constexpr View kViewBeforeMarks[] = {
    {"IDEnableRemote", &MainViewSettings::IDEnableRemote, Or(1)},
    {"IDTrace", &MainViewSettings::IDTrace, Or(1)},
    {"IDTraceTrans", &MainViewSettings::IDTraceTrans, Or(1)},
    {"AutoPlayInterval", &MainViewSettings::AutoPlayInterval, kKeep, {100, 10000}},
    {"AutoPlayInc", &MainViewSettings::AutoPlayInc, kKeep, {2, 10}},
    {"IDPhase", &MainViewSettings::IDPhase, Or(0)},
    {"Mark1", &MainViewSettings::Mark1},
    {"Mark2", &MainViewSettings::Mark2},
    {"Mark1_V", &MainViewSettings::Mark1_V},
    {"Mark2_V", &MainViewSettings::Mark2_V},
};

// Both directions walk this table after the marks' value kinds; on load, NormaliseView then
// corrects several of these values, while the save writes them as they stand.
constexpr View kViewAfterMarks[] = {
    {"DispScale", &MainViewSettings::DispScale},
    {"XAxialTime", &MainViewSettings::XAxialTime, Or(1)},
    {"AbsoluteTime", &MainViewSettings::AbsoluteTime, Or(0)},
    {"IDScope", &MainViewSettings::IDScope, Or(0)},
    {"BegDispChannel", &MainViewSettings::BegDispChannel, Or(0)},
    {"XZoom", &MainViewSettings::XZoom, Or(4)},
    {"DisplayWidth", &MainViewSettings::DisplayWidth, Or(100)},
    {"YZoom", &MainViewSettings::YZoom, Or(1)},
    {"IDDC", &MainViewSettings::IDDC, Or(0)},
    {"IDMonitor", &MainViewSettings::IDMonitor, Or(1)},
    {"IDViewXScale", &MainViewSettings::IDViewXScale, Or(1)},
    {"IDViewScaleAlways", &MainViewSettings::IDViewScaleAlways, Or(0)},
    {"IDViewGridLine", &MainViewSettings::IDViewGridLine, Or(0)},
    {"IDViewGridPoint", &MainViewSettings::IDViewGridPoint, Or(0)},
    {"IDViewYGrid", &MainViewSettings::IDViewYGrid, Or(0)},
};

// StartNum counts program starts; only the load touches it.
void CountThisStart(RegistryReader& r, LiveConfig& live) {
  // A missing StartNum reads as 0, so the first start stores 1.
  const int32_t starts = r.Int("StartNum", 0);
  // At the largest int32 the count stays where it is instead of wrapping to a negative number.
  live.StartNum = starts == std::numeric_limits<int32_t>::max() ? starts : starts + 1;
  // Written during the load itself, so every load changes the stored key even when no save
  // follows; this is why the reader is taken non-const.
  r.Key().WriteInteger("StartNum", live.StartNum);
}

// The recorder's lengths fit the ring: 64-bit arithmetic, as stored values
// are not trusted to stay away from the limits.
void FitRecorderLengths(LiveConfig& live) {
  // Example: MaxBlock 200 with FaultBlockNum 250 gives fault 190; a compressed length of 20 then
  // exceeds 200 - 5 - 190 and becomes 5.
  const int64_t maxBlock = live.MaxBlock;
  int64_t fault = live.FaultBlockNum;
  if (fault > maxBlock - 10) fault = maxBlock - 10;
  // Only a negative result becomes 1; a fault length of 0 stays 0. MaxBlock 5 with FaultBlockNum
  // 10 gives 5 - 10 = -5, hence 1.
  if (fault < 0) fault = 1;
  live.FaultBlockNum = static_cast<int32_t>(fault);
  int64_t compressed = live.CompressFaultBlockNum;
  if (fault + compressed > maxBlock - 5) compressed = maxBlock - 5 - fault;
  // With MaxBlock 5 and fault 1, the bound 5 - 5 - 1 = -1 is raised to 0 here.
  if (compressed < 0) compressed = 0;
  live.CompressFaultBlockNum = static_cast<int32_t>(std::min<int64_t>(compressed, std::numeric_limits<int32_t>::max()));
}

void NormaliseView(MainViewSettings& v) {
  // Every line is a single channel after loading, so the line views are off.
  v.IDPhase = 0;
  // Only the value 1 is reset; any other scope value is kept.
  if (v.IDScope == 1) v.IDScope = 0;
  // Below the minimum takes the default; above the maximum is cut to the maximum by the next line.
  if (v.DispScale < kMinGraduations) v.DispScale = kDefaultGraduations;
  v.DispScale = std::min(v.DispScale, kMaxGraduations);
  // Absolute time forces the time axis on.
  if (v.AbsoluteTime == 1) v.XAxialTime = 1;
  // Only 1, 2, 4, 8 and 16 pass; anything else, 32 included, ends as 32.
  if (v.XZoom != 1 && v.XZoom != 2 && v.XZoom != 4 && v.XZoom != 8 && v.XZoom != 16) v.XZoom = 32;
  static constexpr int32_t kYZooms[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};
  // A value outside the list, 2000 included, ends as 2000.
  if (std::find(std::begin(kYZooms), std::end(kYZooms), v.YZoom) == std::end(kYZooms)) v.YZoom = 2000;
  // Any value other than 1 reads as off.
  v.IDDC = v.IDDC == 1 ? 1 : 0;
}

}  // namespace

void LoadRecorderValues(RegistryReader& r, const RegistryContext& ctx, LiveConfig& live) {
  // Seeded first: WinTitle has no fallback of its own, so a missing entry keeps the run's word.
  live.WinTitle = ctx.WindowWord;
  LoadValues(r, kRecorder, live);
  // Runs after the load so that it sees the stored lengths, not the defaults.
  FitRecorderLengths(live);
  CountThisStart(r, live);
}

void LoadViewValues(const RegistryReader& r, MainViewSettings& view, WaveViewState& wave) {
  // The main view's values go to `view`, the marks' kinds to `wave`; the order follows the save's.
  LoadValues(r, kViewBeforeMarks, view);
  LoadMarkKinds(r, wave);
  LoadValues(r, kViewAfterMarks, view);
  // Last, so the corrections apply to the loaded values and to the defaults alike.
  NormaliseView(view);
}

void SaveQuelvarKey(platform::RegistryKey& k, const LiveConfig& live, const MainViewSettings& view,
                    const WaveViewState& wave) {
  // Writes in the load's order and applies no corrections; StartNum is written only by the load.
  SaveValues(k, kRecorder, live);
  SaveValues(k, kViewBeforeMarks, view);
  SaveMarkKinds(k, wave);
  SaveValues(k, kViewAfterMarks, view);
}

}  // namespace quelvar
