// The virtual AD card's replay file, block after block through a recorder
// run on the configuration in force, as a replaying start takes them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "acquisition/VirtualAdFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quelvar;
  static fuzz::ScratchFile file("replay-blocks.DAT");
  static const LiveConfig live = fuzz::SeedConfig();
  VirtualAdReplay replay;
  std::string status;
  if (OpenVirtualAdFile(file.Write(data, size), live, replay, status)) {
    fuzz::BlockRun run;
    if (run.Start(live)) {
      // The sequence word, then the rows the file gives.
      std::vector<uint16_t> block(1 + static_cast<size_t>(live.NumSamp) * static_cast<size_t>(live.NumChn));
      int32_t blocks = 0;
      while (ReadVirtualAdBlock(replay, block.data() + 1, block.size() - 1)) {
        if (++blocks > replay.VirtualAdBlocks) std::abort();
        block[0] = static_cast<uint16_t>(blocks - 1);
        run.Take(block);
      }
    }
  }
  CloseVirtualAdFile(replay);
  return 0;
}
