#include "acquisition/SavePathChoice.h"

#include <cstring>

#include "platform/AtomicFile.h"

namespace quelvar {

std::optional<std::string> SavePathRefusal(const std::string& chosen, const std::string& kept) {
  const int err = platform::TryCreateFileIn(chosen);
  if (err == 0) return std::nullopt;
  return "错误:目录" + chosen + "中不能建立文件(" + std::strerror(err) + "),存盘位置仍为: " + kept;
}

}  // namespace quelvar
