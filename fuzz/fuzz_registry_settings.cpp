// The settings a start reads from the settings tree, with the tree's file
// holding the input: every value is read by itself and the configuration it
// makes is laid out and prepared for a start.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quelvar;
  const LiveConfig live = fuzz::ConfigFromSettingsText(std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz::PrepareRuns(live);
  return 0;
}
