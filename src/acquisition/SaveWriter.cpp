/*
 * Runs ContinuousSave opens, appends, closes and marks in the order they were given. In threaded
 * mode a worker thread runs them, and without that thread (other mode, or thread creation failed)
 * each runs at once on the caller's thread. In threaded mode each appended block is first copied
 * into a pooled SaveSlab whose users count holds it: one hold for the PendingBlock and one for
 * each queued command. The copy returns to the pool when the last hold is released. When too many
 * copies are in use the writer raises IntakeHeld instead of blocking. Reports made on the worker
 * are stored and handed to the handler only by Drain or DrainUntil, after wake_ asks for that.
 */
#include "acquisition/SaveWriter.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <utility>

namespace quelvar {

// One queued request; only the fields of its kind are read by Execute.
struct SaveWriter::Command {
  enum class Kind { Open, Append, Close, Mark };
  Kind kind = Kind::Close;
  ContinuousSave* saver = nullptr;
  // Open
  std::shared_ptr<const ContinuousSaveContent> content;
  std::string fileName;
  std::string backupName;
  int32_t backupInterval = 0;
  double startTime = 0;
  uint64_t reportTag = 0;
  // Append
  std::span<const uint16_t> words;
  SaveSlab* slab = nullptr;  // threaded: the copy `words` lies in
  int32_t numChn = 0;
  int32_t numSamp = 0;
  std::optional<bool> dataGap;
  bool reportFailure = false;
  std::optional<double> blockTime;
};

// Gives back the hold TakeSlab set for the pending block; commands queued with this copy keep
// theirs.
PendingBlock::~PendingBlock() {
  if (slab_ != nullptr) writer_.Release(slab_);
}

SaveWriter::SaveWriter(Mode mode, Handler handler, std::function<void()> wake, uint64_t maxPendingBytes)
    : handler_(std::move(handler)), wake_(std::move(wake)), maxPendingBytes_(maxPendingBytes) {
  // If std::thread throws, thread_ stays unjoinable and every call below takes its inline path.
  if (mode != Mode::Threaded) return;
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // Without a thread the work is done at once, as it always was.
  }
}

SaveWriter::~SaveWriter() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    // Run returns only once queued_ is empty, so everything queued before destruction is still
    // written.
    ending_ = true;
  }
  work_.notify_all();
  thread_.join();
}

void SaveWriter::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    work_.wait(lock, [this] { return ending_ || !queued_.empty(); });
    if (queued_.empty()) return;  // ending, and everything given is done
    // The whole batch is taken at once and run outside the lock, so callers can keep queuing
    // meanwhile; busy_ tells Drain and Idle that a batch is still in flight.
    running_.swap(queued_);
    busy_ = true;
    lock.unlock();
    for (size_t i = 0; i < running_.size(); ++i) {
      Command& command = running_[i];
      if (beforeCommand_) beforeCommand_();
      bool skip = false;
      {
        // Decided under the lock, so that DropPendingBlocks counts exactly
        // the appends it keeps from the disk.
        std::lock_guard decide(mutex_);
        runNext_ = i + 1;
        skip = dropping_ && !Kept(command);
      }
      if (!skip) {
        Execute(command);
      } else if (command.slab != nullptr) {
        Release(command.slab);
        command.slab = nullptr;
      }
    }
    lock.lock();
    running_.clear();
    runNext_ = 0;
    // Copies made past the bound while the intake was held are given back.
    const size_t limit = takenWords_ > 0 ? SlabLimit(takenWords_) : 0;
    if (limit > 0 && slabs_.size() > limit) {
      std::erase_if(slabs_, [&, excess = slabs_.size() - limit](const auto& s) mutable {
        if (excess == 0 || s->users != 0) return false;
        --excess;
        return true;
      });
    }
    // After trimming, free copies are refilled up to spare_ for the next blocks.
    KeepSpareSlabs(lock);
    busy_ = false;
    progress_.notify_all();
  }
}

bool SaveWriter::Kept(const Command& command) {
  // Closes and marks survive a drop, so files still close and marks still report; opens and
  // appends are discarded.
  return command.kind == Command::Kind::Close || command.kind == Command::Kind::Mark;
}

