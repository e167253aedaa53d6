/*
 * Formats and reads the colour-and-font dialog's texts. Colours are shown as eight hex digits and
 * slot counts as decimals, and each slot gets its use and the channels drawn in it. Fonts are
 * converted between their stored name, size and style bits and the platform chooser's form.
 * Reading never fails outright: an unreadable colour gives kBadColorTextValue and an unreadable
 * count gives the count in force. A chosen font is taken only if its name passes
 * UnstorableTextMessage.
 */
#include "view/ColorDialogRules.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "common/StorableText.h"
#include "view/Palette.h"

namespace quelvar {

namespace {

// Succeeds only when the whole text is one number in `base`. With base 16, "1A2B" gives 0x1A2B,
// but "0x1A" stops at the 'x' and fails. Trailing spaces, empty text and values that do not fit in
// T also fail.
template <typename T>
bool ParseWhole(const std::string& text, int base, T& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  const auto [end, error] = std::from_chars(first, last, value, base);
  return !text.empty() && error == std::errc() && end == last;
}

}  // namespace

std::string ColorHexText(uint32_t color) {
  char text[9];
  // Nine bytes hold the eight digits and the terminating NUL; for example, 0xFF gives "000000FF".
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(color));
  return text;
}

uint32_t ParseColorText(const std::string& text) {
  uint32_t value = 0;
  // A nine-digit text such as "100000000" exceeds 32 bits and falls back like any other bad text.
  return ParseWhole(text, 16, value) ? value : kBadColorTextValue;
}

int32_t ParseColorNumText(const std::string& text, int32_t colorNumInForce) {
  int32_t value = 0;
  // Both paths go through ClampColorNum, so the fallback count is clamped as well.
  return ClampColorNum(ParseWhole(text, 10, value) ? value : colorNumInForce);
}

std::string SlotUseText(int slot) {
  switch (slot) {
    case kSlotScale:
      return "刻度线颜色";
    case kSlotText:
      return "文字颜色";
    case kSlotRedMark:
      return "红标线颜色";
    case kSlotYellowMark:
      return "黄标线颜色";
    default:
      // Curve slots are numbered from the first slot after the system ones, so slot
      // kSystemColorSlots reads "第0号曲线".
      return "第" + std::to_string(slot - kSystemColorSlots) + "号曲线";
  }
}

std::string SlotNumberText(int slot) { return "颜色号" + std::to_string(slot); }

std::string SlotChannelsText(const LiveConfig& config, int slot) {
  std::string text = "对应:";
  // System slots list no channels.
  if (slot < kSystemColorSlots) return text + " (系统)";
  const int analogNum = std::clamp(config.Analog_Num, 0, kMaxAnalogChannels);
  const int switchNum = std::clamp(config.SW_Num, 0, kMaxSwitchInputs);
  // Listed are the channels the renderer draws in this slot: analog key n,
  // switch input s with the key Analog_Num + s. A slot at or beyond the count
  // in force serves no channel.
  for (int n = 0; n < analogNum; ++n) {
    // Analog names end with "," and switch names with "*", so the two kinds can be told apart in
    // one line.
    if (ChannelColorSlot(config.ColorNum, n) == slot) {
      text += " " + config.AnalogChannelTable[static_cast<size_t>(n)].ChnName + ",";
    }
  }
  for (int s = 0; s < switchNum; ++s) {
    if (ChannelColorSlot(config.ColorNum, analogNum + s) == slot) {
      text += " " + config.SwitchChannelTable[static_cast<size_t>(s)].SWName + "*";
    }
  }
  return text;
}

std::string ColorNoteText(int32_t analogNum) {
  return "注:每曲线1色需" + std::to_string(static_cast<int64_t>(analogNum) + kSystemColorSlots) + "种方案";
}

platform::FontChoice FontChoiceOf(const std::string& name, int32_t size, uint8_t style) {
  platform::FontChoice font;
  font.name = name;
  font.size = size;
  font.bold = (style & kFontBold) != 0;
  font.italic = (style & kFontItalic) != 0;
  font.underline = (style & kFontUnderline) != 0;
  font.strikeOut = (style & kFontStrikeOut) != 0;
  return font;
}

void TakeFontChoice(const platform::FontChoice& choice, std::string& name, int32_t& size, uint8_t& style) {
  name = choice.name;
  size = choice.size;
  style = static_cast<uint8_t>((choice.bold ? kFontBold : 0) | (choice.italic ? kFontItalic : 0) |
                               (choice.underline ? kFontUnderline : 0) | (choice.strikeOut ? kFontStrikeOut : 0));
}

std::string FontFieldOfCaption(std::string_view caption) {
  std::string field;
  for (size_t i = 0; i < caption.size(); ++i) {
    // "&&" is a '&' shown; a lone '&' marks the accelerator.
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    field += caption[i];
  }
  constexpr std::string_view kSetVerb = "设置";
  // A caption that is only "设置" keeps it, so the field name is never left empty by the strip.
  if (field.starts_with(kSetVerb) && field.size() > kSetVerb.size()) field.erase(0, kSetVerb.size());
  return field;
}

platform::FontChoice ChooseStorableFont(platform::UiHost& ui, const platform::FontChoice& current,
                                        std::string_view field) {
  const std::optional<platform::FontChoice> chosen = ui.ChooseFont(current);
  // The chooser returns nothing when cancelled, and the current font is kept.
  if (!chosen) return current;
  const std::string refusal = UnstorableTextMessage(field, chosen->name);
  // An empty message means the name can be stored.
  if (refusal.empty()) return *chosen;
  ui.MessageBox(refusal, kUnstorableTextCaption, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
  return current;
}

}  // namespace quelvar
