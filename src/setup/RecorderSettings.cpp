/*
 * Maps the recorder dialog to the live configuration and the continuous-save settings, and back.
 * RecorderSettingsOf and CommitRecorderSettings copy the twelve shared integers through the
 * kLiveFields table. RecorderFieldsOf turns the stored values into dialog texts.
 * ReadRecorderFields parses and clamps those texts into a RecorderOk, which either carries a
 * refusal or holds new settings for the caller to commit. ComputeRecorderReadouts and the hint
 * functions derive the preview texts as fields change. The continuous-save paths and times persist
 * in the registry, but the on/off flags are reset each time they are loaded.
 */
#include "setup/RecorderSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "acquisition/CompressedTailCheck.h"
#include "common/ConfigBounds.h"
#include "common/DialogNumbers.h"
#include "common/NumberFormat.h"
#include "common/RecordFileHeader.h"
#include "platform/DayTime.h"
#include "platform/RegistryStore.h"
#include "records/RecordFile.h"
#include "shell/RegistryReader.h"

namespace quelvar {

namespace {

// The settings the dialog shares with the live configuration, once for both
// directions.
using IntField = std::pair<int32_t RecorderSettings::*, int32_t LiveConfig::*>;
// Both directions iterate this one table, so a shared field needs only one entry here.
constexpr std::array<IntField, 12> kLiveFields = {{
    {&RecorderSettings::SamplesPerCycle, &LiveConfig::SamplesPerCycle},
    {&RecorderSettings::CompressType, &LiveConfig::CompressType},
    {&RecorderSettings::CompressRatio, &LiveConfig::CompressRatio},
    {&RecorderSettings::FileNum, &LiveConfig::FileNum},
    {&RecorderSettings::MaxBlock, &LiveConfig::MaxBlock},
    {&RecorderSettings::FaultBlockNum, &LiveConfig::FaultBlockNum},
    {&RecorderSettings::CompressFaultBlockNum, &LiveConfig::CompressFaultBlockNum},
    {&RecorderSettings::EndBlock, &LiveConfig::EndBlock},
    {&RecorderSettings::QuelvarDispFrq, &LiveConfig::QuelvarDispFrq},
    {&RecorderSettings::AutoStart, &LiveConfig::AutoStart},
    {&RecorderSettings::AutoRestoreCfg, &LiveConfig::AutoRestoreCfg},
    {&RecorderSettings::AutoPrint, &LiveConfig::AutoPrint},
}};

// Field captions, which name a refused field.
constexpr const char* kDispFrqCaption = "显示刷新时间(ms)";
// Names the backup-interval field in its refusal message.
constexpr const char* kSafeSaveTimeCaption = "定时备份时间(分)";

constexpr int32_t kMinMaxBlock = 15;  // a ring shorter than this is raised (1 is snapshot mode)
// Range for the display refresh time in ms, used to clamp QuelvarDispFrq.
constexpr int32_t kMinDispFrq = 50;
constexpr int32_t kMaxDispFrq = 15000;
constexpr int32_t kDefaultDispFrq = 1000;
constexpr int32_t kContinuousMinBlocks = 10;  // the ring a continuous run gets at least

// Widens the result to 64 bits so the block sums and differences below cannot overflow. Unparsable
// text yields the fallback.
int64_t IntOr(std::string_view text, int64_t fallback) {
  const std::optional<int32_t> v = ParseDialogInteger(text);
  return v ? *v : fallback;
}

std::string NegativeTimeMessage(const char* caption) { return std::string(caption) + "不能为负数！"; }

// "#,###": thousands separated by commas.
std::string Grouped(uint64_t value) {
  std::string digits = std::to_string(value);
  // Inserts commas from the right: "1234567" becomes "1234,567" at i=4, then "1,234,567" at i=1.
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
  return digits;
}

std::string QuelvarKeyPath(const std::string& appKeyName) { return "\\SOFTWARE\\" + appKeyName + "\\Quelvar"; }

// The compression kind of the list's selection: no selection (or one beyond
// the kinds) is kind 0, for OK and the read-outs alike.
int32_t CompressTypeOf(int selection) {
  return selection >= 0 && selection < static_cast<int>(kCompressTypeNames.size()) ? selection : 0;
}

// Bytes as whole kilobytes (1000 bytes). The byte count comes as a double:
// channels x samples x 2 x blocks can pass 64 bits; below 2^53 it is exact
// and divided as an integer.
std::string KilobytesText(double bytes) {
  constexpr double kExactDouble = 9007199254740992.0;  // 2^53
  // Integer division truncates: 12345 bytes shows as "12".
  if (std::fabs(bytes) < kExactDouble) return std::to_string(static_cast<int64_t>(bytes) / 1000);
  char text[64];
  // Beyond 2^53 the quotient is truncated in floating point.
  std::snprintf(text, sizeof text, "%.0f", std::trunc(bytes / 1000.0));
  return text;
}

}  // namespace

RecorderSettings RecorderSettingsOf(const LiveConfig& live, const ContinuousSaveSettings& saving) {
  RecorderSettings s;
  // Copies each live member into its dialog counterpart.
  for (const auto& [mine, theirs] : kLiveFields) s.*mine = live.*theirs;
  s.saving = saving;
  return s;
}

void CommitRecorderSettings(const RecorderSettings& settings, LiveConfig& live, ContinuousSaveSettings& saving) {
  // The reverse copy; the continuous-save settings are replaced as a whole.
  for (const auto& [mine, theirs] : kLiveFields) live.*theirs = settings.*mine;
  saving = settings.saving;
}

RecorderFields RecorderFieldsOf(const LiveConfig& live, const ContinuousSaveSettings& saving) {
  RecorderFields f;
  f.maxBlock = std::to_string(live.MaxBlock);
  f.faultBlock = std::to_string(live.FaultBlockNum);
  f.compressFaultBlock = std::to_string(live.CompressFaultBlockNum);
  f.compressRatio = std::to_string(live.CompressRatio);
  f.fileNum = std::to_string(live.FileNum);
  f.endBlock = std::to_string(live.EndBlock);
  f.dispFrq = std::to_string(live.QuelvarDispFrq);
  // A stored kind outside the list becomes -1, which shows no selection.
  const bool listed = live.CompressType >= 0 && live.CompressType < static_cast<int32_t>(kCompressTypeNames.size());
  f.compressType = listed ? live.CompressType : -1;
  // Only the value 1 ticks AutoStart, whereas any nonzero value ticks AutoPrint and AutoRestore.
  f.autoStart = live.AutoStart == 1;
  f.autoPrint = live.AutoPrint != 0;
  f.autoRestore = live.AutoRestoreCfg != 0;
  f.continuousSave = saving.idContinuousSave == 1;
  f.fileName = saving.ContinuousSaveFile;
  // No backup is offered without continuous saving.
  f.safeSave = saving.idContinuousSave == 1 && saving.idSafeSave != 0;
  f.safeSaveTime = std::to_string(saving.SafeSaveTime);
  f.safeSaveFileName = saving.SafeSaveFileName;
  f.numChn = std::to_string(live.NumChn);
  f.numSamp = std::to_string(live.NumSamp);
  // The channel rate is shown with one decimal.
  f.chnFrq = FormatFixed(live.ChannelRate, 7, 1);
  f.startNum = std::to_string(live.StartNum);
  return f;
}

int32_t CompressRatioFromText(std::string_view text, int compressType, int32_t samplesPerCycle) {
  // With samplesPerCycle 40: "20" gives 40 for kind 0 but stays 20 for other kinds. "1", or text
  // that does not parse, gives 40 for any kind.
  int32_t ratio = std::max<int32_t>(ParseDialogInteger(text).value_or(1), 1);
  if (ratio == 1 || (compressType == 0 && ratio < samplesPerCycle)) ratio = samplesPerCycle;
  return ratio;
}

int32_t SafeSaveTimeFromText(std::string_view text) {
  // At least 1; unparsable text counts as 1.
  return std::max<int32_t>(ParseDialogInteger(text).value_or(1), 1);
}

RecorderOk ReadRecorderFields(const RecorderFields& f, const LiveConfig& live, const ContinuousSaveSettings& saving) {
  RecorderOk ok;
  RecorderSettings& s = ok.settings;
  // Starts from the current values, so anything not read below keeps its stored value.
  s = RecorderSettingsOf(live, saving);

  // Recomputed from the channel rate and AC frequency; no field supplies it.
  s.SamplesPerCycle = SamplesPerCycleOf(live.ChannelRate, live.ACFrq);
  s.CompressType = CompressTypeOf(f.compressType);
  s.CompressRatio = CompressRatioFromText(f.compressRatio, s.CompressType, s.SamplesPerCycle);

  // Each clamp uses the values clamped before it; 64 bits keep the sums exact.
  const int64_t fileNum = IntOr(f.fileNum, live.FileNum);
  // At least kMinRecordFilesKept files are kept.
  s.FileNum = static_cast<int32_t>(std::max<int64_t>(fileNum, kMinRecordFilesKept));
  int64_t maxBlock = IntOr(f.maxBlock, live.MaxBlock);
  // For example, 8 becomes 15, while 1 (snapshot mode) is kept.
  if (maxBlock < kMinMaxBlock && maxBlock != 1) maxBlock = kMinMaxBlock;
  s.MaxBlock = static_cast<int32_t>(maxBlock);
  int64_t fault = IntOr(f.faultBlock, live.FaultBlockNum);
  // With maxBlock 15 and fault 20, fault becomes 5. With maxBlock 1, fault becomes -9, and the
  // next line then sets it to 1.
  if (fault > maxBlock - 10) fault = maxBlock - 10;
  if (fault < 0) fault = 1;
  s.FaultBlockNum = static_cast<int32_t>(fault);
  int64_t compressed = IntOr(f.compressFaultBlock, live.CompressFaultBlockNum);
  // With maxBlock 100 and fault 50, a compressed count of 60 (sum 110 > 95) is cut to 45.
  if (fault + compressed > maxBlock - 5) compressed = maxBlock - 5 - fault;
  if (compressed < 0) compressed = 0;
  s.CompressFaultBlockNum = static_cast<int32_t>(compressed);

  // The end block is at least 0; unparsable text counts as 0.
  s.EndBlock = static_cast<int32_t>(std::max<int64_t>(IntOr(f.endBlock, 0), 0));
  const int64_t dispFrq = IntOr(f.dispFrq, kDefaultDispFrq);
  // A negative refresh time is refused only in snapshot mode. Otherwise it is clamped, so -5 with
  // a ring of 100 becomes 50.
  if (dispFrq < 0 && SnapshotBlockField(f.maxBlock)) {
    ok.refusal = NegativeTimeMessage(kDispFrqCaption);
    ok.refusalCaption = kRecorderRefusalCaption;
    return ok;
  }
  // Unparsable text takes 1000 ms, which already lies within 50 to 15000.
  s.QuelvarDispFrq = static_cast<int32_t>(std::clamp<int64_t>(dispFrq, kMinDispFrq, kMaxDispFrq));

  s.AutoStart = f.autoStart ? 1 : 0;
  s.AutoRestoreCfg = f.autoRestore ? 1 : 0;
  s.AutoPrint = f.autoPrint ? 1 : 0;

  ContinuousSaveSettings& c = s.saving;
  c.ContinuousSaveFile = f.fileName;
  c.idContinuousSave = f.continuousSave ? 1 : 0;
  // A negative backup time is refused only when continuous saving is ticked; otherwise it is
  // raised to 1 below.
  if (f.continuousSave && IntOr(f.safeSaveTime, 0) < 0) {
    ok.refusal = NegativeTimeMessage(kSafeSaveTimeCaption);
    ok.refusalCaption = kRecorderRefusalCaption;
    return ok;
  }
  c.SafeSaveTime = SafeSaveTimeFromText(f.safeSaveTime);
  c.SafeSaveFileName = f.safeSaveFileName;
  c.idSafeSave = f.safeSave ? 1 : 0;

  if (c.idContinuousSave == 1) {
    ok.continuousSaveTold = true;
    // A continuous run needs a ring to write from and an end to stop at.
    if (s.MaxBlock <= 1 || s.EndBlock <= 0) {
      // The run is switched off instead of refused; continuousSaveRefused tells the caller to say
      // so.
      c.idContinuousSave = 0;
      ok.continuousSaveRefused = true;
    }
  }
  // No backup of a file that is not written (the dialog clears its box too).
  if (c.idContinuousSave == 0) c.idSafeSave = 0;
  // Stored as typed; the user is told the manual record's tail is lost.
  ok.compressWarning = CompressRatioFieldWarning(s.CompressRatio, live.NumSamp, s.CompressFaultBlockNum).value_or("");
  // Any refusal has already returned early. Reaching here means the settings are complete, and the
  // flags and warning tell the caller what to report.
  return ok;
}

std::string DurationText(double ms) {
  // 999 → "999ms", 1500 → "1.5s", 125000 → "2分5秒", 7500000 → "2时5分", 90000000 → "1天1时". A value
  // that is not finite also takes the ms form.
  if (!std::isfinite(ms) || ms < 1000.0) return FormatFixed(ms, 4, 0) + "ms";
  if (ms < 60000.0) return FormatFixed(ms / 1000.0, 15, 1) + "s";
  if (ms < 3600000.0) {
    const int64_t s = TruncToInt64(ms / 1000.0);
    return std::to_string(s / 60) + "分" + std::to_string(s % 60) + "秒";
  }
  if (ms < 86400000.0) {
    const int64_t m = TruncToInt64(ms / 60000.0);
    return std::to_string(m / 60) + "时" + std::to_string(m % 60) + "分";
  }
  const int64_t h = TruncToInt64(ms / 3600000.0);
  return std::to_string(h / 24) + "天" + std::to_string(h % 24) + "时";
}

RecorderReadouts ComputeRecorderReadouts(const RecorderFields& f, const LiveConfig& live) {
  RecorderReadouts r;
  // Uses the stored SamplesPerCycle, not one recomputed as OK does.
  r.compressRatio = CompressRatioFromText(f.compressRatio, CompressTypeOf(f.compressType), live.SamplesPerCycle);
  // What the fields would give, kept at or above 0 so that no read-out shows
  // a negative block count.
  const int64_t b = std::max<int64_t>(IntOr(f.maxBlock, live.MaxBlock), 0);
  // At least 1; the next line keeps it below the ring: b=10 with fault 12 gives 9, and b=0 gives
  // 0.
  int64_t fault = std::max<int64_t>(IntOr(f.faultBlock, 1), 1);
  if (fault >= b) fault = std::max<int64_t>(b - 1, 0);
  int64_t compressed = std::max<int64_t>(IntOr(f.compressFaultBlock, 0), 0);
  // The compressed blocks fill at most what the fault blocks and one more leave: b=10 with fault 9
  // gives 0.
  if (fault + compressed + 1 >= b) compressed = std::max<int64_t>(b - fault - 1, 0);

  // Durations need a sampling rate above 0; without one they show "--", the
  // sizes still show.
  const double rate = live.ChannelRate;
  // A rate that is zero, negative or not finite shows kNoDurationText in place of every duration.
  const bool timed = std::isfinite(rate) && rate > 0.0;
  const auto duration = [timed, rate](double samples) {
    return timed ? DurationText(samples / rate * 1000.0) : std::string(kNoDurationText);
  };
  const double numSamp = live.NumSamp;
  // Two bytes per sample per channel, kept in double so the product cannot overflow.
  const double rowBytes = static_cast<double>(live.NumChn) * numSamp * 2.0;
  r.faultHint = "等价采样时间" + duration(static_cast<double>(fault) * numSamp);
  r.compressHint = "等价压缩时间" + duration(static_cast<double>(compressed) * numSamp * r.compressRatio);
  if (f.continuousSave) {
    // An unparsable end block previews as 10 blocks.
    const int64_t e = std::max<int64_t>(IntOr(f.endBlock, 10), 0);
    // The file size adds the header offset kRecordFileDataOffset to the sample data.
    r.status = " 连续记录文件大小:" +
               KilobytesText(static_cast<double>(e) * rowBytes + static_cast<double>(kRecordFileDataOffset)) + "KB" +
               ", 等价采样时间：" + duration(static_cast<double>(e) * numSamp);
  } else {
    // A manual record spans the compressed blocks times the ratio, the fault blocks, and one more
    // block.
    const double manualBlocks = static_cast<double>(compressed) * r.compressRatio + static_cast<double>(fault) + 1.0;
    r.status = "实时波形内存=" + KilobytesText(rowBytes * static_cast<double>(b)) +
               "KB, 等价采样时间=" + duration(static_cast<double>(b) * numSamp) +
               ", 手动记录时间=" + duration(manualBlocks * numSamp);
  }
  return r;
}

namespace {

std::string MegabytesHint(int64_t endBlock, int32_t numChn, int32_t numSamp) {
  // Megabytes here are 10^6 bytes.
  const double megabytes = static_cast<double>(numChn) * numSamp * 0.000001 * 2.0 * static_cast<double>(endBlock);
  return "约" + FormatFixed(megabytes, 15, 1) + "MB数据";
}

}  // namespace

std::string EndBlockHint(std::string_view endBlockText, int32_t numChn, int32_t numSamp) {
  const int64_t e = std::max<int64_t>(IntOr(endBlockText, 0), 0);
  // A negative or unparsable end counts as 0, which shows the unlimited hint.
  return e == 0 ? kEndBlockUnlimitedHint : MegabytesHint(e, numChn, numSamp);
}

std::string OpenerEndBlockHint(int32_t endBlock, int32_t numChn, int32_t numSamp) {
  return endBlock == 0 ? kOpenerEndBlockUnlimitedHint : MegabytesHint(endBlock, numChn, numSamp);
}

// Unparsable text reads as 0, so it is not snapshot mode.
bool SnapshotBlockField(std::string_view maxBlockText) { return IntOr(maxBlockText, 0) == 1; }

ContinuousSaveFieldValues ContinuousSaveFieldsFor(std::string_view maxBlockText, std::string_view endBlockText) {
  ContinuousSaveFieldValues v;
  // For example, max "1" and end "" give 10 and 10, while max "50" and end "0" give 50 and 50.
  v.maxBlock = ParseDialogInteger(maxBlockText).value_or(kContinuousMinBlocks);
  if (v.maxBlock <= 1) v.maxBlock = kContinuousMinBlocks;
  const std::optional<int32_t> end = ParseDialogInteger(endBlockText);
  v.endBlock = end && *end > 0 ? *end : v.maxBlock;
  return v;
}

int32_t StartNumFromText(std::string_view text) { return ParseDialogInteger(text).value_or(0); }

std::string BackupFileName(std::string_view path) {
  // Only '/' separates directories. The dot is looked for in the name alone: "d/rec.dat" gives
  // "d/rec_BAK.dat", and "d/a.b/file" gives "d/a.b/file_BAK".
  const size_t slash = path.rfind('/');
  const size_t nameAt = slash == std::string_view::npos ? 0 : slash + 1;
  const size_t dot = path.substr(nameAt).rfind('.');
  const size_t insertAt = dot == std::string_view::npos ? path.size() : nameAt + dot;
  return std::string(path.substr(0, insertAt)) + "_BAK" + std::string(path.substr(insertAt));
}

std::string CurrentTimeFileName(double dayCount) { return RecordFileName(dayCount); }

std::string MemoryLine(uint64_t totalKB, uint64_t availableKB) {
  // available is capped at total and a zero total gives 0: 8000 KB total with 2000 KB available
  // shows 25 %.
  const uint64_t percent = totalKB == 0 ? 0 : std::min(availableKB, totalKB) * 100 / totalKB;
  return "注: 物理内存 " + Grouped(totalKB) + " KB, 可用 " + std::to_string(percent) + " %";
}

ContinuousSaveSettings LoadContinuousSaveSettings(platform::RegistryStore& store, const std::string& appKeyName) {
  RegistryReader r(store, QuelvarKeyPath(appKeyName));
  ContinuousSaveSettings s;
  s.ContinuousSaveFile = r.TextOr("ContinuousSaveFile", kDefaultContinuousSaveFile);
  s.SafeSaveFileName = r.TextOr("SafeSaveFileName", kDefaultSafeSaveFileName);
  // A stored time below 1 loads as 1.
  s.SafeSaveTime = std::max(r.Int("SafeSaveTime", kDefaultSafeSaveTime), 1);
  // A run never saves continuously unless asked for in this session.
  s.idSafeSave = 0;
  s.idContinuousSave = 0;
  return s;
}

void SaveContinuousSaveSettings(platform::RegistryStore& store, const std::string& appKeyName,
                                const ContinuousSaveSettings& saving) {
  // The RegistryBatch is held for the whole function, around all five writes.
  platform::RegistryBatch batch(store);
  platform::RegistryKey key(store, QuelvarKeyPath(appKeyName));
  key.WriteString("ContinuousSaveFile", saving.ContinuousSaveFile);
  key.WriteString("SafeSaveFileName", saving.SafeSaveFileName);
  // The same floor of 1 applies when writing.
  key.WriteInteger("SafeSaveTime", std::max(saving.SafeSaveTime, 1));
  key.WriteInteger("idSafeSave", saving.idSafeSave);
  key.WriteInteger("idContinuousSave", saving.idContinuousSave);
}

void WriteStartNum(platform::RegistryStore& store, const std::string& appKeyName, int32_t startNum) {
  platform::RegistryKey key(store, QuelvarKeyPath(appKeyName));
  // StartNum is written alone, without a batch.
  key.WriteInteger("StartNum", startNum);
}

}  // namespace quelvar
