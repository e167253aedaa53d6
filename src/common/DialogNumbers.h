#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/MessageCaptions.h"

namespace quelvar {

// Numbers as the set-up dialogs read them from edits and grid cells, and the
// messages that refuse a field holding something else.

// A whole number: blanks around it, an optional sign, decimal digits, within
// 32 bits. Nothing for any other text.
std::optional<int32_t> ParseDialogInteger(std::string_view text);
// Hexadecimal digits without a prefix (blanks around allowed), within 32 bits.
std::optional<uint32_t> ParseDialogHex(std::string_view text);

// A real number: blanks around it, an optional sign, decimal digits with an
// optional point and exponent. Nothing for any other text, "inf", "nan" and
// hexadecimal forms included, nor for a value beyond a double's range. Read
// the same whatever the process's locale.
std::optional<double> ParseDialogReal(std::string_view text);

// The text a dialog shows for a stored real number: `fixedText` (the field's
// usual form, such as four decimals) when reading it back gives `value`, else
// the shortest text that does, so a field left alone stores what it showed.
std::string ShownReal(double value, std::string_view fixedText);
// The shortest text (at most 17 significant digits, scientific below 1E-5 or
// beyond 17 digits) that ParseDialogReal reads back as exactly `value`.
std::string ExactRealText(double value);

// Caption of the messages that refuse a text which is not a number: a
// refusal like any other.
inline constexpr const char* kNotANumberCaption = kRefusalCaption;

// "'text' 不是有效的整数值": stops OK at a field without a
// default (a number is all such a field can hold).
std::string NotAnIntegerMessage(std::string_view text);
// "<field>: 'text' 不是有效的整数值" and the floating point form.
std::string FieldNotAnIntegerMessage(std::string_view field, std::string_view text);
std::string FieldNotANumberMessage(std::string_view field, std::string_view text);

}  // namespace quelvar
