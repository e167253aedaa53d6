/*
 * Builds the status texts the save-path dialog and a run's start show about the save directory: a
 * refusal when no file can be made there, an error when the directory did not answer in time, and
 * warnings when files cannot be created or the disk holds less than one largest record.
 * LookAtSavePath gathers the create result and free space together, so the text functions can then
 * be called from an answer already taken.
 */
#include "acquisition/SavePathChoice.h"

#include <algorithm>
#include <cstring>

#include "common/RecordFileHeader.h"
#include "platform/AtomicFile.h"
#include "platform/BoundedPathCheck.h"

namespace quelvar {

namespace {

// Rounds up to whole kilobytes: 1 byte gives "1KB", 1024 gives "1KB", 1025 gives "2KB".
std::string KiloBytesText(uint64_t bytes) { return std::to_string((bytes + 1023) / 1024) + "KB"; }

}  // namespace

std::optional<std::string> SavePathRefusal(const std::string& chosen, const std::string& kept) {
  // Makes the create attempt itself, so this call waits on the directory.
  return SavePathRefusal(chosen, platform::TryCreateFileIn(chosen), kept);
}

std::optional<std::string> SavePathRefusal(const std::string& chosen, int createError, const std::string& kept) {
  if (createError == 0) return std::nullopt;
  return "错误:目录" + chosen + "中不能建立文件(" + std::strerror(createError) + "),存盘位置仍为: " + kept;
}

SavePathLook LookAtSavePath(const std::string& chosen, const platform::AvailableBytesSource& available) {
  SavePathLook look;
  look.createError = platform::TryCreateFileIn(chosen);
  // The free space matters only where files can be made.
  if (look.createError == 0 && available) look.freeBytes = available(chosen);
  return look;
}

std::string SavePathNoAnswerText(const std::string& chosen, const std::string& kept) {
  return "错误:目录" + chosen + platform::kPathNoAnswerReason + ",存盘位置仍为: " + kept;
}

std::optional<std::string> SavePathWriteWarning(const std::string& chosen,
                                                const std::function<int(const std::string&)>& createProbe) {
  // With no probe given, the directory counts as taking files and no warning results.
  const int err = createProbe ? createProbe(chosen) : 0;
  if (err == 0) return std::nullopt;
  return "警告：目录" + chosen + "中不能建立文件(" + std::strerror(err) + ")，记录将无法保存";
}

// Negative settings count as zero, so the product never wraps from a negative cast. Each sample is
// two bytes: MaxBlock 10, NumChn 4, NumSamp 100 gives kRecordFileDataOffset + 8000.
uint64_t LargestRecordBytes(const LiveConfig& config) {
  const auto positive = [](int32_t v) { return static_cast<uint64_t>(std::max(v, 0)); };
  return kRecordFileDataOffset + positive(config.MaxBlock) * positive(config.NumChn) * positive(config.NumSamp) * 2;
}

std::optional<std::string> SavePathSpaceWarning(const std::string& chosen, uint64_t recordBytes,
                                                const platform::AvailableBytesSource& available) {
  return SavePathSpaceWarning(chosen, recordBytes, available ? available(chosen) : std::nullopt);
}

std::optional<std::string> SavePathSpaceWarning(const std::string& chosen, uint64_t recordBytes,
                                                std::optional<uint64_t> free) {
  // An unknown free space yields no warning. Otherwise one wording is picked when nothing is free
  // and another when some space is free.
  if (!free || *free >= recordBytes) return std::nullopt;
  const std::string state = *free == 0 ? "已满" : "空间不足";
  return "警告：目录" + chosen + "所在的磁盘" + state + "(可用" + KiloBytesText(*free) + "，一个波形文件最多需" +
         KiloBytesText(recordBytes) + ")，记录将无法保存";
}

}  // namespace quelvar
