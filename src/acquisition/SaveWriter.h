#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/ContinuousSave.h"

namespace quelvar {

// What a writer tells its owner about a command it carried out.
struct SaveReport {
  enum class Kind {
    OpenFailed,    // an Open asked to report its failure could not create its files
    AppendFailed,  // an Append asked to report its failure made the saver fail
    Closed,        // a Close asked to report has run: `ok` tells how it went
    Reached,       // a Mark: every command given before it has been carried out
  };
  Kind kind = Kind::OpenFailed;
  uint64_t tag = 0;           // the tag the command was given
  int32_t blocksWritten = 0;  // the saver's count once the command had run
  std::string reason;         // why the saver failed, as it holds it
  bool ok = false;            // Closed: the file was finished without a failure, before or now
  bool operator==(const SaveReport&) const = default;
};

class SaveWriter;

// A copy of one block waiting to be written, and who still needs it.
struct SaveSlab {
  std::vector<uint16_t> words;
  int users = 0;  // the pending block and the queued appends holding it
};

// One block offered to the savers, copied into the writer's buffers only when
// the first saver takes it, and then shared by all of them: a block no saver
// takes costs nothing, one all 21 savers take is copied once. Lives on the
// stack of the per-block processing.
class PendingBlock {
 public:
  PendingBlock(SaveWriter& writer, std::span<const uint16_t> block) : writer_(writer), block_(block) {}
  ~PendingBlock();
  PendingBlock(const PendingBlock&) = delete;
  PendingBlock& operator=(const PendingBlock&) = delete;

  std::span<const uint16_t> Words() const { return block_; }

 private:
  friend class SaveWriter;
  SaveWriter& writer_;
  std::span<const uint16_t> block_;
  SaveSlab* slab_ = nullptr;  // the writer's copy, taken by the first saver
};

// Carries out the file work of continuous and scheduled saving in the order
// it is given: opens, appends and closes of `ContinuousSave` writers. With a
// thread (the program's way) the calling thread only queues the work and
// copies the block once, so the writes and the waits for the disk never stall
// it; without one (`Inline`) each command runs at once, as the savers always
// did. A failure the caller asked to hear of comes back as a `SaveReport`, in
// the order of the commands: inline at once, threaded through `wake` (called
// on the writer's thread: post a call of DeliverReports to the owner's
// thread) and DeliverReports.
//
// The savers given to a threaded writer belong to it until it is idle: their
// state is read only after Drain, a DrainUntil that returned true, or Idle
// returning true; what a caller must hear of without waiting (a close's
// outcome, the end of a stop's work) comes back as a report.
// The caller never waits for the disk: when the blocks waiting to be written
// reach their bound, IntakeHeld asks the caller to take no more blocks until
// half of them are written (the blocks already taken are still copied, so
// the bound is passed by at most the blocks of one intake).
class SaveWriter {
 public:
  using Handler = std::function<void(const SaveReport&)>;
  enum class Mode { Threaded, Inline };

  // Blocks that may wait to be written, counted in bytes: a few seconds of
  // full-size blocks, enough to ride out a slow fdatasync.
  static constexpr uint64_t kMaxPendingBytes = uint64_t{64} << 20;

  // `handler` takes the reports on the caller's thread. A threaded writer
  // whose thread cannot be started works inline.
  SaveWriter(Mode mode, Handler handler, std::function<void()> wake = {}, uint64_t maxPendingBytes = kMaxPendingBytes);
  // Carries out everything given (reports still undelivered are dropped) and ends the thread.
  ~SaveWriter();
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  // Opens `saver` as ContinuousSave::Open does. A failure is reported
  // (OpenFailed) when `reportTag` is not 0.
  void Open(ContinuousSave& saver, std::shared_ptr<const ContinuousSaveContent> content, std::string fileName,
            std::string backupName, int32_t backupInterval, double startTime, uint64_t reportTag);

  // Appends the block to `saver` unless the saver is not open (a failure has
  // closed it): the first failure is reported (AppendFailed) when
  // `reportFailure`, later blocks are not offered. With `dataGap` the saver's
  // data-gap mark is set first, and with `blockTime` (the block's first
  // sample) the saver's block time (ContinuousSave::SetBlockTime). The
  // report carries `reportTag` (0: the continuous saver's).
  void Append(ContinuousSave& saver, PendingBlock& block, int32_t numChn, int32_t numSamp, std::optional<bool> dataGap,
              bool reportFailure, std::optional<double> blockTime = std::nullopt, uint64_t reportTag = 0);

