#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchDir.h"
#include "platform/ReadAheadFile.h"

namespace {

using namespace quelvar;
using platform::ReadAheadFile;

// A block of the widest row: 1000 rows of 112 words.
constexpr size_t kBlockBytes = size_t{1000} * 112 * 2;
constexpr uint64_t kBlocks = 64;

// What taking a replayed block costs the window's thread once the reader
// has read it: the copy out of the reader's ring under its lock. The reader's
// own reads (waited for out of the timing) are not the window's.
void BM_ReplayTakeReadBlock(benchmark::State& state) {
  bench::BenchDir dir;
  const std::string path = (dir.Path() / "replay.DAT").string();
  std::ofstream(path, std::ios::binary) << std::string(kBlockBytes * kBlocks, '\x5a');
  std::vector<uint16_t> out(kBlockBytes / 2);
  std::unique_ptr<ReadAheadFile> reader;
  const auto restart = [&] {
    reader = ReadAheadFile::Start(::open(path.c_str(), O_RDONLY | O_CLOEXEC),
                                  {.offset = 0, .chunkBytes = kBlockBytes, .chunks = kBlocks, .ahead = 16});
  };
  restart();
  for (auto _ : state) {
    state.PauseTiming();
    if (!reader->WaitUntilReady(1, std::chrono::seconds(20))) state.SkipWithError("reader stuck");
    state.ResumeTiming();
    if (reader->TryTake(out.data()) != ReadAheadFile::Take::Chunk) {
      state.PauseTiming();
      restart();
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBlockBytes));
}
BENCHMARK(BM_ReplayTakeReadBlock)->Unit(benchmark::kMicrosecond);

}  // namespace
