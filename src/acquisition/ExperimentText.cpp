#include "acquisition/ExperimentText.h"

#include "platform/RegistryKey.h"
#include "shell/WindowGeometry.h"

namespace quelvar {

namespace {
const char* const kDefaultExpText = "缺省试验条件";
const char* const kValueName = "ExpText";
}  // namespace

std::string LoadExperimentText(platform::RegistryStore& store, const std::string& appKeyName) {
  const platform::RegistryKey key(store, FormSizeKeyPath(appKeyName));
  std::string text = key.ReadString(kValueName).value_or("");
  return text.empty() ? kDefaultExpText : text;
}

void SaveExperimentText(platform::RegistryStore& store, const std::string& appKeyName, const std::string& text) {
  platform::RegistryKey key(store, FormSizeKeyPath(appKeyName));
  key.WriteString(kValueName, text);
}

}  // namespace quelvar
