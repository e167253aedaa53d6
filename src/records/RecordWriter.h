#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "records/RecordFile.h"
#include "records/RecordFileIndex.h"
#include "records/RecordFileNaming.h"

namespace quelvar {

// What a RecordWriter lets wait, whatever the trigger rate.
struct RecordWriterLimits {
  // Writer threads: two keep a draft written while the one before it is named.
  int threads = 2;
  // Records waiting in memory for a thread, and their bytes, past which the
  // writer is behind (a backlog, said to the user): a flood of whole-ring
  // records is that far ahead of the disk.
  size_t packages = 16;
  uint64_t packageBytes = uint64_t{64} << 20;
  // What memory holds of records waiting at most (RecordMemoryLimit): past
  // it the caller is asked to take no more blocks (IntakeHeld) until the
  // writer has caught up by half.
  size_t memoryPackages = 100000;
  uint64_t memoryBytes = uint64_t{256} << 20;
};

// The bytes of records a writer lets wait in memory on a machine with
// `availableKB` free for programs: a quarter of it, at least 64 MB and at
// most 4 GB. A flood of whole-ring records rides out a slow disk for as long
// as the machine can spare the memory; a machine that reports nothing gets
// the least.
uint64_t RecordMemoryLimit(uint64_t availableKB);

// Writes the completed records off the caller's thread, so that acquisition
// goes on while the files are written; then prunes the directory (in the
// record's naming turn, so that two writers never prune side by side). A few
// writer threads take the records in the order they completed, write each as
// a draft side by side, and name them one at a time in that order
// (RecordFileNamer), so that their names sort as the records do.
//
// The caller never waits for the disk: Start only queues the record in
// memory. What waits is bounded whatever the trigger rate: the threads are a
// fixed few, the drafts on disk are one per thread (each an open file), and
// the records in memory are bounded by `memoryBytes`: past it IntakeHeld
// asks the caller to take no more blocks (a record already complete is
// never refused: nothing acquired is lost for the bound).
//
// Start, SecureQueued and End are called from one thread (the GUI thread).
class RecordWriter {
 public:
  using Done = std::function<void(WriteResult)>;

  using Limits = RecordWriterLimits;
  using Clock = std::chrono::steady_clock;
  // Records whose data is still only in memory (not yet written as a draft);
  // safe to read from any thread.
  using NotOnDisk = std::shared_ptr<std::atomic<int>>;

  // How a record was taken.
  enum class Taken {
    Queued,       // into memory, for a writer thread
    Behind,       // into memory, the writer `packages` or `packageBytes` behind
    WrittenHere,  // no writer thread could be started: written and named here
  };

  // What End left for the next start (RecoverRecordDrafts).
  struct Left {
    int drafts = 0;                     // complete drafts left unnamed in their directories
    std::vector<std::string> failures;  // records whose draft could not be written: why
    int lost = 0;                       // records the end's time ran out for: never on disk
  };

  // Names and prunes by the directories' `indexes` (shared with the manual
  // saves, which prune the same directory); without them, by its own.
  RecordWriter();
  // `notOnDisk` counts the records still only in memory (one of its own
  // without it).
  explicit RecordWriter(RecordFileIndexes& indexes, Limits limits = {}, NotOnDisk notOnDisk = nullptr);
  // File work other than a record's that must keep its place among the
  // records (the start-up's recovery of drafts, a manual save): run on a
  // writer thread in its turn, once every record started before it is
  // named, with the namer whose turn it is. While a task runs no thread
  // writes a draft: the records started after it wait in memory (a
  // recovery takes the drafts it finds when it starts, and must find none
  // of this process's). `ending` turns true once End has begun: a task
  // that can stop (a recovery) stops at its next step. A task is run
  // exactly once: one End finds not yet run is run there, with `ending`
  // true.
  using Task = std::function<void(RecordFileNamer& namer, const std::function<bool()>& ending)>;

  // Names every record still waiting, unless End has been called.
  ~RecordWriter();
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // Writes `package` into `directory` (absolute), then prunes it to fileNum
  // record files when the write succeeded, and calls `done` with the result
  // on the thread that named it, in the records' order (post it on to the
  // caller's thread from there; it must not call JoinAll or End, which would
  // wait for it). A record written and named here has writtenSynchronously set.
  Taken Start(std::string directory, RecordPackage package, int32_t fileNum, Done done);

  // Queues `task` in the next turn; never waits for the disk. Without a
  // writer thread it is run here.
  void StartTask(Task task);

  // Waits for every record and task started before the call to be done.
  void JoinAll();

