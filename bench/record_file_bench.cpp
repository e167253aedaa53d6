#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

#include "BenchDir.h"
#include "records/RecordFile.h"
#include "records/RecordFileIndex.h"
#include "records/RecordWriter.h"

namespace {

using namespace quelvar;

// A record of about 10 MB: 328 blocks of 1000 rows of 16 words.
RecordPackage TenMegabyteRecord() {
  RecordHeaderValues v;
  v.NumChn = 16, v.NumSamp = 1000, v.BlockCount = 328, v.StartTime = 45000.5;
  RecordPackage package;
  package.header = *MakeRecordFileHeader(v);
  package.config.RecordSize = kConfigRecordSize;
  package.samples.resize(static_cast<size_t>(v.BlockCount) * v.NumSamp * v.NumChn);
  for (size_t i = 0; i < package.samples.size(); ++i) package.samples[i] = static_cast<uint16_t>(i * 7);
  package.comment = "benchmark";
  return package;
}

int64_t FileBytes(const RecordPackage& p) {
  return static_cast<int64_t>(sizeof p.header + sizeof p.config + p.samples.size() * 2 + 4 + p.comment.size());
}

// The record writer: temporary file, fsync, no-replace rename, directory fsync.
void BM_WriteRecordFile(benchmark::State& state) {
  const RecordPackage record = TenMegabyteRecord();
  bench::BenchDir dir;
  for (auto _ : state) {
    state.PauseTiming();
    RecordPackage package = record;  // the writer owns its package
    state.ResumeTiming();
    const WriteResult result = WriteRecordFile(dir.Path().string(), std::move(package));
    if (!result.ok) state.SkipWithError(result.error.c_str());
    state.PauseTiming();
    std::filesystem::remove(dir.Path() / result.fileName);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * FileBytes(record));
}
BENCHMARK(BM_WriteRecordFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The recorder's side of a record while the disk takes nothing (the writer
// threads held before they write): what the window's thread pays per record
// must not depend on the disk, nor grow with the records waiting (Arg: how
// many already wait). The records left are written as drafts after timing.
void BM_RecordWriterStartWhileTheDiskIsHeld(benchmark::State& state) {
  const RecordPackage record = TenMegabyteRecord();
  bench::BenchDir dir;
  RecordFileIndexes indexes;
  RecordWriterLimits limits;
  limits.memoryBytes = uint64_t{64} << 30;  // no intake hold within the benchmark
  RecordWriter writer(indexes, limits);
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
  writer.SetBeforeWriting([&] {
    std::unique_lock lock(mutex);
    opened.wait(lock, [&] { return open; });
  });
  const auto waiting = static_cast<int>(state.range(0));
  for (int i = 0; i < waiting; ++i) {
    RecordPackage small;
    small.header = record.header;
    writer.Start(dir.Path().string(), std::move(small), 1000000, {});
  }
  for (auto _ : state) {
    state.PauseTiming();
    RecordPackage package = record;
    state.ResumeTiming();
    writer.Start(dir.Path().string(), std::move(package), 1000000, {});
  }
  // Past the timed loop: the disk is let go and the records left as drafts.
  {
    std::lock_guard lock(mutex);
    open = true;
  }
  opened.notify_all();
  writer.End(std::chrono::milliseconds(0));
}
BENCHMARK(BM_RecordWriterStartWhileTheDiskIsHeld)
    ->Arg(0)
    ->Arg(1000)
    ->Iterations(8)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The same bytes written straight into the target with fwrite; argument 1
// adds an fsync before the close, the writer's one unavoidable cost.
void BM_PlainSequentialWrite(benchmark::State& state) {
  const RecordPackage record = TenMegabyteRecord();
  const bool sync = state.range(0) != 0;
  bench::BenchDir dir;
  const std::string path = (dir.Path() / RecordFileName(record.header.StartTime)).string();
  const uint32_t commentBytes = static_cast<uint32_t>(record.comment.size());
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
      state.SkipWithError("cannot create the file");
      break;
    }
    std::fwrite(&record.header, sizeof record.header, 1, f);
    std::fwrite(&record.config, sizeof record.config, 1, f);
    std::fwrite(record.samples.data(), 2, record.samples.size(), f);
    std::fwrite(&commentBytes, 4, 1, f);
    std::fwrite(record.comment.data(), 1, record.comment.size(), f);
    if (sync) {
      std::fflush(f);
      ::fsync(::fileno(f));
    }
    std::fclose(f);
    state.PauseTiming();
    std::filesystem::remove(path);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * FileBytes(record));
}
BENCHMARK(BM_PlainSequentialWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