void SaveWriter::Execute(Command& c) {
  switch (c.kind) {
    case Command::Kind::Open:
      // Open signals success with 1; a report tag of 0 means the caller wants no report.
      if (c.saver->Open(*c.content, c.fileName, c.backupName, c.backupInterval, c.startTime) != 1 && c.reportTag != 0) {
        Report({SaveReport::Kind::OpenFailed, c.reportTag, c.saver->BlocksWritten(), c.saver->Error()});
      }
      break;
    case Command::Kind::Append:
      // A saver closed by a failure takes no more blocks: the failure is
      // told once, not once per block.
      if (c.saver->IsOpen()) {
        if (c.dataGap) c.saver->SetDataGap(*c.dataGap);
        if (c.blockTime) c.saver->SetBlockTime(*c.blockTime);
        if (c.saver->Append(c.words, c.numChn, c.numSamp) == 0 && c.reportFailure) {
          Report({SaveReport::Kind::AppendFailed, c.reportTag, c.saver->BlocksWritten(), c.saver->Error()});
        }
      }
      if (c.slab != nullptr) Release(c.slab);
      c.slab = nullptr;
      break;
    case Command::Kind::Close: {
      // A saver a failure has closed already ends as failed too.
      const bool failedBefore = c.saver->Failed();
      // A saver that failed earlier reports not ok even when this Close itself returns 1.
      const bool ok = c.saver->Close() == 1 && !failedBefore;
      if (c.reportTag != 0) {
        SaveReport report{SaveReport::Kind::Closed, c.reportTag, c.saver->BlocksWritten(), c.saver->Error()};
        report.ok = ok;
        Report(report);
      }
      break;
    }
    // A mark reports only when the worker reaches it, so its report shows that everything queued
    // before it has run.
    case Command::Kind::Mark: {
      SaveReport report;
      report.kind = SaveReport::Kind::Reached;
      report.tag = c.reportTag;
      Report(report);
      break;
    }
  }
}

void SaveWriter::Queue(Command&& command) {
  if (!thread_.joinable()) {
    Execute(command);
    return;
  }
  bool wasEmpty = false;
  {
    std::lock_guard lock(mutex_);
    // This is the command's own hold on the copy, given back by Execute, by the skip in Run, or by
    // DropPendingBlocks.
    if (command.slab != nullptr) command.slab->users += 1;
    wasEmpty = queued_.empty();
    queued_.push_back(std::move(command));
  }
  // The thread sleeps only on an empty queue: one wake-up per batch.
  if (wasEmpty) work_.notify_one();
}

void SaveWriter::Open(ContinuousSave& saver, std::shared_ptr<const ContinuousSaveContent> content, std::string fileName,
                      std::string backupName, int32_t backupInterval, double startTime, uint64_t reportTag) {
  Command c;
  c.kind = Command::Kind::Open;
  c.saver = &saver;
  c.content = std::move(content);
  c.fileName = std::move(fileName);
  c.backupName = std::move(backupName);
  c.backupInterval = backupInterval;
  c.startTime = startTime;
  c.reportTag = reportTag;
  Queue(std::move(c));
}

void SaveWriter::Append(ContinuousSave& saver, PendingBlock& block, int32_t numChn, int32_t numSamp,
                        std::optional<bool> dataGap, bool reportFailure, std::optional<double> blockTime,
                        uint64_t reportTag) {
  Command c;
  c.kind = Command::Kind::Append;
  c.reportTag = reportTag;
  c.saver = &saver;
  c.numChn = numChn;
  c.numSamp = numSamp;
  c.dataGap = dataGap;
  c.reportFailure = reportFailure;
  c.blockTime = blockTime;
  if (thread_.joinable()) {
    // A block appended again reuses its copy; each queued command adds its own hold in Queue.
    if (block.slab_ == nullptr) block.slab_ = TakeSlab(block.block_);
    c.slab = block.slab_;
    c.words = block.slab_->words;
  } else {
    // Inline, the caller's words are written at once, so no copy is needed.
    c.words = block.block_;
  }
  Queue(std::move(c));
}

void SaveWriter::Close(ContinuousSave& saver, uint64_t reportTag) {
  Command c;
  c.kind = Command::Kind::Close;
  c.saver = &saver;
  c.reportTag = reportTag;
  Queue(std::move(c));
}

void SaveWriter::Mark(uint64_t tag) {
  Command c;
  c.kind = Command::Kind::Mark;
  c.reportTag = tag;
  Queue(std::move(c));
}

