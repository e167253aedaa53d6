#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ThreadGateForTest.h"
#include "record_file_support.h"
#include "records/RecordDraftRecovery.h"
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

// --- A flood faster than the writer, and the program's end ------------------

// Holds the writer's naming, as a directory whose naming is slow would: the
// records pile up behind it until the test lets the naming go on.
using NamingGate = ThreadGate;

// The threads of this process.
size_t ProcessThreads() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

size_t DraftsIn(const RecordDir& dir) {
  size_t n = 0;
  for (const std::string& name : dir.Names()) n += name.find(".tmp-") != std::string::npos;
  return n;
}

// A record of the flood: `i` tenths of a second after SomeStartTime(), its
// number in its comment and block count.
RecordPackage FloodRecord(int i) {
  return MakePackage(0, 1 + i, 10, 2, SomeStartTime() + i / 10.0 / 86400.0, "record " + std::to_string(i));
}

// The records of the directory by name (the record-file manager's order):
// their comments and whether their start times rise with their names.
std::vector<std::string> CommentsByName(const RecordDir& dir, bool& timesRise) {
  std::vector<std::string> comments;
  timesRise = true;
  double last = -1;
  for (const std::string& name : dir.Names()) {
    const std::string bytes = test::ReadBytes(dir.File(name));
    const RecordFileHeader header = test::HeaderOf(bytes);
    timesRise = timesRise && header.StartTime > last;
    last = header.StartTime;
    const size_t commentAt = sizeof(RecordFileHeader) + sizeof(ConfigRecord) + header.DataBytes + 4;
    comments.push_back(bytes.size() >= commentAt ? bytes.substr(commentAt) : "?");
  }
  return comments;
}

std::vector<std::string> FloodComments(int records) {
  std::vector<std::string> comments;
  for (int i = 0; i < records; ++i) comments.push_back("record " + std::to_string(i));
  return comments;
}

// Every record of the flood is in the directory under a name of its own, the
// names sorting as the records came and their start times rising with them.
void ExpectFloodNamedInOrder(const RecordDir& dir, int records) {
  bool timesRise = false;
  EXPECT_EQ(CommentsByName(dir, timesRise), FloodComments(records));
  EXPECT_TRUE(timesRise);
}

// Mended: every record got a thread of its own, waiting for its name, so a
// directory slow to name made hundreds of threads and drafts; and later the
// caller (the window's thread) wrote the records memory had no room for and
// waited for names past a bound. Now the threads and the drafts are a fixed
// few, the caller's Start returns while the disk is held (here: no draft can
// be written at all), the memory's bound holds the intake back instead, and
// every record still comes, named in order.
TEST(RecordWriterFlood, TheCallerNeverWaitsForAHeldDiskAndEveryRecordComesInOrder_MendedTheCallerWroteAndWaited) {
  constexpr int kRecords = 40;
  RecordWriterLimits limits;
  limits.threads = 2;
  limits.packages = 3;
  limits.memoryPackages = 8;
  RecordDir dir;
  RecordFileIndexes run;
  const size_t threadsBefore = ProcessThreads();
  Results results;
  RecordWriter writer(run, limits);
  NamingGate disk;
  writer.SetBeforeWriting(disk.Hook());

  // Nothing can reach the disk: every Start returns all the same.
  std::map<RecordWriter::Taken, int> taken;
  for (int i = 0; i < kRecords; ++i) ++taken[writer.Start(dir.Str(), FloodRecord(i), 400, results.Collector())];
  disk.WaitUntilHeld();
  EXPECT_EQ(writer.Running(), static_cast<size_t>(kRecords));
  EXPECT_EQ(writer.Threads(), 2u);
  EXPECT_LE(ProcessThreads(), threadsBefore + 2);
  EXPECT_EQ(DraftsIn(dir), 0u);
  EXPECT_EQ(taken[RecordWriter::Taken::WrittenHere], 0);
  // Behind once `packages` wait (the threads may have taken up to two).
  EXPECT_GE(taken[RecordWriter::Taken::Behind], kRecords - static_cast<int>(limits.packages) - limits.threads);
  EXPECT_TRUE(writer.IntakeHeld());

  disk.Open();
  writer.JoinAll();
  EXPECT_FALSE(writer.IntakeHeld());
  EXPECT_LE(ProcessThreads(), threadsBefore + 2);
  const std::vector<WriteResult> done = results.Taken();
  ASSERT_EQ(done.size(), static_cast<size_t>(kRecords));
  for (const WriteResult& result : done) EXPECT_TRUE(result.ok) << result.error;
  EXPECT_EQ(DraftsIn(dir), 0u);
  ExpectFloodNamedInOrder(dir, kRecords);
}

