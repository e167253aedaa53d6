#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "BenchDir.h"
#include "platform/AtomicFile.h"
#include "records/RecordFile.h"
#include "records/RecordFileIndex.h"
#include "records/RecordFileNaming.h"
#include "records/RecordFilePrune.h"
#include "records/RecordWriter.h"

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

// Fills the directory with `records` headers a second apart from `start`,
// which is left at the second after the last.
bool FillWithRecords(const std::string& directory, int records, double& start) {
  for (int i = 0; i < records; ++i, start += kSecond) {
    if (!WriteHeaderFile(directory + "/" + RecordFileNameAt(*RecordSecondOf(start)), start)) return false;
  }
  return true;
}

// The record's file as the program makes it: a draft (created, written,
// synced) given the first free of the names, by AtomicFile. Its name; empty
// when it could not be made.
std::string PublishHeaderFile(const std::string& directory, const RecordNameTries& tries, double startTime) {
  RecordHeaderValues v;
  v.NumChn = 4, v.NumSamp = 100, v.BlockCount = 2, v.StartTime = startTime;
  const RecordFileHeader header = *MakeRecordFileHeader(v);
  const std::string_view buffers[] = {std::string_view(reinterpret_cast<const char*>(&header), sizeof header)};
  std::string published, error;
  if (!platform::CreateFileAtomically(
          directory, [&](int i) { return tries.At(i); }, tries.count, buffers, published, error)) {
    return {};
  }
  return published;
}

// Naming plus pruning of one record, the directory holding `range(0)`
// valid records and FileNum the same, so that every record prunes one; each
// record's file is made by AtomicFile under the name the namer gave, outside
// the timing. Argument 1, the program's way, through the directory's index:
// 1 watched through inotify, 2 followed by the directory's time (where
// inotify cannot be had or misses other machines); 0: the directory read
// whole for each record (every name listed, every header read), as before
// the index.
void BM_NameAndPruneRecord(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  const int mode = static_cast<int>(state.range(1));
  bench::BenchDir dir;
  const std::string directory = dir.Path().string();
  double start = kFirstStart;
  if (!FillWithRecords(directory, records, start)) {
    state.SkipWithError("cannot fill the directory");
    return;
  }
  RecordFileIndexes indexes([&] { return start; }, mode == 1);
  RecordFileNamer namer(mode != 0 ? &indexes : nullptr);
  // The index is read at the run's first record, outside the timing.
  if (mode != 0) PruneRecordFiles(indexes, directory, records, "");
  for (auto _ : state) {
    const RecordNameTries tries = namer.Tries(directory, start);
    if (tries.count <= 0) {
      state.SkipWithError("no name");
      break;
    }
    state.PauseTiming();
    const std::string name = PublishHeaderFile(directory, tries, start);
    state.ResumeTiming();
    if (name.empty()) {
      state.SkipWithError("the record could not be written");
      break;
    }
    namer.Given(directory, name);
    const int deleted =
        mode != 0 ? PruneRecordFiles(indexes, directory, records, name) : PruneRecordFiles(directory, records, name);
    if (deleted != 1) {
      state.SkipWithError("pruning did not delete one record");
      break;
    }
    start += kSecond;
  }
  state.SetItemsProcessed(state.iterations());
  if (mode != 0) state.counters["listings"] = static_cast<double>(indexes.Of(directory).Listings());
}
BENCHMARK(BM_NameAndPruneRecord)
    ->ArgsProduct({{1000, 10000, 20000}, {1, 2, 0}})
    ->ArgNames({"records", "mode"})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// A flood of records through the program's writer (drafts written side by
// side, named and pruned in turn), into a directory that holds `range(0)`
// records with FileNum 20,000 (so a full one prunes one per record, an empty
// one none), its index watched (mode 1) or followed by its time (mode 2).
// One iteration is 20 records of 16 channels by 1000 samples by 10 blocks
// (320 kB each); set QUELVAR_BENCH_DIR to the file system to measure (a FUSE
// view, a share).
void BM_RecordFlood(benchmark::State& state) {
  constexpr int kFileNum = 20000;
  constexpr int kBatch = 20;
  const int records = static_cast<int>(state.range(0));
  const int mode = static_cast<int>(state.range(1));
  bench::BenchDir dir;
  const std::string directory = dir.Path().string();
  double start = kFirstStart;
  if (!FillWithRecords(directory, records, start)) {
    state.SkipWithError("cannot fill the directory");
    return;
  }
  RecordHeaderValues v;
  v.NumChn = 16, v.NumSamp = 1000, v.BlockCount = 10;
  RecordPackage record;
  record.config.RecordSize = kConfigRecordSize;
  record.samples.assign(static_cast<size_t>(v.BlockCount) * v.NumSamp * v.NumChn, 0x1234);
  RecordFileIndexes indexes([&] { return start; }, mode == 1);
  RecordWriter writer(indexes);
  // The index is read at the run's first record (every header once), outside the timing.
  PruneRecordFiles(indexes, directory, kFileNum, "");
  int failed = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i, start += kSecond) {
      v.StartTime = start;
      RecordPackage package = record;
      package.header = *MakeRecordFileHeader(v);
      writer.Start(directory, std::move(package), kFileNum, [&failed](WriteResult result) { failed += !result.ok; });
    }
    writer.JoinAll();
  }
  writer.End(std::chrono::milliseconds(0));
  if (failed > 0) state.SkipWithError("a record was not written");
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.counters["listings"] = static_cast<double>(indexes.Of(directory).Listings());
}
BENCHMARK(BM_RecordFlood)
    ->ArgsProduct({{0, 20000}, {1, 2}})
    ->ArgNames({"records", "mode"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
