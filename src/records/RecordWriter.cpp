#include "records/RecordWriter.h"

#include <iterator>
#include <system_error>
#include <thread>
#include <utility>

#include "records/RecordFilePrune.h"

namespace quelvar {

struct RecordWriter::Job {
  std::string directory;
  RecordPackage package;
  int32_t fileNum = 0;
  Done done;
  double startTime = 0;
  uint64_t turn = 0;  // its place among the records to be named
  std::thread thread;
  bool finished = false;  // guarded by mutex_
};

RecordWriter::RecordWriter() : namer_(&ownIndexes_), indexes_(ownIndexes_) {}

RecordWriter::RecordWriter(RecordFileIndexes& indexes) : namer_(&indexes), indexes_(indexes) {}

RecordWriter::~RecordWriter() { JoinAll(); }

WriteResult RecordWriter::Write(Job& job) {
  // The slow part, side by side with the other records.
  RecordFileDraft draft(job.directory, job.package);
  job.package = {};
  return Name(job, draft);
}

WriteResult RecordWriter::Name(Job& job, RecordFileDraft& draft) {
  // Waits for the records started before this one to be named: each is
  // written or being written, and is named as soon as its turn comes.
  std::unique_lock lock(mutex_);
  turnTaken_.wait(lock, [&] { return namingTurn_ == job.turn; });
  lock.unlock();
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
  if (!draft.Written()) return draft.Publish(RecordNameTries{});
  WriteResult result = draft.Publish(namer_.Tries(job.directory, job.startTime));
  if (!result.ok) return result;  // a record not written must not cost an older one
  namer_.Given(job.directory, result.fileName);
  // Still in this record's turn: two writers pruning side by side each
  // counted the other's surplus and deleted one record too many.
  PruneRecordFiles(indexes_, job.directory, job.fileNum, result.fileName);
  return result;
}

void RecordWriter::Run(Job& job) {
  WriteResult result = Write(job);
  if (job.done) job.done(std::move(result));
  std::lock_guard lock(mutex_);
  job.finished = true;
  --running_;
}

bool RecordWriter::Start(std::string directory, RecordPackage package, int32_t fileNum, Done done) {
  ReapFinished();
  auto job = std::make_unique<Job>();
  job->directory = std::move(directory);
  job->package = std::move(package);
  job->fileNum = fileNum;
  job->done = std::move(done);
  job->startTime = job->package.header.StartTime;

  std::unique_ptr<Job> unstarted;
  {
    std::lock_guard lock(mutex_);
    Job& started = *job;
    started.turn = started_++;
    jobs_.push_back(std::move(job));
    try {
      // The thread gets only the job's address: if it cannot be started, the
      // record is still ours to write.
      started.thread = std::thread([this, &started] { Run(started); });
      ++running_;
      return true;
    } catch (const std::system_error&) {
      unstarted = std::move(jobs_.back());
      jobs_.pop_back();
    }
  }
  WriteResult result = Write(*unstarted);
  result.writtenSynchronously = true;
  if (unstarted->done) unstarted->done(std::move(result));
  return false;
}

void RecordWriter::ReapFinished() {
  std::list<std::unique_ptr<Job>> finished;
  {
    std::lock_guard lock(mutex_);
    for (auto it = jobs_.begin(); it != jobs_.end();) {
      auto next = std::next(it);
      if ((*it)->finished) finished.splice(finished.end(), jobs_, it);
      it = next;
    }
  }
  // Outside the lock: a finishing thread takes it last thing.
  for (auto& job : finished) job->thread.join();
}

void RecordWriter::JoinAll() {
  std::list<std::unique_ptr<Job>> all;
  {
    std::lock_guard lock(mutex_);
    all.swap(jobs_);
  }
  for (auto& job : all) job->thread.join();
}

size_t RecordWriter::Running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

}  // namespace quelvar
