/*
 * Reads and writes the experiment text as one registry string value under the FormSize key path of
 * the application's key. Loading falls back to the default text when the value is missing, empty
 * or refused by UnstorableTextMessage, and fills `refusal` only in the refused case.
 */
#include "acquisition/ExperimentText.h"

#include "common/StorableText.h"
#include "platform/RegistryKey.h"
#include "shell/WindowGeometry.h"

namespace quelvar {

namespace {
const char* const kDefaultExpText = "缺省试验条件";
const char* const kValueName = "ExpText";
}  // namespace

std::string LoadExperimentText(platform::RegistryStore& store, const std::string& appKeyName, std::string* refusal) {
  const platform::RegistryKey key(store, FormSizeKeyPath(appKeyName));
  std::string text = key.ReadString(kValueName).value_or("");
  if (text.empty()) return kDefaultExpText;
  std::string message = UnstorableTextMessage(kExpTextField, text);
  // An empty message means the text can be stored as it is.
  if (message.empty()) return text;
  if (refusal) *refusal = message + "；设置中的 " + kValueName + " 未读入，仍用 '" + kDefaultExpText + "'";
  return kDefaultExpText;
}

void SaveExperimentText(platform::RegistryStore& store, const std::string& appKeyName, const std::string& text) {
  platform::RegistryKey key(store, FormSizeKeyPath(appKeyName));
  key.WriteString(kValueName, text);
}

}  // namespace quelvar