size_t SaveWriter::SlabLimit(size_t blockWords) const {
  // A slab costs its bookkeeping too, so tiny blocks cannot pile up unbounded.
  const uint64_t bytes = blockWords * sizeof(uint16_t) + sizeof(SaveSlab) + 64;
  return static_cast<size_t>(std::max<uint64_t>(maxPendingBytes_ / bytes, 2));
}

size_t SaveWriter::ReservedSlabsFor(double blocksPerSecond) {
  // Long enough to cover a timed backup of a large file on a slow disk.
  constexpr double kSeconds = 3.0;
  constexpr size_t kAtLeast = 4;
  const double blocks = std::ceil(blocksPerSecond * kSeconds);
  // At 50 blocks/s the result is ceil(150) = 150; at 1 block/s the 3 becomes the minimum 4. A
  // negative, NaN or one-million-plus result also gives 4.
  return blocks > static_cast<double>(kAtLeast) && blocks < 1e6 ? static_cast<size_t>(blocks) : kAtLeast;
}

void SaveWriter::Reserve(size_t blockWords, size_t count, size_t spare) {
  if (!thread_.joinable() || blockWords == 0) return;
  std::vector<std::unique_ptr<SaveSlab>> made;
  size_t have = 0;
  {
    std::lock_guard lock(mutex_);
    slabWords_ = blockWords;
    spare_ = spare;
    // Capped at the bound, so reserving never raises intakeHeld_ by itself.
    count = std::min(count, SlabLimit(blockWords));
    have = slabs_.size();
    // Free copies of another size are grown (and touched) here too.
    for (auto& s : slabs_) {
      if (s->users == 0 && s->words.size() != blockWords) s->words.assign(blockWords, 0);
    }
  }
  // Allocated and touched outside the lock, so the worker and TakeSlab are not held up meanwhile.
  for (size_t i = have; i < count; ++i) {
    auto slab = std::make_unique<SaveSlab>();
    slab->words.assign(blockWords, 0);  // writing every word maps every page now
    made.push_back(std::move(slab));
  }
  std::lock_guard lock(mutex_);
  for (auto& slab : made) slabs_.push_back(std::move(slab));
}

size_t SaveWriter::SlabCount() {
  std::lock_guard lock(mutex_);
  return slabs_.size();
}

// Called with the lock held. It drops the lock only around each allocation and recounts free
// copies after taking it back, since holds may change meanwhile.
void SaveWriter::KeepSpareSlabs(std::unique_lock<std::mutex>& lock) {
  if (spare_ == 0 || slabWords_ == 0) return;
  const size_t limit = SlabLimit(slabWords_);
  while (slabs_.size() < limit) {
    const size_t free =
        static_cast<size_t>(std::count_if(slabs_.begin(), slabs_.end(), [](const auto& s) { return s->users == 0; }));
    if (free >= spare_) return;
    const size_t words = slabWords_;
    lock.unlock();
    auto slab = std::make_unique<SaveSlab>();
    slab->words.assign(words, 0);
    lock.lock();
    slabs_.push_back(std::move(slab));
    progress_.notify_all();
  }
}

SaveSlab* SaveWriter::TakeSlab(std::span<const uint16_t> block) {
  // Takes the first free copy or adds one. Reaching the limit sets intakeHeld_, and takenWords_
  // records the block size for the trim in Run.
  const size_t limit = SlabLimit(block.size());
  SaveSlab* slab = nullptr;
  {
    std::lock_guard lock(mutex_);
    // Never a wait for the disk here: at the bound a copy is still made, and
    // the caller is asked to take no more blocks (IntakeHeld) instead.
    for (const auto& s : slabs_) {
      if (s->users == 0) {
        slab = s.get();
        break;
      }
    }
    if (slab == nullptr) {
      slabs_.push_back(std::make_unique<SaveSlab>());
      slab = slabs_.back().get();
    }
    slab->users = 1;  // the pending block's hold
    takenWords_ = block.size();
    ++slabsInUse_;
    if (slabsInUse_ >= limit) intakeHeld_ = true;
  }
  // Ours alone until queued: copied outside the lock.
  slab->words.assign(block.begin(), block.end());
  return slab;
}

void SaveWriter::Release(SaveSlab* slab) {
  {
    std::lock_guard lock(mutex_);
    slab->users -= 1;
    if (slab->users == 0) {
      --slabsInUse_;
      // Hysteresis: with a limit of 10 the intake is held at 10 copies in use and let go only at
      // 5, so it does not flap on every block.
      if (intakeHeld_ && slabsInUse_ <= SlabLimit(slab->words.size()) / 2) intakeHeld_ = false;
    }
  }
  progress_.notify_all();
}

