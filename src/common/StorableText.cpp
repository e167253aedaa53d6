#include "common/StorableText.h"

#include "platform/GbkText.h"

namespace quelvar {

std::string UnstorableTextMessage(std::string_view field, std::string_view text) {
  const std::string lacked = platform::FirstCharacterGbkLacks(text);
  if (lacked.empty()) return {};
  return std::string(field) + ": '" + std::string(text) + "' 中的字符 '" + lacked + "' 不能保存（GBK 字符集中没有）";
}

}  // namespace quelvar
