#include "acquisition/ManualSave.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "acquisition/LostBlocks.h"
#include "acquisition/RecordCompletion.h"
#include "acquisition/RecorderController.h"
#include "platform/DayTime.h"
#include "platform/RegularFileTarget.h"
#include "platform/WriteFailure.h"
#include "records/RecordFile.h"
#include "records/RecordFilePrune.h"
#include "units/DisplayReading.h"

namespace quelvar {

namespace {

constexpr double kSecondsPerDay = 86400.0;

// The time `points` display points before `time` (a day count). Without a
// usable rate (a nominal frequency of 0) `time` itself stands.
double TimeBefore(const AppState& state, double time, int64_t points) {
  const double rate = state.layout.MaxChannelRate > 0.0f ? state.layout.MaxChannelRate : state.config.ChannelRate;
  if (!(rate > 0.0) || !std::isfinite(rate)) return time;
  return time - static_cast<double>(points) / rate / kSecondsPerDay;
}

}  // namespace

void DescribeWholeRing(AppState& state) {
  const LiveConfig& c = state.config;
  const AcquisitionState& a = state.acq;
  const DisplayDescriptor& d = state.display;
  RecordState& r = state.record;
  const int32_t blocks = std::max(a.RingBlocks, 1);
  // Until the ring has wrapped, only its blocks from 0 to the write position
  // were acquired in this run; the rest were never written (or hold an older
  // run's samples) and are left out.
  const bool wrapped = a.RingWraps != 0;
  r.TriggerBlock = wrapped ? a.RingWriteBlock : 0;
  // A record's tail stopped while it filled a block: that block's first rows
  // are the tail's newest, the rest the oldest samples half overwritten. It
  // is no block of the ring's past, so the save starts after it, as the live
  // display does.
  const bool partial = a.RingCompressing == 1 && state.record.CompressCarry > 0 && blocks > 1;
  if (wrapped && partial) r.TriggerBlock = a.RingWriteBlock + 1 >= blocks ? 0 : a.RingWriteBlock + 1;
  r.TriggerPoint = 0;
  r.LastBlock = a.RingWriteBlock - 1 < 0 ? blocks - 1 : a.RingWriteBlock - 1;
  r.BlocksDone = r.LastBlock - r.TriggerBlock + 1;
  if (r.BlocksDone <= 0) r.BlocksDone += blocks;
  r.PreBlocks = 0;

  r.CompressBlocks = 0;
  if (a.RingCompressing == 1) {
    // The tail's whole blocks, its first included, are the last before the
    // write block, so the last of the saved blocks.
    int32_t tail = (a.RingWriteBlock - a.RingCompressStart) % blocks;
    if (tail < 0) tail += blocks;
    r.CompressBlocks = std::min(tail, r.BlocksDone);
  }

  // The ring's own time: its newest block, the last saved, began at the
  // block time, and the first saved lies the others' length before it.
  // What the display shows (a record on show has times of its own) does
  // not move it.
  const int64_t before = int64_t{r.BlocksDone - 1} * c.NumSamp * std::max(c.MaxMultiFreq, 1);
  r.StartTime = TimeBefore(state, a.BlockTime, before);

  if (d.DataSourceMode == 2) {
    r.TriggerBlock = r.TriggerPoint = r.LastBlock = 0;
    r.BlocksDone = 1;
  }
  r.TriggerKind = 0;
  // Blocks lost among the saved ones mark the file, as they mark a record.
  r.DataGap = a.DataGapFlag != 0 || LostAmongRingBlocks(a, r.TriggerBlock, r.LastBlock) > 0 ? 1 : 0;
}

void DescribeCurrentView(AppState& state) {
  const LiveConfig& c = state.config;
  const AcquisitionState& a = state.acq;
  const DisplayDescriptor& d = state.display;
  const WaveViewState& v = state.wave;
  RecordState& r = state.record;
  const int32_t blocks = std::max(d.DispBlocks, 1);
  r.CompressBlocks = 0;
  if (d.DataSourceMode == 2) {
    r.TriggerBlock = r.TriggerPoint = r.LastBlock = 0;
    r.BlocksDone = 1;
  } else {
    const int64_t pointsPerBlock = std::max<int64_t>(int64_t{c.NumSamp} * std::max(c.MaxMultiFreq, 1), 1);
    // A view reaching past either end of the data saves the data it shows,
    // in whole blocks: while the live ring's tail fills a block, the display
    // ends with that block's filled rows, which are no block of a file yet.
    const int64_t end = std::max<int64_t>(d.DispPoints / pointsPerBlock * pointsPerBlock, 1);
    const int64_t first = std::clamp<int64_t>(v.XPosition, 0, end - 1);
    const int64_t last = std::clamp<int64_t>(int64_t{v.XPosition} + v.DisplayWidth - 1, first, end - 1);
    // The saved blocks from the shown tail's first on are compressed, as the
    // display reads them (a record on show has its own tail, not the ring's).
    if (d.DispCompressed == 1) {
      const int64_t tail = CompressedStartPoint(d, c.NumSamp, c.MaxMultiFreq) / pointsPerBlock;
      r.CompressBlocks = static_cast<int32_t>(
          std::max<int64_t>(last / pointsPerBlock - std::max(tail, first / pointsPerBlock) + 1, 0));
    }
    auto ringBlock = [&](int64_t point) {
      int64_t b = point / pointsPerBlock + d.DispFirstBlock;
      if (b >= blocks) b -= blocks;
      return static_cast<int32_t>(b);
    };
    r.TriggerBlock = ringBlock(first);
    r.TriggerPoint = 0;
    r.LastBlock = ringBlock(last);
    r.BlocksDone = r.LastBlock - r.TriggerBlock + 1;
    if (r.BlocksDone <= 0) r.BlocksDone += blocks;
  }
  // The compressed count is the ring's; the file holds only the saved blocks.
  r.CompressBlocks = std::clamp(r.CompressBlocks, 0, r.BlocksDone);
  r.PreBlocks = 0;
  r.TriggerKind = 0;
  // Blocks lost among the saved ones mark the file: the ring's own marks, or
  // the mark of the record on show.
  if (d.SelectFault != 0) {
    r.DataGap = state.history.DataGap;
  } else {
    r.DataGap = a.DataGapFlag != 0 || LostAmongRingBlocks(a, r.TriggerBlock, r.LastBlock) > 0 ? 1 : 0;
  }
  int64_t p =
      int64_t{d.DispTriggerBlock - r.TriggerBlock} * c.NumSamp * std::max(c.MaxMultiFreq, 1) + d.DispTriggerPoint;
  if (p < 0) p += RingPoints(d, c.MaxMultiFreq);
  // Counted from the shown data's own time, which a record on show keeps
  // while the acquisition's newest block moves on.
  r.StartTime = TimeBefore(state, d.DispTime, p);
}

bool RingHoldsNothing(const AppState& state) {
  const AcquisitionState& a = state.acq;
  return state.display.DataSourceMode != 2 && a.RingWraps == 0 && a.RingWriteBlock == 0;
}

namespace {

namespace fs = std::filesystem;

const char* const kDialogCaption = "保存采样结果";

ManualSaveOutcome Outcome(ManualSaveResult result, std::string path, std::string status, std::string runLog = {}) {
  return ManualSaveOutcome{result, std::move(path), std::move(status), std::move(runLog)};
}

}  // namespace

ManualSaveOutcome SaveManualRecord(const AppState& state, ManualSaveKind kind, const std::string& directory, double now,
                                   platform::UiHost& ui, const AskFileInfoFn& ask, RecordFileIndexes& indexes) {
  std::variant<ManualSaveOutcome, ManualSaveJob> prepared = PrepareManualSave(state, kind, directory, now, ui, ask);
  if (auto* outcome = std::get_if<ManualSaveOutcome>(&prepared)) return std::move(*outcome);
  return WriteManualSave(std::get<ManualSaveJob>(prepared), indexes);
}

// A view is named, like a record, after its start: that second's name, or
// the next free second's when a record has it already (as a record that
// completes within the same second is named).
std::string ProposedViewName(const std::string& directory, double startTime) {
  for (int i = 0; i < kRecordFileNameTries; ++i) {
    std::string name = RecordFileName(startTime + i / kSecondsPerDay);
    std::error_code ec;
    if (!fs::exists(fs::path(directory) / name, ec)) return name;
  }
  return RecordFileName(startTime);
}

ManualSaveTarget LookAtManualSaveTarget(const std::string& path) {
  ManualSaveTarget target;
  target.refusal = platform::NotRegularFileError(path);
  if (!target.refusal.empty()) return target;
  std::error_code ec;
  const fs::file_status existing = fs::status(path, ec);
  target.exists = fs::exists(existing) && !fs::is_directory(existing);
  return target;
}

std::string ManualSaveWaitingText(const std::string& shown) {
  return "提示：文件" + shown + "所在目录暂无应答，待其应答后保存";
}

std::string ManualSaveUnansweredText(const std::string& shown) {
  return "错误：文件" + shown + "所在目录仍无应答，波形未保存";
}

std::variant<ManualSaveOutcome, ManualSaveJob> PrepareManualSave(const AppState& state, ManualSaveKind kind,
                                                                 const std::string& directory, double now,
                                                                 platform::UiHost& ui, const AskFileInfoFn& ask) {
  std::variant<ManualSaveOutcome, ManualSaveJob> asked =
      AskManualSave(state, kind, directory, now, ask, ProposedViewName);
  auto* job = std::get_if<ManualSaveJob>(&asked);
  if (job == nullptr) return asked;
  const ManualSaveTarget target = LookAtManualSaveTarget(job->path);
  return SettleManualSave(std::move(*job), target, ui);
}

std::variant<ManualSaveOutcome, ManualSaveJob> AskManualSave(const AppState& state, ManualSaveKind kind,
                                                             const std::string& directory, double now,
                                                             const AskFileInfoFn& ask,
                                                             const ProposeViewNameFn& proposeViewName) {
  const bool fromDisplay = kind == ManualSaveKind::CurrentView;
  // Refused before the user types a comment that could not be kept.
  ManualSaveJob job;
  RecordPackage& package = job.package;
  if (!(fromDisplay ? BuildDisplayRecordPackage(state, package) : BuildRecordPackage(state, package))) {
    return Outcome(ManualSaveResult::Refused, {}, "错误：记录数据不完整，波形未保存!",
                   "\r\n错误：记录数据不完整，未能保存记录文件!");
  }
  const std::optional<FileInfoChoice> choice =
      ask(fromDisplay ? proposeViewName(directory, state.record.StartTime) : RecordFileName(now));
  if (!choice) return Outcome(ManualSaveResult::Cancelled, {}, "提示：存盘已取消，波形未保存");
  if (choice->fileName.empty()) return Outcome(ManualSaveResult::Failed, {}, "错误：未给出文件名，波形未保存!");

  fs::path base = fs::path(directory).lexically_normal();
  if (!base.has_filename()) base = base.parent_path();  // "/dir/" is "/dir"
  fs::path path(choice->fileName);
  if (path.is_relative()) path = base / path;
  path = path.lexically_normal();
  // A file in the save directory goes by its name, any other by its path.
  const bool inDirectory = path.parent_path() == base;
  const std::string shown = inDirectory ? path.filename().string() : path.string();

  package.comment = choice->comment;
  job.kind = kind;
  job.path = path.string();
  job.shown = shown;
  job.directory = directory;
  job.inDirectory = inDirectory;
  job.fileNum = state.config.FileNum;
  job.startTime = state.record.StartTime;
  return job;
}

std::variant<ManualSaveOutcome, ManualSaveJob> SettleManualSave(ManualSaveJob job, const ManualSaveTarget& target,
                                                                platform::UiHost& ui) {
  const std::string& shown = job.shown;
  // A FIFO, a device or a directory by that name is refused before the user
  // is asked to replace it.
  if (!target.refusal.empty()) {
    return Outcome(ManualSaveResult::Failed, job.path, RecordWriteFailureText(shown, target.refusal),
                   "\r\n错误：记录文件写入失败：" + target.refusal);
  }
  if (target.exists) {
    const platform::MsgResult answer = ui.MessageBox("文件" + shown + "已存在。\r\n要替换它吗?", kDialogCaption,
                                                     platform::MsgButtons::YesNo, platform::MsgIcon::Warning);
    if (answer != platform::MsgResult::Yes) {
      return Outcome(ManualSaveResult::Declined, job.path, "提示：未替换已有文件" + shown + "，波形未保存");
    }
  }
  return job;
}

ManualSaveOutcome WriteManualSave(const ManualSaveJob& job, RecordFileIndexes& indexes) {
  const fs::path path(job.path);
  const std::string& shown = job.shown;
  const WriteResult written = WriteRecordFileAs(job.path, job.package);
  if (!written.ok) {
    return Outcome(ManualSaveResult::Failed, job.path, RecordWriteFailureText(shown, written.error),
                   "\r\n错误：记录文件写入失败：" + written.error);
  }
  // The directory keeps its number of records; the new file is never the one
  // to go.
  PruneReport pruned;
  PruneRecordFiles(indexes, job.directory, job.fileNum, job.inDirectory ? path.filename().string() : std::string(),
                   &pruned);

  const std::string when = platform::PageStampText(job.startTime);
  const std::string line =
      job.kind == ManualSaveKind::CurrentView ? "\r\n当前显示范围波形存盘于:" : "\r\n当前缓冲区波形存盘于:";
  std::string status = "保存的波形文件名为: " + shown;
  std::string log = line + when + "  文件名:" + job.path;
  if (!pruned.aheadDeleted.empty()) log += PrunedAheadLogText(pruned.aheadDeleted.front());
  if (!pruned.failed.empty()) {
    const std::string text = UnprunableText((fs::path(job.directory) / pruned.failed.front().name).string(),
                                            platform::ErrnoReason(pruned.failed.front().error));
    status += "  " + text;
    log += "\r\n " + text;
  }
  return Outcome(ManualSaveResult::Written, job.path, status, log);
}

}  // namespace quelvar