  // The first step of the program's end, before it waits for anything: each
  // record still in memory is written here as a complete draft, without
  // waiting for the disk to sync it (the page cache keeps it past a killed
  // process; a thread that names it syncs it first). They keep their turn.
  // Returns how many were written. Oldest first, until `deadline`: the ones
  // not written by then stay in memory for the threads (End counts what is
  // left of them as lost).
  int SecureQueued(Clock::time_point deadline = Clock::time_point::max());

  // The end of the program, in bounded time: SecureQueued until `deadline`;
  // records are named for at most `grace` (not past `deadline`); then the
  // threads finish what they are writing or naming, and every complete
  // draft not yet named is left where it is for the next start. A record
  // still only in memory at `deadline` is not written: it is counted lost.
  // Their `done` is not called. Records started after End are written here.
  Left End(std::chrono::milliseconds grace, Clock::time_point deadline = Clock::time_point::max());

  // Records whose data is still only in memory; safe from any thread.
  int NotOnDiskCount() const { return notOnDisk_->load(); }

  // Whether the records waiting in memory have reached the bound: the
  // caller takes no more blocks until this turns false again (once they are
  // down to half of it).
  bool IntakeHeld() const;

  // Records started and not yet named (nor left by End).
  size_t Running() const;
  // The most records that were not yet named at one time.
  size_t MostRunning() const;
  // Writer threads running.
  size_t Threads() const;

  // Called on the naming thread before each record's naming and each task
  // (a test holds the naming there to stand for a slow directory).
  void SetBeforeNaming(std::function<void()> hook) { beforeNaming_ = std::move(hook); }
  // Called on a thread before it writes a draft (a test holds the writing
  // there to stand for a slow disk).
  void SetBeforeWriting(std::function<void()> hook) { beforeWriting_ = std::move(hook); }
  // Called by End on its thread once the threads have been told to end (a
  // test lets the naming it holds go on there).
  void SetOnEnding(std::function<void()> hook) { onEnding_ = std::move(hook); }
  // The clock SecureQueued and End read their deadline by (a test gives one
  // that moves on at each reading).
  void SetClock(std::function<Clock::time_point()> clock) { clock_ = std::move(clock); }

 private:
  struct Job;
  void Run();
  // The job's draft, written from its package (synced unless `sync` is false).
  void WriteDraft(Job& job, bool sync = true);
  // Drops the job's package unwritten, counted in `left.lost`.
  void Lose(Job& job, Left& left);
  // Names the job's draft, and prunes.
  WriteResult Name(Job& job);
  // In the job's turn: Name, then `done` (with writtenSynchronously = here),
  // then the turn passes on.
  void NameInTurn(Job& job, bool here);
  // Drops the job's draft, its file left for the next start (counted in left_).
  void Leave(Job& job);
  // Runs the task of `job` (mutex_ not held).
  void RunTask(Job& job);
  bool Ending() const;
  void StartThreads();
  // Counts the job's package out of memory; mutex_ held.
  void Unqueue(const Job& job);
  // Counts a record named or left; mutex_ held.
  void CountFinished();

  const Limits limits_;
  std::function<void()> beforeNaming_;
  std::function<void()> beforeWriting_;
  std::function<void()> onEnding_;
  std::function<Clock::time_point()> clock_ = [] { return Clock::now(); };
  NotOnDisk notOnDisk_;

  mutable std::mutex mutex_;
  std::condition_variable work_;            // threads: a record to take, or the end
  std::condition_variable turnTaken_;       // threads: the naming turn moved on, or the end
  std::condition_variable progress_;        // callers: a record named or left
  std::deque<std::unique_ptr<Job>> queue_;  // in turn order, not yet taken by a thread
  size_t queuedPackages_ = 0;
  uint64_t queuedPackageBytes_ = 0;
  bool intakeHeld_ = false;   // memory reached its bound, not yet down to half
  bool taskRunning_ = false;  // a thread runs a task: no other takes a job
  size_t unnamed_ = 0;        // started, not yet named or left
  size_t mostUnnamed_ = 0;
  uint64_t started_ = 0;     // records started: the next one's turn to be named
  uint64_t namingTurn_ = 0;  // the record whose turn it is to be named
  bool ending_ = false;
  bool ended_ = false;
  Left left_;                         // what the threads left at the end
  std::vector<std::thread> threads_;  // started at the first record
  bool threadsTried_ = false;
  RecordFileNamer namer_;  // used by the record whose turn it is
  RecordFileIndexes ownIndexes_;
  RecordFileIndexes& indexes_;
};

}  // namespace quelvar
