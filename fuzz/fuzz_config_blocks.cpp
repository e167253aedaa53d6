// A configuration file as the settings menu loads it, then a recorder run on
// it: blocks made of the input go through the per-block processing, where a
// configuration's counts and rates index the ring, the triggers and the record.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "records/ConfigFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quelvar;
  static fuzz::ScratchFile file("config-blocks.QCG");
  const ConfigFileContent content = ReadConfigFile(file.Write(data, size));
  if (content.status != ConfigFileStatus::Ok) return 0;
  LiveConfig live;
  if (ApplyConfigRecord(*content.record, live)) {
    fuzz::TakeConfig(live);
    fuzz::RunRecorderBlocks(live, {data, size});
  }
  return 0;
}