// The intake is held from the bound until half of it is free, not at every
// record.
TEST(RecordWriterFlood, TheIntakeIsHeldAtTheBoundAndTakenAgainAtHalf) {
  RecordWriterLimits limits;
  limits.threads = 1;
  limits.memoryPackages = 4;
  RecordDir dir;
  RecordFileIndexes run;
  RecordWriter writer(run, limits);
  NamingGate naming;
  writer.SetBeforeNaming(naming.Hook());
  writer.Start(dir.Str(), FloodRecord(0), 400, {});
  naming.WaitUntilHeld();  // the thread holds record 0; the rest wait in memory
  for (int i = 1; i <= 3; ++i) {
    writer.Start(dir.Str(), FloodRecord(i), 400, {});
    EXPECT_FALSE(writer.IntakeHeld()) << i;
  }
  writer.Start(dir.Str(), FloodRecord(4), 400, {});
  EXPECT_TRUE(writer.IntakeHeld());
  naming.Open();
  writer.JoinAll();
  EXPECT_FALSE(writer.IntakeHeld());
  EXPECT_EQ(DraftsIn(dir), 0u);
  EXPECT_EQ(dir.Names().size(), 5u);
}

// The program's end on a disk that takes nothing: the records in memory are
// written as complete drafts before End waits on any thread (here the
// threads cannot write at all until End lets them), so a kill that follows
// loses none; the next start names every record, in order.
TEST(RecordWriterEnd, RecordsInMemoryReachTheDiskBeforeTheEndWaitsOnAHeldThread_MendedAKillAfterTheRequestLostThem) {
  constexpr int kRecords = 12;
  RecordWriterLimits limits;
  limits.threads = 2;
  RecordDir dir;
  RecordFileIndexes run;
  Results results;
  auto writer = std::make_unique<RecordWriter>(run, limits);
  NamingGate disk;
  writer->SetBeforeWriting(disk.Hook());
  size_t draftsBeforeTheWait = 0;
  std::vector<RecordVerdict> verdicts;
  writer->SetOnEnding([&] {
    // The threads are still held: what is on disk now was written by End.
    for (const std::string& name : dir.Names()) {
      if (name.find(".tmp-") == std::string::npos) continue;
      ++draftsBeforeTheWait;
      auto config = std::make_unique<ConfigRecord>();
      verdicts.push_back(InspectRecordFile(dir.File(name), *config).verdict);
    }
    disk.Open();
  });
  for (int i = 0; i < kRecords; ++i) writer->Start(dir.Str(), FloodRecord(i), 400, results.Collector());
  disk.WaitUntilHeld();

  const RecordWriter::Left left = writer->End(std::chrono::milliseconds(0));
  // Two records are in the threads' hands; the rest were in memory.
  EXPECT_GE(draftsBeforeTheWait, static_cast<size_t>(kRecords - limits.threads));
  for (const RecordVerdict verdict : verdicts) EXPECT_EQ(verdict, RecordVerdict::Valid);
  EXPECT_TRUE(left.failures.empty());
  EXPECT_EQ(left.drafts, kRecords);
  EXPECT_TRUE(results.Taken().empty());
  writer.reset();

  const std::vector<RecoveredDraft> recovered = RecoverRecordDrafts(dir.Str());
  ASSERT_EQ(recovered.size(), static_cast<size_t>(kRecords));
  for (const RecoveredDraft& d : recovered) {
    EXPECT_EQ(d.outcome, RecoveredDraft::Outcome::Named) << d.draft << ": " << d.reason;
  }
  ExpectFloodNamedInOrder(dir, kRecords);
}

