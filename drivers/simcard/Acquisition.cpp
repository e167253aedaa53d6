/*
 * Simulates the card's sampling with one static Acquisition in one of two modes. In interrupt mode
 * a worker thread fills one block per interval into the ring and posts the registered notification
 * outside the lock. In snapshot mode each Snapshot call fills rows on demand, continuing where the
 * last call ended. control_ serialises starting, stopping and joining, while mutex_ guards the
 * shared fields. The worker records its thread id, so calls made from inside its callback can be
 * recognised: a start is refused, and Stop only raises stop_.
 */
#include "Acquisition.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

#include "LastError.h"
#include "Settings.h"

namespace simcard {

namespace {

using quelvar::platform::DriverNotifyTarget;
using Clock = std::chrono::steady_clock;

// Ring and scratch block together; a start asking for more is refused
// rather than left to the allocator's mercy.
constexpr uint64_t kMaxBufferBytes = uint64_t{256} << 20;

// rowRate is whatever RealChannelRate derives from the rate divider, channel count and frqSamp.
// The multipliers are copied, so a later SetRateLayout does not change a run already started.
SignalShape ShapeFor(const StartArgs& args, const CardSettings& settings, const std::vector<uint32_t>& multipliers) {
  SignalShape shape;
  shape.numChn = args.numChn;
  shape.switchWords = settings.switchWords;
  shape.multipliers = multipliers;
  shape.rowRate = RealChannelRate(settings.rateDivide, args.numChn, args.frqSamp);
  shape.vZero = settings.vZero;
  shape.adMax = settings.adMax;
  shape.amplitude = settings.amplitude;
  return shape;
}

// A configured blockMs wins. Otherwise a block lasts numSamp / rowRate seconds, for example 1000
// rows at 500 rows/s gives 2 s. The cap at 86400 s keeps seconds * 1e9 well inside int64_t.
std::chrono::nanoseconds BlockInterval(const CardSettings& settings, uint32_t numSamp, double rowRate) {
  if (settings.blockMs) return std::chrono::milliseconds(*settings.blockMs);
  const double seconds = std::min(numSamp / rowRate, 86400.0);
  return std::chrono::nanoseconds(static_cast<int64_t>(seconds * 1e9));
}

}  // namespace

// Taking control_ keeps a concurrent start out while the worker is joined, before the members it
// uses are destroyed.
Acquisition::~Acquisition() {
  std::lock_guard control(control_);
  StopLocked();
}

void Acquisition::SetRateLayout(std::vector<uint32_t> multipliers) {
  std::lock_guard lock(mutex_);
  multipliers_ = std::move(multipliers);
}

// Settings are read before locking; failInitial makes the card look absent and leaves it
// uninitialised.
int32_t Acquisition::Initial() {
  const CardSettings settings = ReadCardSettings();
  std::lock_guard lock(mutex_);
  // The program gives the layout after each initialisation.
  multipliers_.clear();
  initialised_ = !settings.failInitial;
  if (!initialised_) return Fail(kErrNoCard);
  SetLastError(kErrNone);
  return 1;
}

// Callers treat any nonzero result as failure, so kErrNone must be zero. Checks run in order and
// the first failing one decides the code.
int32_t Acquisition::CheckStart(const StartArgs& args, const CardSettings& settings, bool interrupt) {
  if (settings.failStart) return kErrOther;
  {
    std::lock_guard lock(mutex_);
    if (mode_ != Mode::Idle) return kErrRunning;
    if (!initialised_) return kErrNotInitialised;
  }
  if (interrupt && (args.numBuf == 0 || args.numBuf > 65535)) return kErrNumBuf;
  if (args.numSamp == 0) return kErrNumSamp;
  if (args.numChn == 0) return kErrNoChannels;
  if (args.numChn > settings.maxChannels) return kErrTooManyChannels;
  // The product is taken in 64 bits so a large numSamp times numChn cannot wrap.
  if (uint64_t{args.numSamp} * args.numChn < settings.minBlockSamples) return kErrNumSamp;
  if (args.frqSamp == 0) return kErrFrqSamp;
  if (interrupt) {
    const uint64_t blockBytes = (1 + uint64_t{args.numSamp} * args.numChn) * 2;
    // The +1 counts the scratch block beside the numBuf ring blocks. Dividing the limit avoids
    // overflowing a product. Example: 1000 rows x 8 channels gives 16002 bytes; with numBuf 100
    // the limit is 256 MiB / 101, about 2.66 MB, so the start is accepted.
    if (blockBytes > kMaxBufferBytes / (uint64_t{args.numBuf} + 1)) return kErrNoMemory;
  }
  return kErrNone;
}

int32_t Acquisition::StartInterrupt(const StartArgs& args) {
  if (OnWorkerThread()) return Fail(kErrRunning);
  const CardSettings settings = ReadCardSettings();
  std::lock_guard control(control_);
  if (const int32_t code = CheckStart(args, settings, true)) return Fail(code);
  // A worker that ended through Stop from its own callback is still joinable; assigning a new
  // std::thread to a joinable one would call std::terminate.
  if (worker_.joinable()) worker_.join();  // one stopped from inside its own callback

  WorkerPlan plan;
  {
    std::lock_guard lock(mutex_);
    plan.shape = ShapeFor(args, settings, multipliers_);
  }
  plan.numSamp = args.numSamp;
  plan.interval = BlockInterval(settings, args.numSamp, plan.shape.rowRate);
  plan.maxBlocks = settings.maxBlocks;
  // One sequence word followed by numSamp rows of numChn samples.
  const size_t blockWords = 1 + size_t{args.numSamp} * args.numChn;
  std::vector<uint16_t> scratch;
  // Mode changes only after both allocations succeed, so a bad_alloc leaves the card idle.
  try {
    scratch.resize(blockWords);
    std::lock_guard lock(mutex_);
    ring_.Reset(args.numBuf, blockWords);
    mode_ = Mode::Interrupt;
    stop_ = false;
  } catch (const std::bad_alloc&) {
    return Fail(kErrNoMemory);
  }
  try {
    worker_ = std::thread(&Acquisition::Run, this, std::move(plan), std::move(scratch));
  } catch (const std::system_error&) {
    // Mode and ring are undone, so no later check sees a run without a thread.
    std::lock_guard lock(mutex_);
    mode_ = Mode::Idle;
    ring_.Release();
    return Fail(kErrOther);
  }
  SetLastError(kErrNone);
  return 1;
}

int32_t Acquisition::StartSnapshot(const StartArgs& args) {
  if (OnWorkerThread()) return Fail(kErrRunning);
  const CardSettings settings = ReadCardSettings();
  std::lock_guard control(control_);
  if (const int32_t code = CheckStart(args, settings, false)) return Fail(code);
  if (worker_.joinable()) worker_.join();
  std::lock_guard lock(mutex_);
  // The signal restarts at row 0 and sequence 0 for each snapshot start.
  ring_.Release();  // blocks of an earlier interrupt run are not snapshots
  snapshotShape_ = ShapeFor(args, settings, multipliers_);
  snapshotRows_ = args.numSamp;
  snapshotNextRow_ = 0;
  snapshotSeq_ = 0;
  mode_ = Mode::Snapshot;
  SetLastError(kErrNone);
  return 1;
}

void Acquisition::Stop() {
  // The callback returns to Run, whose WaitForBlock sees stop_ and ends the loop.
  if (OnWorkerThread()) {
    // A thread cannot join itself: ask it to end; the next start or stop joins it.
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      mode_ = Mode::Idle;
    }
    wake_.notify_all();
    return;
  }
  std::lock_guard control(control_);
  StopLocked();
}

