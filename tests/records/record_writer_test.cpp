#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "record_file_support.h"
#include "records/RecordFile.h"
#include "records/RecordFileCheck.h"
#include "records/RecordFileIndex.h"
#include "records/RecordFilePrune.h"
#include "records/RecordWriter.h"

namespace quelvar {
namespace {

using test::MakePackage;
using test::RecordDir;
using test::SomeStartTime;

// What the writer threads report, collected under a lock.
class Results {
 public:
  RecordWriter::Done Collector() {
    return [this](WriteResult result) {
      std::lock_guard lock(mutex_);
      results_.push_back(std::move(result));
    };
  }
  std::vector<WriteResult> Taken() {
    std::lock_guard lock(mutex_);
    return results_;
  }

 private:
  std::mutex mutex_;
  std::vector<WriteResult> results_;
};

TEST(RecordWriter, WritesEveryRecordStartedAtOnceAndReportsEachOnce) {
  constexpr int kRecords = 8;
  RecordDir dir;
  Results results;
  RecordWriter writer;
  // Records of one second, and one a second later, all completing together:
  // their threads compete for the names.
  for (int i = 0; i < kRecords; ++i) {
    const double start = SomeStartTime() + (i == 0 ? 1.0 / 86400 : 0.0);
    writer.Start(dir.Str(), MakePackage(1, 2 + i, 50, 4, start, "record " + std::to_string(i)), 400,
                 results.Collector());
  }
  writer.JoinAll();
  EXPECT_EQ(writer.Running(), 0u);

  const std::vector<WriteResult> taken = results.Taken();
  ASSERT_EQ(taken.size(), static_cast<size_t>(kRecords));
  std::set<std::string> written;
  std::set<int32_t> blockCounts;
  for (const WriteResult& result : taken) {
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_FALSE(result.writtenSynchronously);
    written.insert(result.fileName);
    ConfigRecord config;
    RecordFileHeader header;
    EXPECT_TRUE(ReadRecordConfig(dir.File(result.fileName), config, &header)) << result.fileName;
    blockCounts.insert(header.BlockCount);
  }
  EXPECT_EQ(written, dir.Names());
  EXPECT_EQ(written.size(), static_cast<size_t>(kRecords));
  EXPECT_EQ(blockCounts.size(), static_cast<size_t>(kRecords));  // every record, none twice
}

TEST(RecordWriter, PrunesAfterWritingAndKeepsTheNewRecord) {
  RecordDir dir;
  // Twenty records older than the new one, and one that is older still but
  // was written later: pruning goes by start time.
  for (int i = 0; i < 20; ++i) {
    const WriteResult old = WriteRecordFile(dir.Str(), MakePackage(0, 1, 10, 2, SomeStartTime() - 1 - i * 0.05));
    ASSERT_TRUE(old.ok) << old.error;
  }
  const std::set<std::string> before = dir.Names();
  const std::string oldest = RecordFileName(SomeStartTime() - 1 - 19 * 0.05);
  ASSERT_TRUE(before.count(oldest));

  Results results;
  {
    RecordWriter writer;
    writer.Start(dir.Str(), MakePackage(0, 1, 10, 2, SomeStartTime()), 20, results.Collector());
  }  // the destructor waits for the thread
  const std::vector<WriteResult> taken = results.Taken();
  ASSERT_EQ(taken.size(), 1u);
  ASSERT_TRUE(taken[0].ok) << taken[0].error;

  std::set<std::string> expected = before;
  expected.erase(oldest);
  expected.insert(taken[0].fileName);
  EXPECT_EQ(dir.Names(), expected);
}

TEST(RecordWriter, ReportsAFailedWriteAndPrunesNothing) {
  RecordDir dir;
  for (int i = 0; i < 25; ++i) {
    ASSERT_TRUE(WriteRecordFile(dir.Str(), MakePackage(0, 1, 10, 2, SomeStartTime() - i)).ok);
  }
  const std::set<std::string> before = dir.Names();
  RecordPackage broken = MakePackage(0, 2, 10, 2, SomeStartTime());
  broken.samples.resize(3);

  Results results;
  RecordWriter writer;
  writer.Start(dir.Str(), std::move(broken), 20, results.Collector());
  writer.JoinAll();
  const std::vector<WriteResult> taken = results.Taken();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_FALSE(taken[0].ok);
  EXPECT_FALSE(taken[0].error.empty());
  EXPECT_EQ(dir.Names(), before);
}

TEST(RecordWriter, StartsAgainAfterJoiningAndReapsWhatFinished) {
  RecordDir dir;
  Results results;
  RecordWriter writer;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 4; ++i) {
      writer.Start(dir.Str(), MakePackage(0, 1, 10, 2, SomeStartTime() + round), 400, results.Collector());
    }
    if (round != 1) writer.JoinAll();  // round 1's threads are reaped by round 2's starts or joined later
  }
  writer.JoinAll();
  EXPECT_EQ(writer.Running(), 0u);
  EXPECT_EQ(results.Taken().size(), 12u);
  EXPECT_EQ(dir.Names().size(), 12u);
}

