// The station stream as a recording viewer takes it: the station's
// configuration starts a recorder run and every block it sends goes through
// the per-block processing. The first byte picks the size of the pieces.
#include <cstddef>
#include <cstdint>

#include "FuzzHosts.h"
#include "FuzzSupport.h"
#include "net/GrayCode.h"
#include "net/LzssCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quelvar;
  const GrayTables& gray = fuzz::Gray();
  fuzz::InputReader in(data, size);
  const size_t piece = 1 + size_t{in.Byte()} * 97;
  LiveConfig config = fuzz::SeedConfig();
  LzssCodec codec;
  fuzz::BlockRun run;
  fuzz::ViewerWindow window(config);
  window.run = &run;
  ViewerReceiver receiver(window, config, codec, gray);
  window.Attach(receiver);
  receiver.Open();
  while (!in.Empty()) {
    const auto bytes = in.Take(piece);
    receiver.Feed(bytes.data(), bytes.size());
  }
  return 0;
}