void SaveWriter::Report(const SaveReport& report) {
  if (!thread_.joinable()) {
    if (handler_) handler_(report);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    reports_.push_back(report);
  }
  // wake_ asks the owner to call Drain or DrainUntil on its own thread, where the handler runs.
  if (wake_) wake_();
}

void SaveWriter::Drain() {
  if (thread_.joinable()) {
    std::unique_lock lock(mutex_);
    // After the wait, free copies are dropped and spare_ is zeroed, so KeepSpareSlabs stops
    // refilling until the next Reserve.
    progress_.wait(lock, [this] { return queued_.empty() && !busy_; });
    // A finished run gives back the memory of its copies.
    std::erase_if(slabs_, [](const auto& s) { return s->users == 0; });
    spare_ = 0;
  }
  DeliverReports();
}

bool SaveWriter::DrainUntil(std::chrono::steady_clock::time_point deadline) {
  if (thread_.joinable()) {
    std::unique_lock lock(mutex_);
    // On timeout nothing is freed and stored reports stay undelivered.
    if (!progress_.wait_until(lock, deadline, [this] { return queued_.empty() && !busy_; })) return false;
    std::erase_if(slabs_, [](const auto& s) { return s->users == 0; });
    spare_ = 0;
  }
  DeliverReports();
  return true;
}

// Counts and discards each append not yet started: those past runNext_ in the running batch, and
// those still queued. Queued opens are removed too but are not counted. dropping_ makes Run skip
// every non-kept command it has not reached.
int SaveWriter::DropPendingBlocks() {
  if (!thread_.joinable()) return 0;
  std::vector<SaveSlab*> freed;
  int dropped = 0;
  {
    std::lock_guard lock(mutex_);
    dropping_ = true;
    // The thread decides on these under the lock and will skip them: their
    // copies are freed here, at once.
    for (size_t i = runNext_; i < running_.size(); ++i) {
      Command& c = running_[i];
      if (c.kind != Command::Kind::Append) continue;
      ++dropped;
      if (c.slab != nullptr) freed.push_back(c.slab);
      c.slab = nullptr;
    }
    std::erase_if(queued_, [&](Command& c) {
      if (Kept(c)) return false;
      if (c.kind == Command::Kind::Append) {
        ++dropped;
        if (c.slab != nullptr) freed.push_back(c.slab);
      }
      return true;
    });
  }
  // Released after the lock is dropped, since Release takes mutex_ itself.
  for (SaveSlab* slab : freed) Release(slab);
  return dropped;
}

void SaveWriter::ReleaseCopies() {
  if (!thread_.joinable()) return;
  std::lock_guard lock(mutex_);
  // Frees nothing while work is pending, since queued commands may still hold copies; it does not
  // wait.
  if (!queued_.empty() || busy_) return;
  std::erase_if(slabs_, [](const auto& s) { return s->users == 0; });
  spare_ = 0;
}

bool SaveWriter::WaitIdleUntil(std::chrono::steady_clock::time_point deadline) {
  if (!thread_.joinable()) return true;
  std::unique_lock lock(mutex_);
  return progress_.wait_until(lock, deadline, [this] { return queued_.empty() && !busy_; });
}

bool SaveWriter::Idle() const {
  if (!thread_.joinable()) return true;
  std::lock_guard lock(mutex_);
  return queued_.empty() && !busy_;
}

bool SaveWriter::IntakeHeld() const {
  std::lock_guard lock(mutex_);
  return intakeHeld_;
}

void SaveWriter::DeliverReports() {
  // Reports are taken under the lock but handed out outside it, so the handler may call back into
  // the writer.
  std::vector<SaveReport> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(reports_);
  }
  if (!handler_) return;
  for (const SaveReport& report : batch) handler_(report);
}

void ReserveSaveCopies(SaveWriter& writer, int32_t numChn, int32_t numSamp, double blocksPerSecond) {
  constexpr size_t kSpare = 4;
  if (numChn <= 0 || numSamp <= 0) return;
  // One leading word plus the samples: 4 channels of 100 samples gives 401 words. Non-positive
  // sizes reserve nothing.
  const size_t words = 1 + static_cast<size_t>(numChn) * static_cast<size_t>(numSamp);
  writer.Reserve(words, SaveWriter::ReservedSlabsFor(blocksPerSecond), kSpare);
}

}  // namespace quelvar
