#pragma once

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
  // Records waiting in memory for a thread, and their bytes: a flood of
  // whole-ring records holds no more than this.
  size_t packages = 16;
  uint64_t packageBytes = uint64_t{64} << 20;
  // Records not yet named: the drafts on disk (each an open file while it
  // waits) and the records in memory.
  size_t records = 64;
  // The longest a completing record waits for the writer to name one.
  std::chrono::milliseconds fullWait{2000};
};

// Writes the completed records off the caller's thread, so that acquisition
// goes on while the files are written; then prunes the directory (in the
// record's naming turn, so that two writers never prune side by side). A few
// writer threads take the records in the order they completed, write each as
// a draft side by side, and name them one at a time in that order
// (RecordFileNamer), so that their names sort as the records do.
//
// What waits is bounded whatever the trigger rate: the threads are a fixed
// few, the records waiting in memory are few and of bounded size, and the
// records not yet named (each a draft on disk once written) are bounded. A
// record that finds no room in memory is written as a draft on the caller's
// thread, which then pays one record's write; one that finds the writer
// `records` behind waits for a record to be named first (at most `fullWait`,
// then it goes over the bound rather than be lost).
//
// Start and End are called from one thread (the GUI thread).
class RecordWriter {
 public:
  using Done = std::function<void(WriteResult)>;

  using Limits = RecordWriterLimits;

  // How a record was taken.
  enum class Taken {
    Queued,            // into memory, for a writer thread
    DraftWrittenHere,  // no room in memory: written as a draft on the caller's thread, named in its turn
    WaitedForRoom,     // the writer was `records` behind: waited, then taken as a draft here
    WrittenHere,       // no writer thread could be started: written and named here
  };

  // What End left for the next start (RecoverRecordDrafts).
  struct Left {
    int drafts = 0;                     // complete drafts left unnamed in their directories
    std::vector<std::string> failures;  // records whose draft could not be written: why
  };

  // Names and prunes by the directories' `indexes` (shared with the manual
  // saves, which prune the same directory); without them, by its own.
  RecordWriter();
  explicit RecordWriter(RecordFileIndexes& indexes, Limits limits = {});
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

  // Waits for every record started before the call to be named.
  void JoinAll();

  // The end of the program, in bounded time: records are named for at most
  // `grace`; then the threads finish what they are writing or naming, each
  // record still in memory is written as a complete draft here, and every
  // complete draft not yet named is left where it is for the next start.
  // Their `done` is not called. Records started after End are written here.
  Left End(std::chrono::milliseconds grace);

  // Records started and not yet named (nor left by End).
  size_t Running() const;
  // The most records that were not yet named at one time.
  size_t MostRunning() const;
  // Writer threads running.
  size_t Threads() const;

  // Called on the naming thread before each record's naming (a test holds
  // the naming there to stand for a slow directory).
  void SetBeforeNaming(std::function<void()> hook) { beforeNaming_ = std::move(hook); }
  // Called by End on its thread once the threads have been told to end (a
  // test lets the naming it holds go on there).
  void SetOnEnding(std::function<void()> hook) { onEnding_ = std::move(hook); }

 private:
  struct Job;
  void Run();
  // The job's draft, written from its package.
  static void WriteDraft(Job& job);
  // Names the job's draft, and prunes.
  WriteResult Name(Job& job);
  // In the job's turn: Name, then `done` (with writtenSynchronously = here),
  // then the turn passes on.
  void NameInTurn(Job& job, bool here);
  // Drops the job's draft, its file left for the next start (counted in left_).
  void Leave(Job& job);
  void StartThreads();
  bool PackageFits(uint64_t bytes) const;
  // Counts a record named or left; mutex_ held.
  void CountFinished();

  const Limits limits_;
  std::function<void()> beforeNaming_;
  std::function<void()> onEnding_;

  mutable std::mutex mutex_;
  std::condition_variable work_;            // threads: a record to take, or the end
  std::condition_variable turnTaken_;       // threads: the naming turn moved on, or the end
  std::condition_variable progress_;        // callers: a record named or left
  std::deque<std::unique_ptr<Job>> queue_;  // in turn order, not yet taken by a thread
  size_t queuedPackages_ = 0;
  uint64_t queuedPackageBytes_ = 0;
  size_t unnamed_ = 0;  // started, not yet named or left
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