// Mended: securing the records at the end wrote every one in memory before
// anything else, however slow the disk (45 s for a flood's backlog at
// 200 kB/s). Now it writes oldest first until its deadline; the writer's
// end loses the newest left then and counts them; the oldest are kept whole
// and the next start names them, in order. The clock moves a second at each
// reading, so the deadline falls after the third record.
TEST(RecordWriterEnd, TheEndWritesOldestFirstUntilItsDeadlineAndCountsTheRestLost_MendedTheEndWroteTheWholeBacklog) {
  constexpr int kRecords = 10;
  RecordWriterLimits limits;
  limits.threads = 1;
  RecordDir dir;
  RecordFileIndexes run;
  Results results;
  auto notOnDisk = std::make_shared<std::atomic<int>>(0);
  auto writer = std::make_unique<RecordWriter>(run, limits, notOnDisk);
  const auto base = RecordWriter::Clock::now();
  int readings = 0;
  writer->SetClock([&] { return base + std::chrono::seconds(readings++); });
  const auto deadline = base + std::chrono::milliseconds(2500);
  NamingGate disk;  // the thread holds the oldest record: a disk that takes nothing
  writer->SetBeforeWriting(disk.Hook());
  writer->SetOnEnding([&disk] { disk.Open(); });
  for (int i = 0; i < kRecords; ++i) writer->Start(dir.Str(), FloodRecord(i), 400, results.Collector());
  disk.WaitUntilHeld();
  EXPECT_EQ(notOnDisk->load(), kRecords);

  EXPECT_EQ(writer->SecureQueued(deadline), 3);
  EXPECT_EQ(DraftsIn(dir), 3u);
  EXPECT_EQ(notOnDisk->load(), kRecords - 3);
  const RecordWriter::Left left = writer->End(std::chrono::hours(1), deadline);
  EXPECT_TRUE(left.failures.empty());
  EXPECT_EQ(left.drafts, 4);  // the thread's and the three secured
  EXPECT_EQ(left.lost, kRecords - 4);
  EXPECT_EQ(notOnDisk->load(), 0);
  EXPECT_EQ(writer->Running(), 0u);
  EXPECT_TRUE(results.Taken().empty());
  writer.reset();

  const std::vector<RecoveredDraft> recovered = RecoverRecordDrafts(dir.Str());
  ASSERT_EQ(recovered.size(), 4u);
  for (const RecoveredDraft& d : recovered) {
    EXPECT_EQ(d.outcome, RecoveredDraft::Outcome::Named) << d.draft << ": " << d.reason;
  }
  ExpectFloodNamedInOrder(dir, 4);
}

// Records secured as drafts at a termination request keep their turns: when
// the end lets them be named after all, the threads name them (synced first),
// in order, and none is left.
TEST(RecordWriterEnd, SecuredRecordsAreStillNamedInTheirTurn) {
  constexpr int kRecords = 8;
  RecordDir dir;
  RecordFileIndexes run;
  Results results;
  RecordWriter writer(run);
  NamingGate naming;
  writer.SetBeforeNaming(naming.Hook());
  for (int i = 0; i < kRecords; ++i) writer.Start(dir.Str(), FloodRecord(i), 400, results.Collector());
  naming.WaitUntilHeld();
  EXPECT_GE(writer.SecureQueued(), kRecords - 2);
  EXPECT_EQ(DraftsIn(dir), static_cast<size_t>(kRecords));
  naming.Open();
  const RecordWriter::Left left = writer.End(std::chrono::hours(1));
  EXPECT_EQ(left.drafts, 0);
  const std::vector<WriteResult> done = results.Taken();
  ASSERT_EQ(done.size(), static_cast<size_t>(kRecords));
  for (const WriteResult& result : done) EXPECT_TRUE(result.ok) << result.error;
  EXPECT_EQ(DraftsIn(dir), 0u);
  ExpectFloodNamedInOrder(dir, kRecords);
}

