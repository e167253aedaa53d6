#pragma once

#include <string>
#include <string_view>

#include "common/MessageCaptions.h"

namespace quelvar {

// Texts the program keeps in GBK fields and files (channel names and units,
// algorithm names, file information, pages, ...) are refused where they are
// typed or read when GBK cannot hold one of their characters, so nothing is
// ever stored with '?' in place of what was typed.

// Caption of the message box that refuses such a text.
inline constexpr const char* kUnstorableTextCaption = kRefusalCaption;

// "<field>: 'm²' 中的字符 '²' 不能保存（GBK 字符集中没有）", or empty when
// `text` can be stored as it is.
std::string UnstorableTextMessage(std::string_view field, std::string_view text);

}  // namespace quelvar
