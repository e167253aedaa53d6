#pragma once

#include <string>

#include "platform/RegistryStore.h"

namespace quelvar {

// The experiment's conditions, which head every record's description. They
// are kept as "ExpText" under "\FormSize"; a missing or empty text reads as
// the default one.
std::string LoadExperimentText(platform::RegistryStore& store, const std::string& appKeyName);
void SaveExperimentText(platform::RegistryStore& store, const std::string& appKeyName, const std::string& text);

}  // namespace quelvar