// Mended: the program's end joined every record still waiting for its name
// (minutes behind a slow directory). Now End lets the record being named
// finish; every other record, in memory or on disk, is left as a whole
// draft, and the next start's recovery names them all, in order.
TEST(RecordWriterEnd, RecordsWaitingAtTheEndAreLeftWholeAndTheNextStartNamesThemAll_MendedEndWaitedForEveryRecord) {
  constexpr int kRecords = 12;
  RecordWriterLimits limits;
  limits.threads = 2;
  limits.packages = 3;
  RecordDir dir;
  RecordFileIndexes run;
  Results results;
  auto writer = std::make_unique<RecordWriter>(run, limits);
  NamingGate gate;
  writer->SetBeforeNaming(gate.Hook());
  writer->SetOnEnding([&gate] { gate.Open(); });
  for (int i = 0; i < kRecords; ++i) writer->Start(dir.Str(), FloodRecord(i), 400, results.Collector());
  gate.WaitUntilHeld();  // the first record is being named, the rest wait

  const RecordWriter::Left left = writer->End(std::chrono::milliseconds(0));
  EXPECT_TRUE(left.failures.empty());
  EXPECT_EQ(left.drafts, kRecords - 1);
  EXPECT_EQ(writer->Running(), 0u);
  EXPECT_EQ(writer->Threads(), 0u);
  EXPECT_EQ(results.Taken().size(), 1u);  // the left ones are not reported as written
  writer.reset();                         // nothing more is touched
  EXPECT_EQ(DraftsIn(dir), static_cast<size_t>(kRecords - 1));

  const std::vector<RecoveredDraft> recovered = RecoverRecordDrafts(dir.Str());
  ASSERT_EQ(recovered.size(), static_cast<size_t>(kRecords - 1));
  for (const RecoveredDraft& d : recovered) {
    EXPECT_EQ(d.outcome, RecoveredDraft::Outcome::Named) << d.draft << ": " << d.reason;
  }
  ExpectFloodNamedInOrder(dir, kRecords);
}

// The common end (a few records still being written) names them all within
// the grace, and a record that completes after the end is still written.
TEST(RecordWriterEnd, WithinTheGraceEveryRecordIsNamedAndALaterRecordIsWrittenHere) {
  RecordDir dir;
  RecordFileIndexes run;
  Results results;
  RecordWriter writer(run);
  for (int i = 0; i < 5; ++i) writer.Start(dir.Str(), FloodRecord(i), 400, results.Collector());
  const RecordWriter::Left left = writer.End(std::chrono::hours(1));
  EXPECT_EQ(left.drafts, 0);
  EXPECT_TRUE(left.failures.empty());
  EXPECT_EQ(results.Taken().size(), 5u);
  EXPECT_EQ(writer.Start(dir.Str(), FloodRecord(5), 400, results.Collector()), RecordWriter::Taken::WrittenHere);
  const std::vector<WriteResult> done = results.Taken();
  ASSERT_EQ(done.size(), 6u);
  for (const WriteResult& result : done) EXPECT_TRUE(result.ok) << result.error;
  ExpectFloodNamedInOrder(dir, 6);
}

// Drafts of records 1 to `records` - 1 a killed run left (its record 0
// named), as the next start finds them.
void LeaveDraftsOfAKilledRun(const RecordDir& dir, int records) {
  RecordFileIndexes run;
  Results results;
  auto writer = std::make_unique<RecordWriter>(run);
  NamingGate gate;
  writer->SetBeforeNaming(gate.Hook());
  writer->SetOnEnding([&gate] { gate.Open(); });
  for (int i = 0; i < records; ++i) writer->Start(dir.Str(), FloodRecord(i), 400, results.Collector());
  gate.WaitUntilHeld();
  ASSERT_EQ(writer->End(std::chrono::milliseconds(0)).drafts, records - 1);
}

