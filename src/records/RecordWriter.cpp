#include "records/RecordWriter.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/AtomicFile.h"
#include "platform/WriteFailure.h"
#include "records/RecordFilePrune.h"

namespace quelvar {

struct RecordWriter::Job {
  std::string directory;
  std::unique_ptr<RecordPackage> package;  // until its draft is written
  uint64_t bytes = 0;                      // what the package holds in memory
  std::unique_ptr<RecordFileDraft> draft;  // once written
  int32_t fileNum = 0;
  Done done;
  Task task;  // a task rather than a record
  double startTime = 0;
  uint64_t turn = 0;  // its place among the records to be named
};

namespace {

uint64_t BytesOf(const RecordPackage& package) {
  return sizeof(RecordPackage) + uint64_t{package.samples.size()} * sizeof(uint16_t) + package.comment.size();
}

}  // namespace

uint64_t RecordMemoryLimit(uint64_t availableKB) {
  constexpr uint64_t kLeast = uint64_t{64} << 20;
  constexpr uint64_t kMost = uint64_t{4} << 30;
  const uint64_t quarter = availableKB / 4 * 1024;
  return std::clamp(quarter, kLeast, kMost);
}

RecordWriter::RecordWriter()
    : notOnDisk_(std::make_shared<std::atomic<int>>(0)), namer_(&ownIndexes_), indexes_(ownIndexes_) {}

RecordWriter::RecordWriter(RecordFileIndexes& indexes, Limits limits, NotOnDisk notOnDisk)
    : limits_(limits),
      notOnDisk_(notOnDisk ? std::move(notOnDisk) : std::make_shared<std::atomic<int>>(0)),
      namer_(&indexes),
      indexes_(indexes) {}

RecordWriter::~RecordWriter() {
  if (ended_) return;
  JoinAll();
  End(std::chrono::milliseconds(0));
}

void RecordWriter::WriteDraft(Job& job, bool sync) {
  // The slow part, side by side with the other records.
  job.draft = std::make_unique<RecordFileDraft>(job.directory, *job.package, sync);
  job.package.reset();
  --*notOnDisk_;
}

void RecordWriter::Lose(Job& job, Left& left) {
  job.package.reset();
  --*notOnDisk_;
  ++left.lost;
}

void RecordWriter::NameInTurn(Job& job, bool here) {
  struct PassTurn {
    RecordWriter& writer;
    ~PassTurn() {
      {
        std::lock_guard lock(writer.mutex_);
        ++writer.namingTurn_;
      }
      writer.turnTaken_.notify_all();
    }
  } passTurn{*this};
  if (beforeNaming_) beforeNaming_();
  WriteResult result = Name(job);
  result.writtenSynchronously = here;
  // Still in its turn: the results come one at a time, in the records' order.
  if (job.done) job.done(std::move(result));
}

WriteResult RecordWriter::Name(Job& job) {
  RecordFileDraft& draft = *job.draft;
  if (!draft.Written()) return draft.Publish(RecordNameTries{});
  WriteResult result = draft.Publish(namer_.Tries(job.directory, job.startTime));
  if (!result.ok) return result;  // a record not written must not cost an older one
  namer_.Given(job.directory, result.fileName);
  // Still in this record's turn: two writers pruning side by side each
  // counted the other's surplus and deleted one record too many.
  PruneReport pruned;
  PruneRecordFiles(indexes_, job.directory, job.fileNum, result.fileName, &pruned);
  result.prunedAhead = std::move(pruned.aheadDeleted);
  if (!pruned.failed.empty()) {
    result.unprunable = job.directory + "/" + pruned.failed.front().name;
    result.unprunableReason = platform::ErrnoReason(pruned.failed.front().error);
  }
  return result;
}

namespace {

// Drops the job's draft with its file left in place, or says why there is none.
void LeaveDraft(std::unique_ptr<RecordFileDraft>& draft, RecordWriter::Left& left) {
  if (!draft->Written()) {
    left.failures.push_back(draft->Publish(RecordNameTries{}).error);
  } else {
    draft->Leave();
    ++left.drafts;
  }
  draft.reset();
}

}  // namespace

void RecordWriter::RunTask(Job& job) {
  Task task = std::move(job.task);
  job.task = nullptr;
  task(namer_, [this] { return Ending(); });
}

bool RecordWriter::Ending() const {
  std::lock_guard lock(mutex_);
  return ending_ || ended_;
}

void RecordWriter::Leave(Job& job) {
  if (!job.draft) return;  // a task: nothing on disk
  Left left;
  LeaveDraft(job.draft, left);
  std::lock_guard lock(mutex_);
  left_.drafts += left.drafts;
  for (std::string& failure : left.failures) left_.failures.push_back(std::move(failure));
}

void RecordWriter::CountFinished() {
  --unnamed_;
  progress_.notify_all();
}

void RecordWriter::Unqueue(const Job& job) {
  if (!job.package) return;
  --queuedPackages_;
  queuedPackageBytes_ -= job.bytes;
  // Taken again once half of the bound is free, so that the intake does not
  // stop and go at every record.
  if (intakeHeld_ && queuedPackages_ <= limits_.memoryPackages / 2 && queuedPackageBytes_ <= limits_.memoryBytes / 2) {
    intakeHeld_ = false;
  }
}

void RecordWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return ending_ || (!queue_.empty() && !taskRunning_); });
    if (ending_) return;  // what is queued is End's
    std::unique_ptr<Job> job = std::move(queue_.front());
    queue_.pop_front();
    Unqueue(*job);
    const bool task = static_cast<bool>(job->task);
    // No draft is written beside a task (a recovery must meet none of ours).
    if (task) taskRunning_ = true;
    lock.unlock();
    if (job->package) {
      if (beforeWriting_) beforeWriting_();
      WriteDraft(*job);
    }
    lock.lock();
    // Waits for the records before it to be named: each is written or being
    // written by another thread, and is named as soon as its turn comes.
    turnTaken_.wait(lock, [&] { return namingTurn_ == job->turn || ending_; });
    if (ending_) {
      // The end does not wait for names: the draft waits on disk; a task
      // runs once, knowing the end has come.
      lock.unlock();
      if (task) {
        RunTask(*job);
      } else {
        Leave(*job);
      }
      lock.lock();
      taskRunning_ = false;
      CountFinished();
      return;
    }
    lock.unlock();
    if (task) {
      if (beforeNaming_) beforeNaming_();
      RunTask(*job);
      lock.lock();
      ++namingTurn_;
      taskRunning_ = false;
      lock.unlock();
      turnTaken_.notify_all();
      work_.notify_all();
    } else {
      NameInTurn(*job, false);
    }
    job.reset();
    lock.lock();
    CountFinished();
  }
}

