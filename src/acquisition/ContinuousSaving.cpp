/*
 * Connects the application state to a ContinuousSave. It builds the question shown before a run,
 * copies the run's layout and configuration into the file's content, and opens the saver either
 * directly or through a SaveWriter. It then feeds the saver one block per acquisition and turns
 * its results into run-log and status texts. Both open paths share RunContent and the same backup
 * interval in blocks, and both append paths end in SaveWriter::Append.
 */
#include "acquisition/ContinuousSaving.h"

#include <cstdint>
#include <memory>

#include "acquisition/OutgoingConfig.h"
#include "common/NumberFormat.h"
#include "common/TextUtil.h"
#include "records/ConfigCommands.h"

namespace quelvar {

namespace {

// Example: NumSamp 1000 at ChannelRate 1000 makes one-second blocks, so 10 minutes gives 600
// blocks; a result below 1 is raised to 1 by ContinuousSave::Open.
int32_t BackupIntervalBlocks(const LiveConfig& c, int32_t minutes) {
  // Minutes of blocks, each NumSamp / ChannelRate seconds long.
  return TruncToInt32(minutes * 60.0 / (static_cast<double>(c.NumSamp) / c.ChannelRate));
}

}  // namespace

ContinuousSaveQuestion AskContinuousSave(const AppState& state) {
  const LiveConfig& c = state.config;
  const ContinuousSaveSettings& s = state.saving;
  // The size in KB as a 32-bit unsigned sum, the way it has always been shown.
  const uint32_t bytes =
      static_cast<uint32_t>(c.EndBlock) * static_cast<uint32_t>(c.NumChn) * static_cast<uint32_t>(c.NumSamp) * 2u +
      static_cast<uint32_t>(kRecordFileDataOffset);
  // The product and sum wrap modulo 2^32 for very large runs, and the KB shown is bytes / 1000,
  // truncated.
  const std::string size = "存盘文件大小:" + std::to_string(bytes / 1000) + "KB" + ", 记录时间约" +
                           FormatTimeSpan(static_cast<double>(c.EndBlock) * c.NumSamp / c.ChannelRate);
  // Only with idSafeSave does the question name the backup file and its interval in minutes.
  if (s.idSafeSave) {
    return {"真要保存到 " + s.ContinuousSaveFile + " ?\r\n" + "  且每" + std::to_string(s.SafeSaveTime) +
                "分钟自动备份到" + s.SafeSaveFileName + "\r\n" + size,
            "您要自动连续保存、并安全备份AD数据"};
  }
  return {"真要保存到 " + s.ContinuousSaveFile + " ?\r\n" + size, "您要自动连续保存AD数据"};
}

ContinuousSaveContent RunContent(const AppState& state, const std::string& directory) {
  const LiveConfig& c = state.config;
  ContinuousSaveContent content;
  content.directory = directory;
  content.header.NumChn = c.NumChn;
  content.header.Total_Line = c.Total_Line;
  content.header.Analog_Num = c.Analog_Num;
  content.header.SW_Num = c.SW_Num;
  content.header.NumSamp = c.NumSamp;
  content.header.MaxMultiFreq = c.MaxMultiFreq;
  content.header.ChannelRate = c.ChannelRate;
  content.header.ADBit = c.ADBit;
  BuildOutgoingConfigRecord(state, content.config);
  return content;
}

// True only when Open returned 1; without idSafeSave the empty backup name means no backup file,
// and the interval 0 is raised to 1 by Open.
bool OpenContinuousSaving(const AppState& state, ContinuousSave& saver, const std::string& directory, double now) {
  const LiveConfig& c = state.config;
  const ContinuousSaveSettings& s = state.saving;
  const ContinuousSaveContent content = RunContent(state, directory);
  if (s.idSafeSave) {
    return saver.Open(content, s.ContinuousSaveFile, s.SafeSaveFileName, BackupIntervalBlocks(c, s.SafeSaveTime),
                      now) == 1;
  }
  return saver.Open(content, s.ContinuousSaveFile, "", 0, now) == 1;
}

// The same backup choice as the direct open, but the content is moved into the writer's queued
// open instead of being used here.
void OpenContinuousSaving(const AppState& state, ContinuousSave& saver, SaveWriter& writer,
                          const std::string& directory, double now, uint64_t reportTag) {
  const LiveConfig& c = state.config;
  const ContinuousSaveSettings& s = state.saving;
  auto content = std::make_shared<const ContinuousSaveContent>(RunContent(state, directory));
  if (s.idSafeSave) {
    writer.Open(saver, std::move(content), s.ContinuousSaveFile, s.SafeSaveFileName,
                BackupIntervalBlocks(c, s.SafeSaveTime), now, reportTag);
  } else {
    writer.Open(saver, std::move(content), s.ContinuousSaveFile, "", 0, now, reportTag);
  }
}

std::string ContinuousSaveStartLine(const AppState& state) {
  const ContinuousSaveSettings& s = state.saving;
  std::string line = "\r\n连续保存采集结果到：" + s.ContinuousSaveFile;
  if (s.idSafeSave) line += "\r\n 并每" + std::to_string(s.SafeSaveTime) + "分钟备份到：" + s.SafeSaveFileName;
  return line;
}

std::string ContinuousFailureLine(int32_t blocksWritten, const std::string& reason) {
  std::string line = "\r\n连续记录到 " + std::to_string(blocksWritten) + " 块时失败！";
  if (!reason.empty()) line += reason;
  return line;
}

std::string ContinuousFailureStatusText(int32_t blocksWritten, const std::string& reason) {
  return "错误：连续记录到 " + std::to_string(blocksWritten) + " 块时失败！" + reason;
}

void AppendContinuousBlock(const AppState& state, ContinuousSave& saver, SaveWriter& writer, PendingBlock& block) {
  const LiveConfig& c = state.config;
  // The file starts with its first block, however long the start's question waited.
  writer.Append(saver, block, c.NumChn, c.NumSamp, state.acq.RunDataGap != 0, true, state.acq.BlockTime);
}

// The writer lives only for this call, in Inline mode, and its report callback turns a failure
// into a run-log line. The block spans the sequence word plus NumSamp × NumChn words, e.g. 1 +
// 1000 × 10 = 10001 words.
void AppendContinuousBlock(AppState& state, ContinuousSave& saver,
                           const std::function<void(const std::string&)>& runLog) {
  SaveWriter writer(SaveWriter::Mode::Inline, [&runLog](const SaveReport& report) {
    runLog(ContinuousFailureLine(report.blocksWritten, report.reason));
  });
  const LiveConfig& c = state.config;
  const size_t words = 1 + static_cast<size_t>(c.NumSamp) * static_cast<size_t>(c.NumChn);
  PendingBlock block(writer, std::span<const uint16_t>(state.acq.CurrentBlock(), words));
  AppendContinuousBlock(state, saver, writer, block);
}

std::string CloseContinuousSaving(ContinuousSave& saver) {
  // A saver a failure has closed already ends the run as failed too.
  const bool ok = !saver.Failed() && saver.Close() == 1;
  return ContinuousCloseText(ok, saver.BlocksWritten());
}

// Only the failure text carries the block count; on success it is ignored.
std::string ContinuousCloseText(bool ok, int32_t blocksWritten) {
  return ok ? "连续存盘成功完成！" : "连续存盘失败于块" + std::to_string(blocksWritten);
}

}  // namespace quelvar