// --- Pruning after a clock correction, a restart, another instance -------

// One second as a day count.
constexpr double kSecond = 1.0 / 86400;

// Writes one record starting `seconds` after SomeStartTime() with the clock
// reading that time, through `writer`; its name.
std::string WriteAt(RecordWriter& writer, const RecordDir& dir, double& clock, double seconds, int32_t fileNum) {
  clock = SomeStartTime() + seconds * kSecond;
  Results results;
  writer.Start(dir.Str(), MakePackage(0, 1, 10, 2, clock), fileNum, results.Collector());
  writer.JoinAll();
  const std::vector<WriteResult> taken = results.Taken();
  EXPECT_TRUE(taken.size() == 1 && taken[0].ok);
  return taken.empty() ? std::string() : taken[0].fileName;
}

struct ClockCase {
  const char* what;
  double firstRunAhead;    // seconds the clock of the first run's records ran ahead
  std::vector<int> later;  // the records of each later run, under the right clock
  bool restart;            // each later run a new run of the program
};

// Mended: with the directory at FileNum, pruning by start time alone deleted
// each record written after the clock was set back when the next one came;
// then "this run's records last" was kept in memory, so a restart deleted the
// newest records while 15 of 20 wrongly dated ones stayed. The order is now
// the files': records dated ahead of the clock go first.
TEST(RecordWriter, AClockSetBackDeletesNoNewRecordAcrossRestarts_MendedRestartDeletedTheNewestRecords) {
  constexpr int kFileNum = 20;
  const ClockCase cases[] = {
      {"a clock a day ahead, then 5 records, a restart and 5 more", 86400, {5, 5}, true},
      {"a clock a day ahead, set right for the next run", 86400, {20}, true},
      {"a clock stepped back an hour in the run", 3600, {20}, false},
      {"a clock stepped back an hour, then a restart", 3600, {20}, true},
      {"a clock that only goes forward", -86400, {20}, true},
  };
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(c.what);
    RecordDir dir;
    double clock = 0;
    auto indexes = std::make_unique<RecordFileIndexes>([&] { return clock; });
    auto writer = std::make_unique<RecordWriter>(*indexes);
    std::vector<std::string> first;
    for (int i = 0; i < kFileNum; ++i) first.push_back(WriteAt(*writer, dir, clock, c.firstRunAhead + i, kFileNum));
    ASSERT_EQ(dir.Names().size(), static_cast<size_t>(kFileNum));
    std::set<std::string> written;
    int at = 0;
    for (const int records : c.later) {
      if (c.restart) {
        writer.reset();
        indexes = std::make_unique<RecordFileIndexes>([&] { return clock; });
        writer = std::make_unique<RecordWriter>(*indexes);
      }
      for (int i = 0; i < records; ++i, ++at) {
        written.insert(WriteAt(*writer, dir, clock, at, kFileNum));
        const std::set<std::string> names = dir.Names();
        for (const std::string& name : written) EXPECT_TRUE(names.count(name)) << name << " deleted after " << at;
        EXPECT_EQ(names.size(), static_cast<size_t>(kFileNum));
      }
    }
    // What is left of the first run: its latest records (a clock only going
    // forward: none of them were ahead, and they are the oldest).
    std::set<std::string> expected = written;
    expected.insert(first.end() - (kFileNum - at), first.end());
    EXPECT_EQ(dir.Names(), expected);
  }
}

// Mended: two instances on one directory each pruned the other's records
// first, by start time, and its own last, so each deleted the other's newest
// records while older ones stayed. Both now prune by the files alone.
TEST(RecordWriter, TwoInstancesPruneByTheSameRule_MendedEachDeletedTheOthersNewest) {
  constexpr int kFileNum = 20;
  RecordDir dir;
  double clock = 0;
  RecordFileIndexes indexesA([&] { return clock; });
  RecordFileIndexes indexesB([&] { return clock; }, false);  // one without the watch
  RecordWriter a(indexesA);
  RecordWriter b(indexesB);
  // Twenty records of a clock a day ahead, then the two take turns.
  std::vector<std::string> ahead;
  for (int i = 0; i < kFileNum; ++i) ahead.push_back(WriteAt(a, dir, clock, 86400 + i, kFileNum));
  std::vector<std::string> later;
  for (int i = 0; i < 30; ++i) {
    later.push_back(WriteAt(i % 2 ? b : a, dir, clock, i, kFileNum));
    // The wrongly dated records go first, oldest first; then the oldest of the later ones.
    std::set<std::string> expected(later.end() - std::min(i + 1, kFileNum), later.end());
    if (i + 1 < kFileNum) expected.insert(ahead.begin() + i + 1, ahead.end());
    EXPECT_EQ(dir.Names(), expected) << "after record " << i << " of instance " << (i % 2 ? "B" : "A");
  }
}

