/*
 * Reads dialog numbers from text without depending on locale, and turns stored reals back into
 * text that reads back exactly. Integer and hex parsing build the value digit by digit in 64 bits
 * and stop as soon as it leaves range. Real parsing screens the characters before std::from_chars.
 * ExactRealText and ShownReal use ParseDialogReal as their round-trip test, so changing what it
 * accepts changes what they return.
 */
#include "common/DialogNumbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "common/NumberFormat.h"

namespace quelvar {

namespace {

std::string_view Trimmed(std::string_view text) {
  // Only ASCII space, tab, CR and LF are trimmed; any other blank makes the text fail to parse.
  const auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<int32_t> ParseDialogInteger(std::string_view text) {
  text = Trimmed(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + (ch - '0');
    // INT32_MAX + 1 is let through so that "-2147483648" parses, and the range check below then
    // refuses the positive form. Stopping here also keeps a long run of digits from overflowing
    // the 64-bit accumulator.
    if (value > int64_t{INT32_MAX} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::optional<uint32_t> ParseDialogHex(std::string_view text) {
  text = Trimmed(text);
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char ch : text) {
    const int digit = HexDigit(ch);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<uint64_t>(digit);
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

std::optional<double> ParseDialogReal(std::string_view text) {
  text = Trimmed(text);
  // from_chars refuses a leading '+', so it is dropped here; "+-1" is refused explicitly, since
  // from_chars would read the rest as -1.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  // from_chars alone would take "inf" and "nan".
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    // A sign is allowed only first or straight after an exponent letter: "1e-5" passes, "1-5" is
    // refused.
    const bool sign = (ch == '-' || ch == '+') && (i == 0 || text[i - 1] == 'e' || text[i - 1] == 'E');
    if (!(ch >= '0' && ch <= '9') && ch != '.' && ch != 'e' && ch != 'E' && !sign) return std::nullopt;
  }
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string ExactRealText(double value) {
  if (!std::isfinite(value)) return FormatGeneral(value, 15);
  // 17 significant digits always read back; fewer give the text a user expects.
  for (int digits = 15; digits <= 17; ++digits) {
    std::string text = FormatGeneral(value, digits);
    if (ParseDialogReal(text) == value) return text;
  }
  // The formatter rounds twice, so its last digit can be one off; the library's
  // shortest form is exact by definition.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string ShownReal(double value, std::string_view fixedText) {
  // The usual form is kept only on an exact round trip: "1.2500" for 1.25 is kept, while 1.23456
  // with "1.2346" falls back to ExactRealText.
  if (ParseDialogReal(fixedText) == value) return std::string(fixedText);
  return ExactRealText(value);
}

std::string NotAnIntegerMessage(std::string_view text) { return "'" + std::string(text) + "' 不是有效的整数值"; }

std::string FieldNotAnIntegerMessage(std::string_view field, std::string_view text) {
  return std::string(field) + ": " + NotAnIntegerMessage(text);
}

std::string FieldNotANumberMessage(std::string_view field, std::string_view text) {
  return std::string(field) + ": '" + std::string(text) + "' 不是有效的浮点数值";
}

}  // namespace quelvar