void RecordWriter::StartThreads() {
  if (threadsTried_ || ended_) return;
  threadsTried_ = true;
  for (int i = 0; i < limits_.threads; ++i) {
    try {
      threads_.emplace_back([this] { Run(); });
    } catch (const std::system_error&) {
      break;  // the ones started do the work; with none, the caller does
    }
  }
}

RecordWriter::Taken RecordWriter::Start(std::string directory, RecordPackage package, int32_t fileNum, Done done) {
  auto job = std::make_unique<Job>();
  job->directory = std::move(directory);
  job->fileNum = fileNum;
  job->done = std::move(done);
  job->startTime = package.header.StartTime;
  job->bytes = BytesOf(package);
  job->package = std::make_unique<RecordPackage>(std::move(package));
  ++*notOnDisk_;

  std::unique_lock lock(mutex_);
  StartThreads();
  job->turn = started_++;
  ++unnamed_;
  mostUnnamed_ = std::max(mostUnnamed_, unnamed_);

  if (threads_.empty()) {
    // No thread to take it: every record before it has been named (or left
    // by End), so its turn is now.
    lock.unlock();
    WriteDraft(*job);
    NameInTurn(*job, true);
    lock.lock();
    CountFinished();
    return Taken::WrittenHere;
  }

  // Never refused and never written here: the caller does not wait for the
  // disk. The bound on memory holds the intake back instead.
  const bool behind = queuedPackages_ >= limits_.packages ||
                      (queuedPackages_ > 0 && queuedPackageBytes_ + job->bytes > limits_.packageBytes);
  ++queuedPackages_;
  queuedPackageBytes_ += job->bytes;
  if (queuedPackages_ >= limits_.memoryPackages || queuedPackageBytes_ >= limits_.memoryBytes) intakeHeld_ = true;
  queue_.push_back(std::move(job));
  work_.notify_one();
  return behind ? Taken::Behind : Taken::Queued;
}

