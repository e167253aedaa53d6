#pragma once

#include <string>

#include "platform/RegistryStore.h"

namespace quelvar {

// The field's name in a refusal.
inline constexpr const char* kExpTextField = "试验条件";

// The experiment's conditions, which head every record's description. They
// are kept as "ExpText" under "\FormSize"; a missing or empty text reads as
// the default one. So does a stored text with a character the records' GBK
// cannot hold: `refusal` (when given) then gets its message.
std::string LoadExperimentText(platform::RegistryStore& store, const std::string& appKeyName,
                               std::string* refusal = nullptr);
void SaveExperimentText(platform::RegistryStore& store, const std::string& appKeyName, const std::string& text);

}  // namespace quelvar
