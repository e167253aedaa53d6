/*
 * Loads and saves four IOPanel integers under the application's registry key, and converts the
 * panel's text fields into those settings. A missing registry value or an unparsable field keeps
 * the IOPanelSettings default for that member. HexText and the parsers format and read the
 * hexadecimal and card-number fields.
 */
#include "setup/IOPanelSettings.h"

#include <cstdio>

#include "common/DialogNumbers.h"
#include "platform/RegistryKey.h"

namespace quelvar {

namespace {

// Every load and save goes through this subkey of the application's key.
std::string KeyPath(const std::string& appKeyName) { return "\\SOFTWARE\\" + appKeyName + "\\IOPanel"; }

}  // namespace

IOPanelSettings LoadIOPanelSettings(platform::RegistryStore& store, const std::string& appKeyName) {
  const platform::RegistryKey key(store, KeyPath(appKeyName));
  IOPanelSettings s;
  // value_or falls back to the struct's own default when the value is absent.
  s.Topmost = key.ReadInteger("Topmost").value_or(s.Topmost);
  s.IOBase = key.ReadInteger("IOBase").value_or(s.IOBase);
  s.WriteHex = key.ReadInteger("WriteHex").value_or(s.WriteHex);
  s.CardNo = key.ReadInteger("CardNo").value_or(s.CardNo);
  return s;
}

void SaveIOPanelSettings(platform::RegistryStore& store, const std::string& appKeyName, const IOPanelSettings& s) {
  platform::RegistryKey key(store, KeyPath(appKeyName));
  key.WriteInteger("Topmost", s.Topmost);
  key.WriteInteger("IOBase", s.IOBase);
  key.WriteInteger("WriteHex", s.WriteHex);
  key.WriteInteger("CardNo", s.CardNo);
}

std::string HexText(uint32_t value, int digits) {
  char text[16];
  // "%0*X" pads with zeros to at least `digits` digits: 0x110 with 4 digits gives "0110". Longer
  // values are not cut.
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// Text that is not hexadecimal reads as 0.
uint32_t HexFieldValue(std::string_view text) { return ParseDialogHex(text).value_or(0); }

uint16_t CardNumberOf(std::string_view text) {
  // Keeps only the low 16 bits: 65537 gives 1, and -1 gives 65535. Unparsable text gives 0.
  return static_cast<uint16_t>(static_cast<uint32_t>(ParseDialogInteger(text).value_or(0)) & 0xFFFFu);
}

IOPanelSettings IOPanelSettingsOfFields(bool topmost, std::string_view ioBase, std::string_view writeHex,
                                        std::string_view cardNo) {
  IOPanelSettings s;
  s.Topmost = topmost ? 1 : 0;
  // Only fields that parse replace the defaults; the check box always sets Topmost.
  if (const auto v = ParseDialogHex(ioBase)) s.IOBase = static_cast<int32_t>(*v);
  if (const auto v = ParseDialogHex(writeHex)) s.WriteHex = static_cast<int32_t>(*v);
  if (const auto v = ParseDialogInteger(cardNo)) s.CardNo = *v;
  return s;
}

}  // namespace quelvar
