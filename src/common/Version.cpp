/*
 * Formats the version as the major and minor numbers joined by a dot.
 */
#include "common/Version.h"

namespace quelvar {

std::string VersionText() { return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor); }

}  // namespace quelvar