void Acquisition::StopLocked() {
  {
    std::lock_guard lock(mutex_);
    // stop_ is set under the lock before notifying, so a worker between its check and its wait
    // cannot miss the wake.
    stop_ = true;
    mode_ = Mode::Idle;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

bool Acquisition::OnWorkerThread() {
  std::lock_guard lock(mutex_);
  // workerId_ holds no thread's id while no worker runs, so this is false then.
  return workerId_ == std::this_thread::get_id();
}

void Acquisition::RegisterNotify(const DriverNotifyTarget* target, uint32_t message, uintptr_t keyCode) {
  const bool onWorker = OnWorkerThread();
  std::unique_lock lock(mutex_);
  if (target != nullptr && target->post != nullptr) {
    target_ = *target;
    message_ = message;
    keyCode_ = keyCode;
  } else {
    target_ = {nullptr, nullptr};
    message_ = 0;
    keyCode_ = 0;
  }
  // The new target is already stored; the wait only covers a post in flight. It is skipped on the
  // worker, where posting_ stays true during its own callback and the wait would never end.
  if (!onWorker) postDone_.wait(lock, [this] { return !posting_; });
}

uint16_t Acquisition::QueuedBlocks() {
  std::lock_guard lock(mutex_);
  return static_cast<uint16_t>(ring_.Count());
}

int32_t Acquisition::TakeOldest(uint16_t* block) {
  std::lock_guard lock(mutex_);
  if (block == nullptr) return Fail(kErrBufferTooSmall);
  if (!ring_.PopOldest(block)) return Fail(kErrNoBlock);
  return 1;
}

int32_t Acquisition::CopyNewest(uint16_t* block) {
  std::lock_guard lock(mutex_);
  if (block == nullptr) return Fail(kErrBufferTooSmall);
  if (!ring_.CopyNewest(block)) return Fail(kErrNoBlock);
  return 1;
}

int32_t Acquisition::Snapshot(uint16_t* block, uint32_t numSamp, int32_t* count) {
  // count is zeroed first so every failure reports 0 rows.
  if (count != nullptr) *count = 0;
  SignalShape shape;
  uint64_t firstRow = 0;
  uint16_t seq = 0;
  {
    std::lock_guard lock(mutex_);
    if (mode_ != Mode::Snapshot) return Fail(kErrNotSnapshot);
    if (numSamp == 0) return Fail(kErrNumSamp);
    if (block == nullptr || numSamp > snapshotRows_) return Fail(kErrBufferTooSmall);
    shape = snapshotShape_;
    firstRow = snapshotNextRow_;
    // Rows are reserved under the lock and filled outside it. Example: two calls of 100 rows get
    // rows 0–99 with sequence 0, then rows 100–199 with sequence 1. The sequence wraps after
    // 65535.
    snapshotNextRow_ += numSamp;
    seq = snapshotSeq_++;
  }
  block[0] = seq;
  FillRows(block + 1, firstRow, numSamp, shape);
  if (count != nullptr) *count = static_cast<int32_t>(std::min<uint32_t>(numSamp, INT32_MAX));
  return 1;
}

bool Acquisition::WaitForBlock(Clock::time_point due, bool lastBlockDone) {
  std::unique_lock lock(mutex_);
  // After the last allowed block the worker parks until stopped instead of exiting, so Stop still
  // finds a thread to join.
  if (lastBlockDone) {
    wake_.wait(lock, [this] { return stop_; });
    return false;
  }
  if (stop_ || Clock::now() >= due) return !stop_;  // a block already due needs no wait
  // wait_until returns the predicate's value, so this is true when the deadline passed without a
  // stop.
  return !wake_.wait_until(lock, due, [this] { return stop_; });
}

void Acquisition::Run(WorkerPlan plan, std::vector<uint16_t> block) {
  {
    std::lock_guard lock(mutex_);
    workerId_ = std::this_thread::get_id();
  }
  auto due = Clock::now() + plan.interval;
  // A block is produced only when WaitForBlock returns true; maxBlocks, when set, bounds n.
  for (uint64_t n = 0; WaitForBlock(due, plan.maxBlocks && n >= *plan.maxBlocks); ++n) {
    // The sequence word is n truncated to 16 bits; the rows continue from row n * numSamp.
    block[0] = static_cast<uint16_t>(n);
    FillRows(block.data() + 1, n * plan.numSamp, plan.numSamp, plan.shape);
    DriverNotifyTarget target{nullptr, nullptr};
    uint32_t message = 0;
    uintptr_t keyCode = 0;
    {
      std::lock_guard lock(mutex_);
      ring_.Push(block.data());
      if (target_.post != nullptr) {
        target = target_;
        message = message_;
        keyCode = keyCode_;
        // posting_ lets RegisterNotify wait until this post has finished.
        posting_ = true;
      }
    }
    if (target.post != nullptr) {
      // Outside the lock, so the program can read blocks while the receiver
      // takes its time.
      target.post(target.ctx, message, keyCode);
      {
        std::lock_guard lock(mutex_);
        posting_ = false;
      }
      postDone_.notify_all();
    }
    // due advances by whole intervals from the start rather than from now, so block timing does
    // not drift.
    due += plan.interval;
    // After a stall (a suspended machine) go on from now rather than making
    // up every missed block in one burst.
    const auto now = Clock::now();
    // Example: with a 100 ms interval and a 10 s suspension, due lags more than 1 s and is reset
    // to now. The next block then comes at once, followed by the normal pace.
    if (now - due > std::chrono::seconds(1)) due = now;
  }
  std::lock_guard lock(mutex_);
  workerId_ = {};
}

Acquisition& TheAcquisition() {
  // A function-local static, built on first use.
  static Acquisition card;
  return card;
}

}  // namespace simcard
