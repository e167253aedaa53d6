/*
 * Moves the AD card dialog's settings between LiveConfig and the dialog's texts. ConfADFieldsOf
 * fills the edits, and the per-edit helpers give the clamped value written back when an edit is
 * left. ReadConfADFields turns every field into a ConfADValues without touching LiveConfig, and
 * StoreConfADValues copies an accepted result in, so a refused OK or a declined block-rate
 * question leaves the settings as they were. FitBlockMinimum is shared by the samples edit and by
 * OK, so both keep the same minimum block. DialogChannelRate and ScaledChannelRate give the
 * per-channel rate, and both pass it through SaneRate.
 */
#include "setup/ConfADSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "acquisition/VirtualAdFile.h"
#include "common/NumberFormat.h"

namespace quelvar {

namespace {

// NaN and negative rates become 1. Zero and every positive rate pass through unchanged.
float SaneRate(float rate) { return std::isnan(rate) || rate < 0.0f ? 1.0f : rate; }

// A 16-bit driver argument given as a whole number: saturated, not wrapped.
uint16_t Saturated16(int64_t value) { return static_cast<uint16_t>(std::clamp<int64_t>(value, 0, UINT16_MAX)); }

}  // namespace

std::string HexText(uint32_t value) {
  // 16 bytes hold the at most 8 hex digits of a 32-bit value plus the terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
  return text;
}

ConfADFields ConfADFieldsOf(const LiveConfig& live) {
  ConfADFields f;
  f.simulate = live.SimulateAD != 0;
  f.randomSpikes = live.SimulateRandom != 0;
  f.ioBase = HexText(live.IOBase);
  f.physAddr = HexText(live.PhysAddr);
  f.irqNum = std::to_string(live.IRQNum);
  f.begChn = std::to_string(live.BegChn);
  f.numChn = std::to_string(live.NumChn);
  f.numBuf = std::to_string(live.NumBuf);
  f.numSamp = std::to_string(live.NumSamp);
  f.frqSamp = std::to_string(live.FrqSamp);
  f.ampGain = std::to_string(live.AmpGain);
  f.adBit = std::to_string(live.ADBit);
  f.filter = live.OnlineFilter != 0;
  f.resampling = live.OnlineResamp != 0;
  f.filterCoe = std::to_string(live.FilterCoe);
  f.resampNum = std::to_string(live.ResampNum);
  // Only mode 1 shows ticked. Any other stored mode shows unticked, and OK then writes 0.
  f.keepLastPoint = live.ResampMode == 1;
  f.cardName = live.CardNameText;
  return f;
}

// The division floors. For a card minimum of 100 and 3 channels the hint shows 33, although
// FitBlockMinimum raises 33 to 34 because 33 x 3 = 99 falls short.
std::string MinimumSamplesHint(int32_t cardMinBlockSamples, int32_t numChn) {
  if (numChn < 1) return {};
  return "最小值=" + std::to_string(cardMinBlockSamples / numChn);
}

// Samples are first clamped to 1..INT32_MAX. Only when s x c misses the minimum is s replaced by
// the ceiling of minimum / c. For example, minimum 100, 3 channels and 10 samples: 30 < 100, so s
// = 33, and 99 < 100 makes it 34. The int64 product cannot overflow.
int32_t FitBlockMinimum(int64_t samples, int64_t channels, int32_t cardMinBlockSamples) {
  const int64_t c = std::max<int64_t>(channels, 1);
  int64_t s = std::clamp<int64_t>(samples, 1, INT32_MAX);
  if (c * s < cardMinBlockSamples) {
    s = cardMinBlockSamples / c;
    if (c * s < cardMinBlockSamples) s += 1;
  }
  return static_cast<int32_t>(s);
}

int32_t ChannelCountFromText(std::string_view text) { return std::max(ParseDialogInteger(text).value_or(1), 1); }

int32_t SamplesPerChannelFromTexts(std::string_view samples, std::string_view channels, int32_t cardMinBlockSamples) {
  const std::optional<int32_t> s = ParseDialogInteger(samples);
  const std::optional<int32_t> c = ParseDialogInteger(channels);
  // Either edit without a number falls back to one sample over two channels, raised to the card
  // minimum.
  if (!s || !c) return FitBlockMinimum(1, 2, cardMinBlockSamples);
  return FitBlockMinimum(*s, *c, cardMinBlockSamples);
}

int32_t FilterCoeFromText(std::string_view text) { return std::clamp(ParseDialogInteger(text).value_or(950), 1, 999); }

int32_t ResampNumFromText(std::string_view text) { return std::clamp(ParseDialogInteger(text).value_or(2), 2, 1000); }

// The rate starts from the nominal frequency, or 100 when the edit holds no number. Only with a
// driver rate entry and no temporary configuration does channelFrq give the rate, asked for 1
// channel under PID and for analogNum channels otherwise. For example, a driver answer of 1000
// with resampling factor 4 gives 250.
float DialogChannelRate(const DialogRateInputs& in) {
  const int32_t f = ParseDialogInteger(in.frqSampText).value_or(100);
  float rate = static_cast<float>(f);
  if (in.channelFrq != nullptr && !in.temporaryConfig) {
    rate = in.pidEnable ? in.channelFrq(1, f) : in.channelFrq(in.analogNum, f);
    // A factor below 1 would not resample at all.
    if (in.resampling && in.resampFactor > 1) rate /= static_cast<float>(in.resampFactor);
  }
  return SaneRate(rate);
}

std::string ChannelRateLine(float rate) { return "每通道采样频率=" + FormatGeneral(rate, 7) + " Hz"; }

std::string OpenerChannelRateLine(float rate) { return "每通道采样频率=" + FormatFixed(rate, 7, 3) + " Hz"; }

bool VZeroMatchesADBit(float vZero, int32_t adBit) {
  // The fraction is cut off and only the low 16 bits are compared. VZero 2048.7 with ADBit 12
  // matches, since 2048 = 1 << 11.
  const uint64_t zero = static_cast<uint64_t>(TruncToInt64(vZero)) & 0xFFFFu;
  if (adBit < 1 || adBit > 32) return false;
  return zero == (uint64_t{1} << (adBit - 1));
}

SimulateSwitchRule SimulateSwitchFor(int32_t driverUsable, int32_t adBit) {
  SimulateSwitchRule rule;
  if (driverUsable == 0) {
    rule.forceTicked = true;
    rule.notice = kNoDriverNotice;
  }
  // This check runs after the driver check, so when both apply the resolution notice replaces the
  // no-driver notice.
  if (adBit >= 17) {
    rule.forceTicked = true;
    rule.notice = kADBitTooLargeNotice + std::to_string(adBit);
  }
  return rule;
}

int32_t SimulateIntervalFromAnswer(std::string_view answer, int32_t present) {
  // A negative answer, or a present value kept from a non-integer answer, becomes 0.
  return std::max(ParseDialogInteger(answer).value_or(present), 0);
}

std::string SimulateIntervalCaption(int32_t ms) { return "仿真数据块时延(" + std::to_string(ms) + "ms)"; }

bool ChooseReplayFile(const std::string& path, LiveConfig& live) {
  // The path is stored before the check, so a refused file still leaves its name while
  // SimulateType keeps its old value.
  live.SimulateFile = path;
  // The replay start's own verdict, so a file chosen here is not refused at the start.
  if (!ReplayFileAcceptable(path, live)) return false;
  live.SimulateType = 1;
  return true;
}

ConfADOutcome ReadConfADFields(const ConfADFields& f, const DriverState& driver, float keptRate,
                               const LiveConfig& live) {
  // Fields are read in a fixed order, and the first unreadable one refuses, so the message names
  // the earliest bad field. `live` is read only for the resolution fallback.
  ConfADOutcome out;
  ConfADValues& v = out.values;
  // Any DriverUsable other than 1 forces the virtual card on, whatever the switch says.
  if (driver.DriverUsable == 1) {
    v.SimulateAD = f.simulate ? 1 : 0;
  } else {
    v.SimulateAD = 1;
    out.simulateTicked = true;
  }
  v.SimulateRandom = f.randomSpikes ? 1 : 0;

  // These fields have no default: a text that is no number refuses OK.
  const auto refuse = [&out](const char* caption, const std::string& text) {
    out.refusal = FieldNotAnIntegerMessage(caption, text);
    out.refusalCaption = kNotANumberCaption;
    return out;
  };
  const std::optional<uint32_t> ioBase = ParseDialogHex(f.ioBase);
  if (!ioBase) return refuse(kIOBaseCaption, f.ioBase);
  // Only the low 16 bits are kept: "12345" gives 0x2345.
  v.IOBase = static_cast<uint16_t>(*ioBase);
  const std::optional<uint32_t> physAddr = ParseDialogHex(f.physAddr);
  if (!physAddr) return refuse(kPhysAddrCaption, f.physAddr);
  v.PhysAddr = *physAddr;

  const std::optional<int32_t> irq = ParseDialogInteger(f.irqNum);
  if (!irq) return refuse(kIRQNumCaption, f.irqNum);
  // An IRQ outside 0..15 becomes 5 instead of refusing.
  v.IRQNum = static_cast<uint16_t>(*irq >= 0 && *irq <= 15 ? *irq : 5);

  const std::optional<int32_t> begChn = ParseDialogInteger(f.begChn);
  if (!begChn) return refuse(kBegChnCaption, f.begChn);
  // The value is narrowed to 16 bits before the range check: 65537 becomes 1 and is kept, and
  // anything outside 0..32 becomes 0.
  const int16_t first = static_cast<int16_t>(*begChn);
  v.BegChn = first >= 0 && first <= 32 ? first : 0;

  const std::optional<int32_t> numChn = ParseDialogInteger(f.numChn);
  if (!numChn) return refuse(kNumChnCaption, f.numChn);
  int32_t channels = static_cast<int16_t>(*numChn);
  if (channels < 1) channels = 1;
  if (channels > driver.CardMaxChannels) channels = driver.CardMaxChannels;
  // A card that reports no channels still gets one: the block rule divides by it.
  v.NumChn = std::max(channels, 1);

  const std::optional<int32_t> numBuf = ParseDialogInteger(f.numBuf);
  if (!numBuf) return refuse(kNumBufCaption, f.numBuf);
  // A count below 2 gives 5, not 2. Large counts saturate at 65535.
  v.NumBuf = *numBuf < 2 ? 5 : Saturated16(*numBuf);

  const std::optional<int32_t> numSamp = ParseDialogInteger(f.numSamp);
  if (!numSamp) return refuse(kSampPerChnCaption, f.numSamp);
  // The clamped channel count is used, so the block meets the minimum for the channels actually
  // stored.
  v.NumSamp = FitBlockMinimum(*numSamp, v.NumChn, driver.CardMinBlockSamples);

  const std::optional<int32_t> frqSamp = ParseDialogInteger(f.frqSamp);
  if (!frqSamp) return refuse(kFrqSampCaption, f.frqSamp);
  // The driver divides by the nominal rate; no card samples at 0 Hz.
  if (*frqSamp <= 0) {
    out.refusal = std::string(kFrqSampCaption) + "必须大于0！";
    out.refusalCaption = kConfADRefusalCaption;
    return out;
  }
  v.FrqSamp = *frqSamp;

  v.AmpGain = Saturated16(ParseDialogInteger(f.ampGain).value_or(1));
  // The 8..16 clamp keeps the shifts below in range. ADBit 12 gives VZero 2048 and ADMax 4095.
  v.ADBit = std::clamp(ParseDialogInteger(f.adBit).value_or(live.ADBit), 8, 16);
  // The resolution decides the zero and the full scale, whatever a driver said.
  v.VZero = static_cast<float>(1 << (v.ADBit - 1));
  v.ADMax = static_cast<float>((1 << v.ADBit) - 1);

  v.OnlineFilter = f.filter ? 1 : 0;
  v.OnlineResamp = f.resampling ? 1 : 0;
  v.FilterCoe = FilterCoeFromText(f.filterCoe);
  v.ResampNum = ResampNumFromText(f.resampNum);
  v.ResampMode = f.keepLastPoint ? 1 : 0;

  // Blocks per second are the kept rate over samples per block, asked about only on the real card.
  // For example, 10000 Hz over 100 samples is 100 per second, which is above 50, so the dialog
  // asks. keptRate comes from the last rate line, not from these fields.
  out.askBlockRate = v.SimulateAD == 0 && static_cast<double>(keptRate) / v.NumSamp > kMaxQuietBlocksPerSecond;
  return out;
}

// Copies every ConfADValues member. Pass only the values of an outcome that was not refused, after
// any block-rate question was confirmed.
void StoreConfADValues(const ConfADValues& v, LiveConfig& live) {
  live.SimulateAD = v.SimulateAD;
  live.SimulateRandom = v.SimulateRandom;
  live.IOBase = v.IOBase;
  live.PhysAddr = v.PhysAddr;
  live.IRQNum = v.IRQNum;
  live.BegChn = v.BegChn;
  live.NumChn = v.NumChn;
  live.NumBuf = v.NumBuf;
  live.NumSamp = v.NumSamp;
  live.FrqSamp = v.FrqSamp;
  live.AmpGain = v.AmpGain;
  live.ADBit = v.ADBit;
  live.VZero = v.VZero;
  live.ADMax = v.ADMax;
  live.OnlineFilter = v.OnlineFilter;
  live.OnlineResamp = v.OnlineResamp;
  live.FilterCoe = v.FilterCoe;
  live.ResampNum = v.ResampNum;
  live.ResampMode = v.ResampMode;
}

// The remembered ratio of rate to nominal frequency is kept: remembered 2000 Hz nominal at 500 Hz
// per channel, with 1000 Hz now, gives 250.
float ScaledChannelRate(int32_t frqSamp, int32_t rememberedFrqSamp, float rememberedRate) {
  if (rememberedFrqSamp == 0) return SaneRate(static_cast<float>(frqSamp));
  const double scaled = static_cast<double>(frqSamp) * rememberedRate / rememberedFrqSamp;
  return SaneRate(static_cast<float>(scaled));
}

}  // namespace quelvar
