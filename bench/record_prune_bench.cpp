#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "BenchDir.h"
#include "records/RecordFile.h"
#include "records/RecordFileIndex.h"
#include "records/RecordFileNaming.h"
#include "records/RecordFilePrune.h"

namespace {

using namespace quelvar;

constexpr double kSecond = 1.0 / 86400;
constexpr double kFirstStart = 46000.25;  // a day count in 2025

// What naming and pruning read of a record: its header. The rest of a record
// costs the same whatever the directory holds, and is left out.
bool WriteHeaderFile(const std::string& path, double startTime) {
  RecordHeaderValues v;
  v.NumChn = 4, v.NumSamp = 100, v.BlockCount = 2, v.StartTime = startTime;
  const RecordFileHeader header = *MakeRecordFileHeader(v);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = ::write(fd, &header, sizeof header) == static_cast<ssize_t>(sizeof header);
  return ::close(fd) == 0 && ok;
}

// Naming plus pruning of one record, the directory holding `range(0)`
// valid records and FileNum the same, so that every record prunes one. Argument
// 1: the program's way, through the directory's index; 0: the directory read
// whole for each record (every name listed, every header read), as before the
// index.
void BM_NameAndPruneRecord(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  const bool indexed = state.range(1) != 0;
  bench::BenchDir dir;
  const std::string directory = dir.Path().string();
  double start = kFirstStart;
  for (int i = 0; i < records; ++i, start += kSecond) {
    if (!WriteHeaderFile(directory + "/" + RecordFileNameAt(*RecordSecondOf(start)), start)) {
      state.SkipWithError("cannot fill the directory");
      return;
    }
  }
  RecordFileIndexes indexes([&] { return start; });
  RecordFileNamer namer(indexed ? &indexes : nullptr);
  // The index is read at the run's first record, outside the timing.
  if (indexed) PruneRecordFiles(indexes, directory, records, "");
  for (auto _ : state) {
    const RecordNameTries tries = namer.Tries(directory, start);
    if (tries.count <= 0) {
      state.SkipWithError("no name");
      break;
    }
    const std::string name = tries.At(0);
    state.PauseTiming();
    const bool written = WriteHeaderFile(directory + "/" + name, start);
    state.ResumeTiming();
    if (!written) {
      state.SkipWithError("the name given was taken");
      break;
    }
    namer.Given(directory, name);
    const int deleted =
        indexed ? PruneRecordFiles(indexes, directory, records, name) : PruneRecordFiles(directory, records, name);
    if (deleted != 1) {
      state.SkipWithError("pruning did not delete one record");
      break;
    }
    start += kSecond;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NameAndPruneRecord)
    ->ArgsProduct({{1000, 10000, 20000}, {1, 0}})
    ->ArgNames({"records", "indexed"})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
