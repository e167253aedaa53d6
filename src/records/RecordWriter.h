#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "records/RecordFile.h"
#include "records/RecordFileIndex.h"
#include "records/RecordFileNaming.h"

namespace quelvar {

// Writes each completed record on a thread of its own, so that acquisition
// goes on while the file is written; then prunes the directory (in the
// record's naming turn, so that two writers never prune side by side). Records that
// complete faster than files are written are written side by side, and named
// one at a time in the order they were started (RecordFileNamer), so that
// their names sort as the records do.
class RecordWriter {
 public:
  using Done = std::function<void(WriteResult)>;

  // Names and prunes by the directories' `indexes` (shared with the manual
  // saves, which prune the same directory); without them, by its own.
  RecordWriter();
  explicit RecordWriter(RecordFileIndexes& indexes);
  // Waits for every record still being written.
  ~RecordWriter();
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // Writes `package` into `directory` (absolute), then prunes it to fileNum
  // record files when the write succeeded, and calls `done` with the result
  // on the writing thread (post it on to the GUI thread from there; it must
  // not call JoinAll, which would wait for its own thread). True
  // when a thread took the record; false when none could be started and the
  // record was written here, before returning, with writtenSynchronously set.
  bool Start(std::string directory, RecordPackage package, int32_t fileNum, Done done);

  // Waits for every record started before the call.
  void JoinAll();

  // Records being written now.
  size_t Running() const;

 private:
  struct Job;
  WriteResult Write(Job& job);
  // The draft's name, chosen and given once every record started before it
  // has had its own.
  WriteResult Name(Job& job, RecordFileDraft& draft);
  void Run(Job& job);
  void ReapFinished();

  mutable std::mutex mutex_;
  std::list<std::unique_ptr<Job>> jobs_;  // started, not yet joined
  size_t running_ = 0;
  uint64_t started_ = 0;     // records started: the next one's turn to be named
  uint64_t namingTurn_ = 0;  // the record whose turn it is to be named
  std::condition_variable turnTaken_;
  RecordFileNamer namer_;  // used by the record whose turn it is
  RecordFileIndexes ownIndexes_;
  RecordFileIndexes& indexes_;
};

}  // namespace quelvar