  // Closes `saver` (ContinuousSave::Close). With `reportTag` not 0 its
  // outcome is reported (Closed, carrying the tag); otherwise it is read
  // after Drain.
  void Close(ContinuousSave& saver, uint64_t reportTag = 0);
  // Reports Reached with `tag` once every command given before it has been
  // carried out: the caller hears that its files are finished without
  // waiting for them.
  void Mark(uint64_t tag);

  // Waits until every command given has been carried out (its files are
  // then as the inline writer would have left them), then delivers the
  // waiting reports.
  void Drain();
  // Drain, waiting no later than `deadline`: false when commands are still
  // under way then (the savers are still the writer's).
  bool DrainUntil(std::chrono::steady_clock::time_point deadline);
  // Waits no later than `deadline` until every command given has been
  // carried out; delivers nothing and keeps the copies (a start waiting a
  // moment for its file's open). False when commands are still under way.
  bool WaitIdleUntil(std::chrono::steady_clock::time_point deadline);
  // Whether every command given has been carried out (never waits).
  bool Idle() const;
  // The program's end, past its wait: the appends and opens not yet carried
  // out are dropped (closes and marks still run, so the files are finished
  // with the blocks written). Returns the blocks dropped, counted once per saver.
  int DropPendingBlocks();
  // Between runs, once idle: gives back the memory of the free copies, as
  // Drain does, without waiting (nothing when commands are under way).
  void ReleaseCopies();

  // Whether the blocks waiting to be written have reached their bound and
  // not yet come down to half of it: the caller takes no blocks meanwhile.
  bool IntakeHeld() const;
  // Called on the writer's thread before each command (a test holds the
  // thread there, standing for a stalled disk). Set before the first command.
  void SetBeforeCommand(std::function<void()> before) { beforeCommand_ = std::move(before); }

  // Delivers the reports of the commands carried out so far, in order.
  void DeliverReports();

  // Before a run: copies for `count` blocks of `blockWords` words, every page
  // touched now, so that taking a block's copy during the run never waits
  // for the system to map fresh memory; during the run the writer's thread
  // keeps `spare` copies free ahead of the blocks. Threaded only; Drain
  // gives the memory back.
  void Reserve(size_t blockWords, size_t count, size_t spare);
  // The copies a run keeps ready: three seconds of its blocks, at least four.
  static size_t ReservedSlabsFor(double blocksPerSecond);
  size_t SlabCount();

  bool Threaded() const { return thread_.joinable(); }

 private:
  friend class PendingBlock;
  struct Command;

  void Run();
  // Whether the end's dropping keeps the command: closes and marks.
  static bool Kept(const Command& command);
  void Execute(Command& command);
  void Queue(Command&& command);
  SaveSlab* TakeSlab(std::span<const uint16_t> block);
  size_t SlabLimit(size_t blockWords) const;
  // On the writer's thread: new copies, touched, while fewer than `spare_` are free.
  void KeepSpareSlabs(std::unique_lock<std::mutex>& lock);
  void Release(SaveSlab* slab);
  void Report(const SaveReport& report);

  Handler handler_;
  std::function<void()> wake_;
  std::function<void()> beforeCommand_;
  uint64_t maxPendingBytes_;

  mutable std::mutex mutex_;
  std::condition_variable work_;      // the thread: commands or the end
  std::condition_variable progress_;  // callers: commands done, buffers freed
  std::vector<Command> queued_;       // given, not yet taken by the thread
  std::vector<Command> running_;      // the thread's batch (its capacity kept)
  bool busy_ = false;                 // the thread is running a batch
  bool ending_ = false;
  bool dropping_ = false;    // the end: appends and opens are skipped
  size_t runNext_ = 0;       // the running batch's next command to be decided
  size_t takenWords_ = 0;    // the size of the last block taken
  size_t slabsInUse_ = 0;    // copies a pending block or an append holds
  bool intakeHeld_ = false;  // in use reached the bound, not yet down to half
  std::vector<std::unique_ptr<SaveSlab>> slabs_;
  size_t slabWords_ = 0;             // the block size the reserve was made for
  size_t spare_ = 0;                 // free copies the thread keeps ready, 0 outside a reserve
  std::vector<SaveReport> reports_;  // carried out, not yet delivered
  std::thread thread_;
};

// Reserves a run's copies (SaveWriter::Reserve) for blocks of `numChn` x
// `numSamp` words plus the sequence word, coming `blocksPerSecond` a second.
void ReserveSaveCopies(SaveWriter& writer, int32_t numChn, int32_t numSamp, double blocksPerSecond);

}  // namespace quelvar