// --- Names in a flood of records -----------------------------------------

// Seconds after SomeStartTime(), as a record-file name.
std::string NameAt(double seconds) { return RecordFileName(SomeStartTime() + seconds / 86400.0); }

// Records started together (each group is joined before the next starts);
// the names they get, in the order they were started.
struct FloodGroup {
  std::vector<double> starts;  // seconds after SomeStartTime()
  std::vector<double> names;   // likewise, the second each record is named after
};

struct FloodCase {
  const char* what;
  int32_t fileNum;
  std::vector<FloodGroup> groups;
  bool restartBetweenGroups = false;       // a new writer (a new run of the program) for each group
  bool deleteNewestBetweenGroups = false;  // the user deletes the newest file
};

// Thirty records a tenth of a second apart: named 0 to 29 s, of which a
// FileNum of 20 keeps the names 10 to 29.
FloodGroup Burst() {
  FloodGroup burst;
  for (int i = 0; i < 30; ++i) {
    burst.starts.push_back(i / 10.0);
    burst.names.push_back(i);
  }
  return burst;
}

TEST(RecordWriterNames, MendedRecordsOfAFloodAreNamedInTheirOrderNeverBeforeTheirSecond) {
  const FloodCase cases[] = {
      {"names in one second", 400, {{{0.1, 0.3, 0.5, 0.7, 0.9}, {0, 1, 2, 3, 4}}}},
      {"a burst, then a record after it",
       400,
       {{{0.0, 0.4, 0.8, 1.2, 1.6, 2.0, 2.4, 2.8}, {0, 1, 2, 3, 4, 5, 6, 7}}, {{20.0}, {20}}}},
      {"a burst, then records within the names it ran ahead",
       400,
       {{{0.0, 0.1, 0.2, 0.3, 0.4, 0.5}, {0, 1, 2, 3, 4, 5}}, {{3.5, 4.0}, {6, 7}}}},
      // Pruning frees the burst's first names (0 to 9): a later record
      // does not go back to its own second among them.
      {"a burst after a prune", 20, {Burst(), {{5.0, 5.5, 6.0}, {30, 31, 32}}, {{40.0}, {40}}}},
      // The directory's newest name holds across a restart, the names given
      // across a user's deletion of the newest file.
      {"a burst after a prune and a restart", 20, {Burst(), {{5.0}, {30}}}, true},
      {"after the newest file is deleted", 400, {{{0.0, 0.2, 0.4}, {0, 1, 2}}, {{1.0}, {3}}}, false, true},
  };
  for (const FloodCase& c : cases) {
    SCOPED_TRACE(c.what);
    RecordDir dir;
    auto writer = std::make_unique<RecordWriter>();
    std::mutex mutex;
    std::string lastName;
    for (const FloodGroup& group : c.groups) {
      if (c.restartBetweenGroups) writer = std::make_unique<RecordWriter>();
      if (c.deleteNewestBetweenGroups && !lastName.empty()) std::filesystem::remove(dir.File(lastName));
      std::vector<std::string> names(group.starts.size());
      for (size_t i = 0; i < group.starts.size(); ++i) {
        const double start = SomeStartTime() + group.starts[i] / 86400.0;
        writer->Start(dir.Str(), MakePackage(0, 1, 10, 2, start), c.fileNum, [&, i](WriteResult result) {
          EXPECT_TRUE(result.ok) << result.error;
          std::lock_guard lock(mutex);
          names[i] = result.fileName;
        });
      }
      writer->JoinAll();
      for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(names[i], NameAt(group.names[i])) << "record " << i << " of " << group.starts[i] << " s";
        EXPECT_GE(names[i], NameAt(group.starts[i])) << "named before its own second";
      }
      lastName = names.back();
    }
    // The record-file manager lists by name: that is the records' order.
    std::vector<std::pair<double, std::string>> byTime;
    for (const std::string& name : dir.Names()) {
      ConfigRecord config;
      RecordFileHeader header;
      ASSERT_TRUE(ReadRecordConfig(dir.File(name), config, &header)) << name;
      byTime.emplace_back(header.StartTime, name);
    }
    std::sort(byTime.begin(), byTime.end());
    for (size_t i = 1; i < byTime.size(); ++i) EXPECT_LT(byTime[i - 1].second, byTime[i].second);
    EXPECT_LE(byTime.size(), static_cast<size_t>(c.fileNum));
  }
}

}  // namespace
}  // namespace quelvar
