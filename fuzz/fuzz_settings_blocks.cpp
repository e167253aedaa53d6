// The settings tree a start reads, then a recorder run on the configuration
// it makes: blocks made of the input go through the per-block processing.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quelvar;
  const LiveConfig live = fuzz::ConfigFromSettingsText(std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz::RunRecorderBlocks(live, {data, size});
  return 0;
}