void RecordWriter::StartTask(Task task) {
  auto job = std::make_unique<Job>();
  job->task = std::move(task);
  std::unique_lock lock(mutex_);
  StartThreads();
  job->turn = started_++;
  ++unnamed_;
  if (threads_.empty()) {
    // Every record before it has been named (or left by End): its turn is now.
    lock.unlock();
    RunTask(*job);
    lock.lock();
    ++namingTurn_;
    CountFinished();
    return;
  }
  queue_.push_back(std::move(job));
  work_.notify_one();
}

bool RecordWriter::IntakeHeld() const {
  std::lock_guard lock(mutex_);
  return intakeHeld_;
}

int RecordWriter::SecureQueued(Clock::time_point deadline) {
  std::deque<std::unique_ptr<Job>> waiting;
  {
    std::lock_guard lock(mutex_);
    // Out of the threads' reach while they are written here; the threads
    // go on with what they hold.
    waiting.swap(queue_);
  }
  // Oldest first: past the deadline the newest are the ones still in memory.
  int written = 0;
  for (std::unique_ptr<Job>& job : waiting) {
    if (!job->package) continue;
    if (clock_() >= deadline) break;
    WriteDraft(*job, false);
    ++written;
  }
  std::lock_guard lock(mutex_);
  // Back at the front, in their turns: nothing was started meanwhile (Start
  // is called from this thread).
  size_t packages = 0;
  uint64_t bytes = 0;
  for (const std::unique_ptr<Job>& job : waiting) {
    if (!job->package) continue;
    ++packages;
    bytes += job->bytes;
  }
  for (auto it = waiting.rbegin(); it != waiting.rend(); ++it) queue_.push_front(std::move(*it));
  // What memory still holds: the queue was all of it.
  queuedPackages_ = packages;
  queuedPackageBytes_ = bytes;
  intakeHeld_ = false;
  work_.notify_all();
  return written;
}

void RecordWriter::JoinAll() {
  std::unique_lock lock(mutex_);
  progress_.wait(lock, [this] { return unnamed_ == 0; });
}

RecordWriter::Left RecordWriter::End(std::chrono::milliseconds grace, Clock::time_point deadline) {
  {
    std::lock_guard lock(mutex_);
    if (ended_) return {};
  }
  // Before anything waits on a thread: what memory holds goes to disk.
  SecureQueued(deadline);
  std::deque<std::unique_ptr<Job>> waiting;
  std::vector<std::thread> threads;
  {
    std::unique_lock lock(mutex_);
    // The grace runs by the real clock; a deadline past shortens it.
    const Clock::time_point now = clock_();
    const auto graceLeft = deadline <= now ? Clock::duration::zero() : std::min<Clock::duration>(grace, deadline - now);
    progress_.wait_for(lock, graceLeft, [this] { return unnamed_ == 0; });
    ending_ = true;
    waiting.swap(queue_);
    queuedPackages_ = 0;
    queuedPackageBytes_ = 0;
    threads.swap(threads_);
  }
  work_.notify_all();
  turnTaken_.notify_all();
  if (onEnding_) onEnding_();
  // Each thread finishes the record it is writing or naming, no more.
  Left left;
  for (std::unique_ptr<Job>& job : waiting) {
    if (job->task) {
      RunTask(*job);
      continue;
    }
    // Written by SecureQueued (a record that could not be says why), unless
    // its time ran out there: written now while time is left, else lost.
    if (job->package) {
      if (clock_() >= deadline) {
        Lose(*job, left);
        continue;
      }
      WriteDraft(*job, false);
    }
    LeaveDraft(job->draft, left);
  }
  for (std::thread& thread : threads) thread.join();
  std::lock_guard lock(mutex_);
  unnamed_ -= waiting.size();
  left.drafts += left_.drafts;
  for (std::string& failure : left_.failures) left.failures.push_back(std::move(failure));
  left_ = {};
  // Every record started so far is named or left: a record started after
  // the end is written here, in its turn.
  namingTurn_ = started_;
  ending_ = false;
  ended_ = true;
  intakeHeld_ = false;
  progress_.notify_all();
  return left;
}

size_t RecordWriter::Running() const {
  std::lock_guard lock(mutex_);
  return unnamed_;
}

size_t RecordWriter::MostRunning() const {
  std::lock_guard lock(mutex_);
  return mostUnnamed_;
}

size_t RecordWriter::Threads() const {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

}  // namespace quelvar
