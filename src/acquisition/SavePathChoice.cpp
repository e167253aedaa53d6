#include "acquisition/SavePathChoice.h"

#include <algorithm>
#include <cstring>

#include "common/RecordFileHeader.h"
#include "platform/AtomicFile.h"

namespace quelvar {

namespace {

std::string KiloBytesText(uint64_t bytes) { return std::to_string((bytes + 1023) / 1024) + "KB"; }

}  // namespace

std::optional<std::string> SavePathRefusal(const std::string& chosen, const std::string& kept) {
  const int err = platform::TryCreateFileIn(chosen);
  if (err == 0) return std::nullopt;
  return "错误:目录" + chosen + "中不能建立文件(" + std::strerror(err) + "),存盘位置仍为: " + kept;
}

std::optional<std::string> SavePathWriteWarning(const std::string& chosen,
                                                const std::function<int(const std::string&)>& createProbe) {
  const int err = createProbe ? createProbe(chosen) : 0;
  if (err == 0) return std::nullopt;
  return "警告：目录" + chosen + "中不能建立文件(" + std::strerror(err) + ")，记录将无法保存";
}

uint64_t LargestRecordBytes(const LiveConfig& config) {
  const auto positive = [](int32_t v) { return static_cast<uint64_t>(std::max(v, 0)); };
  return kRecordFileDataOffset + positive(config.MaxBlock) * positive(config.NumChn) * positive(config.NumSamp) * 2;
}

std::optional<std::string> SavePathSpaceWarning(const std::string& chosen, uint64_t recordBytes,
                                                const platform::AvailableBytesSource& available) {
  const std::optional<uint64_t> free = available ? available(chosen) : std::nullopt;
  if (!free || *free >= recordBytes) return std::nullopt;
  const std::string state = *free == 0 ? "已满" : "空间不足";
  return "警告：目录" + chosen + "所在的磁盘" + state + "(可用" + KiloBytesText(*free) + "，一个波形文件最多需" +
         KiloBytesText(recordBytes) + ")，记录将无法保存";
}

}  // namespace quelvar