// Mended: the start-up recovered the drafts of a killed run on the window's
// thread, which thousands of drafts on a slow share held for minutes. The
// recovery is a task of the record writer now: the caller returns while it
// is held, no draft of the new run is written beside it (it must meet none
// of its own process's), and the run's records, started meanwhile, are named
// after the recovered ones, so the names keep the records' order.
TEST(RecordWriterTasks, ARecoveryGoesFirstAndTheRunsRecordsWaitAndAreNamedAfterIt_MendedRecoveryHeldTheWindow) {
  constexpr int kKilledRun = 6;
  constexpr int kRecords = 10;
  RecordDir dir;
  LeaveDraftsOfAKilledRun(dir, kKilledRun);
  ASSERT_EQ(DraftsIn(dir), static_cast<size_t>(kKilledRun - 1));

  RecordFileIndexes run;
  Results results;
  RecordWriter writer(run);
  NamingGate gate;
  writer.SetBeforeNaming(gate.Hook());
  std::vector<RecoveredDraft> recovered;  // written by the task, read once it is joined
  writer.StartTask([&](RecordFileNamer& namer, const std::function<bool()>& ending) {
    RecoverRecordDrafts(dir.Str(), namer, ending, [&](const RecoveredDraft& d) { recovered.push_back(d); });
  });
  gate.WaitUntilHeld();  // the recovery is held, as on a hung share
  for (int i = kKilledRun; i < kRecords; ++i) {
    EXPECT_NE(writer.Start(dir.Str(), FloodRecord(i), 400, results.Collector()), RecordWriter::Taken::WrittenHere);
  }
  // The records wait in memory: no draft of this run beside the recovery.
  EXPECT_EQ(DraftsIn(dir), static_cast<size_t>(kKilledRun - 1));
  EXPECT_EQ(writer.Running(), static_cast<size_t>(kRecords - kKilledRun + 1));

  gate.Open();
  writer.JoinAll();
  ASSERT_EQ(recovered.size(), static_cast<size_t>(kKilledRun - 1));
  for (const RecoveredDraft& d : recovered) {
    EXPECT_EQ(d.outcome, RecoveredDraft::Outcome::Named) << d.draft << ": " << d.reason;
  }
  EXPECT_EQ(results.Taken().size(), static_cast<size_t>(kRecords - kKilledRun));
  EXPECT_EQ(DraftsIn(dir), 0u);
  ExpectFloodNamedInOrder(dir, kRecords);
}

// A task runs exactly once, in its turn, and knows when the program is
// ending: one the end finds still waiting (queued, or taken by a thread
// whose turn never came) runs then, told that the end has come; a recovery
// stops there, the drafts it did not reach left for the next start.
TEST(RecordWriterTasks, ATaskTheEndFindsWaitingRunsOnceKnowingTheEnd) {
  RecordDir dir;
  RecordFileIndexes run;
  Results results;
  RecordWriter writer(run);
  NamingGate gate;
  writer.SetBeforeNaming(gate.Hook());
  writer.SetOnEnding([&gate] { gate.Open(); });
  writer.Start(dir.Str(), FloodRecord(0), 400, results.Collector());
  std::mutex mutex;
  std::vector<bool> runs;  // whether each run saw the end
  for (int i = 0; i < 3; ++i) {
    writer.StartTask([&](RecordFileNamer&, const std::function<bool()>& ending) {
      std::lock_guard lock(mutex);
      runs.push_back(ending());
    });
  }
  gate.WaitUntilHeld();  // record 0 is being named; the tasks wait behind it
  const RecordWriter::Left left = writer.End(std::chrono::milliseconds(0));
  EXPECT_EQ(left.drafts, 0);
  EXPECT_EQ(runs, std::vector<bool>(3, true));
  EXPECT_EQ(writer.Running(), 0u);
  ASSERT_EQ(results.Taken().size(), 1u);
  EXPECT_TRUE(results.Taken()[0].ok);
  // After the end a task runs at once, on the caller's thread.
  bool ranHere = false;
  writer.StartTask([&](RecordFileNamer&, const std::function<bool()>& ending) { ranHere = ending(); });
  EXPECT_TRUE(ranHere);
}

// A recovery the program's end stops names no further draft; what it did
// not reach stays whole for the next start, which names it after the rest.
TEST(RecordWriterTasks, ARecoveryStoppedByTheEndLeavesTheRestForTheNextStart) {
  constexpr int kKilledRun = 6;
  RecordDir dir;
  LeaveDraftsOfAKilledRun(dir, kKilledRun);
  RecordFileNamer namer;
  int told = 0;
  RecoverRecordDrafts(
      dir.Str(), namer, [&told] { return told >= 2; }, [&told](const RecoveredDraft&) { ++told; });
  EXPECT_EQ(told, 2);
  EXPECT_EQ(DraftsIn(dir), static_cast<size_t>(kKilledRun - 3));
  EXPECT_EQ(RecoverRecordDrafts(dir.Str()).size(), static_cast<size_t>(kKilledRun - 3));
  EXPECT_EQ(DraftsIn(dir), 0u);
  ExpectFloodNamedInOrder(dir, kKilledRun);
}

}  // namespace
}  // namespace quelvar
